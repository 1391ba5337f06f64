#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QComboBox>
#include <QSpinBox>
#include <QWidget>

#include "workspace/params_page.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The named text of a key of the language files; the key must exist.
QString *NamedText(const char *Key);

// A list of a parameter page. Its entries are the named texts of its key
// group, replaced in place on a language switch; its value is the selected
// index plus Offset. A value that no entry stands for (an option this
// program does not list) leaves the list without a selection and is given
// back unchanged until the user picks an entry.
//
// Editable, the user may type: a text that matches no entry gives -1.
class TOptionBox : public QComboBox {
    Q_OBJECT
public:
    TOptionBox(const char *Name, const std::vector<const char *> &Keys, int Offset, bool Editable,
               QWidget *Parent);

    void ApplyLanguage();
    void SetValue(int Value);
    int Value() const;

private:
    std::vector<QString *> FTexts;
    int FOffset;
    std::optional<int> FUnlisted;
};

// A spin edit of a parameter page. A value typed outside the range is
// taken as the nearest bound when it is committed.
QSpinBox *ParamSpin(const char *Name, TSpinRange Range, QWidget *Parent);

// A password field with a button beside it that shows the text while it is
// held. Cell is what goes into a layout.
struct TSecretEdit {
    QWidget *Cell = nullptr;
    QLineEdit *Edit = nullptr;
    QToolButton *Show = nullptr;
};
TSecretEdit SecretEdit(const char *Name, int MaxLength, QWidget *Parent);

// The rows of a parameter group: caption, control and description, in a
// grid whose descriptions wrap to the room left. The captions and
// descriptions are named after their keys.
class TParamRows {
public:
    explicit TParamRows(QWidget *Group);

    // Cell goes into the grid; Control gets the caption as its accessible
    // name and is the caption's buddy.
    void Add(QWidget *Cell, QWidget *Control, const char *CaptionKey, const char *DescriptionKey);
    void Add(QWidget *Control, const char *CaptionKey, const char *DescriptionKey)
    {
        Add(Control, Control, CaptionKey, DescriptionKey);
    }
    void ApplyLanguage();
    QGridLayout *Layout() const { return FGrid; }

private:
    struct TRow {
        QLabel *Caption;
        QLabel *Description;
        QWidget *Control;
        QString *CaptionText;
        QString *DescriptionText;
    };
    QGridLayout *FGrid;
    std::vector<TRow> FRows;
};

// A button with its note beside it, as below the parameter groups.
struct TNotedButton {
    QPushButton *Button;
    QLabel *Note;
    QString *ButtonText;
    QString *NoteText;
    void ApplyLanguage() const;
};
// The buttons side by side, each followed by its wrapped note.
QWidget *NotedButtonBar(const std::vector<TNotedButton> &Buttons, QWidget *Parent);
TNotedButton NotedButton(const char *Name, const char *TextKey, const char *NoteKey, QWidget *Parent);

// One field of a parameter group bound to a value: a spin edit when Items
// is empty, else a list of those keys whose value is index + Offset.
template <class TValues>
struct TParamField {
    const char *Control;
    int TValues::*Value;
    const char *Caption;
    const char *Description;
    TSpinRange Range;
    std::vector<const char *> Items;
    int Offset;
};

// The controls of a parameter group made from one table of fields.
template <class TValues>
class TParamBinding {
public:
    // Changed runs on every change of a value, by the user or the program.
    void Build(const std::vector<TParamField<TValues>> &Fields, TParamRows &Rows, QWidget *Parent,
               const std::function<void()> &Changed);
    void ApplyLanguage();
    void Show(const TValues &Values);
    // Commits a value still being typed first.
    void Collect(TValues &Values);

private:
    struct TBound {
        int TValues::*Value;
        QSpinBox *Spin;
        TOptionBox *List;
    };
    std::vector<TBound> FBound;
};

// Implementation of the template, for the two pages that use it.
void BindSpin(QSpinBox *Spin, const std::function<void()> &Changed);
void BindList(TOptionBox *List, const std::function<void()> &Changed);
int CommittedValue(QSpinBox *Spin);
void ShowSpinValue(QSpinBox *Spin, int Value);

template <class TValues>
void TParamBinding<TValues>::Build(const std::vector<TParamField<TValues>> &Fields, TParamRows &Rows,
                                   QWidget *Parent, const std::function<void()> &Changed)
{
    for (const TParamField<TValues> &f : Fields) {
        TBound bound {f.Value, nullptr, nullptr};
        if (f.Items.empty()) {
            bound.Spin = ParamSpin(f.Control, f.Range, Parent);
            BindSpin(bound.Spin, Changed);
            Rows.Add(bound.Spin, f.Caption, f.Description);
        } else {
            bound.List = new TOptionBox(f.Control, f.Items, f.Offset, false, Parent);
            BindList(bound.List, Changed);
            Rows.Add(bound.List, f.Caption, f.Description);
        }
        FBound.push_back(bound);
    }
}

template <class TValues>
void TParamBinding<TValues>::ApplyLanguage()
{
    for (const TBound &b : FBound)
        if (b.List)
            b.List->ApplyLanguage();
}

template <class TValues>
void TParamBinding<TValues>::Show(const TValues &Values)
{
    for (const TBound &b : FBound) {
        if (b.Spin)
            ShowSpinValue(b.Spin, Values.*b.Value);
        else
            b.List->SetValue(Values.*b.Value);
    }
}

template <class TValues>
void TParamBinding<TValues>::Collect(TValues &Values)
{
    for (const TBound &b : FBound)
        Values.*b.Value = b.Spin ? CommittedValue(b.Spin) : b.List->Value();
}
