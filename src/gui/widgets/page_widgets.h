#pragma once

#include <utility>
#include <vector>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

// Small helpers the pages share for their widgets.

// A widget of class T in Parent, named Name (its name in the language files
// and the tests).
template <class T>
T *Named(QWidget *Parent, const char *Name)
{
    auto *widget = new T(Parent);
    widget->setObjectName(QLatin1String(Name));
    return widget;
}

inline QLabel *NamedLabel(QWidget *Parent, const char *Name)
{
    return Named<QLabel>(Parent, Name);
}

// Value, a label that shows a value ("VZR40", "132", a file name), made
// readable: its accessible interface reports what it shows, and Caption,
// when given, names it through the labelled-by relation, so a screen reader
// says "Model, VZR40". The label must carry no accessible name of its own,
// which would hide the value; a value without a caption gets an accessible
// description, set with the other texts so it follows the language.
// SetValue changes what it shows.
inline void ShowsValue(QLabel *Value, QLabel *Caption = nullptr)
{
    Value->setAccessibleName(QString());
    if (Caption)
        Caption->setBuddy(Value);
}

// Shows Text in a value label (ShowsValue) and tells a screen reader that
// it changed, which QLabel leaves out.
inline void SetValue(QLabel *Value, const QString &Text)
{
    if (Value->text() == Text)
        return;
    Value->setText(Text);
    QAccessibleEvent changed(Value, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

// A button that Enter in a field of the page does not press.
inline QPushButton *NamedButton(QWidget *Parent, const char *Name)
{
    auto *button = Named<QPushButton>(Parent, Name);
    button->setAutoDefault(false);
    return button;
}

// The style of a text that warns: a door station not linked, a card number
// not found, what the card operations can lose.
inline QString WarningStyle(bool Bold = false)
{
    return Bold ? QStringLiteral("color: #b3261e; font-weight: bold;") : QStringLiteral("color: #b3261e;");
}

// Least widths of a grid's columns by the name of the field they show;
// Other for every other field and for a column without one.
struct TColumnWidths {
    std::vector<std::pair<QString, int>> Widths;
    int Other;

    int Of(const QString &Field) const
    {
        for (const auto &[field, width] : Widths)
            if (field == Field)
                return width;
        return Other;
    }
};
