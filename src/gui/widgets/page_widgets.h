#pragma once

#include <utility>
#include <vector>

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
