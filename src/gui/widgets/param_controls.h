#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>

#include "device/param_fields.h"

class QGridLayout;
class QLayout;
class QLabel;
class QPushButton;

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
// held. Cell is what goes into a layout; the edit stays a child of Parent,
// beside its caption, where a screen reader looks for the caption.
struct TSecretEdit {
    QLayout *Cell = nullptr;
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
    void Add(QLayout *Cell, QWidget *Control, const char *CaptionKey, const char *DescriptionKey);
    void Add(QWidget *Control, const char *CaptionKey, const char *DescriptionKey);
    void ApplyLanguage();
    QGridLayout *Layout() const { return FGrid; }
    int Count() const { return int(FRows.size()); }

private:
    struct TRow {
        QLabel *Caption;
        QLabel *Description;
        QWidget *Control;
        QString *CaptionText;
        QString *DescriptionText;
    };
    // The caption and the description of a new row, and the row's number.
    int AddLabels(QWidget *Control, const char *CaptionKey, const char *DescriptionKey);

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

// A text edit that shows a value the user does not edit.
QLineEdit *ShownEdit(const char *Name, QWidget *Parent);
// A plain text edit of at most MaxLength characters.
QLineEdit *TextEdit(const char *Name, int MaxLength, QWidget *Parent);

// The controls of a parameter group made from its table of fields
// (ParamRows(), AdvRows()): each row's control, caption and description,
// bound to its value.
template <class TRow>
class TParamBinding {
public:
    using TValues = typename TRow::TValues;

    // The rows of Part, in order, into Rows. Changed runs on every change
    // of an edited value, by the user or the program.
    void Build(const std::vector<TRow> &Fields, int Part, TParamRows &Rows, QWidget *Parent,
               const std::function<void()> &Changed);
    // Lists and the values shown through a name follow the language.
    void ApplyLanguage();
    void Show(const TValues &Values);
    // The edited values; those shown only stay as Values has them. Commits
    // a value still being typed first.
    void Collect(TValues &Values);

private:
    struct TBound {
        const TRow *Field;
        QSpinBox *Spin = nullptr;
        TOptionBox *List = nullptr;
        QLineEdit *Edit = nullptr;
        QToolButton *ShowSecret = nullptr;
        int Shown = 0;
    };
    void ShowNumber(TBound &Bound, int Value);
    std::vector<TBound> FBound;
};

// Implementation of the template, for the two pages that use it.
void BindSpin(QSpinBox *Spin, const std::function<void()> &Changed);
void BindList(TOptionBox *List, const std::function<void()> &Changed);
void BindTypedList(TOptionBox *List, const std::function<void()> &Changed);
void BindEdit(QLineEdit *Edit, const std::function<void()> &Changed);
int CommittedValue(QSpinBox *Spin);
void ShowSpinValue(QSpinBox *Spin, int Value);
void ShowEditText(QLineEdit *Edit, const QString &Text);
QString EditText(const QLineEdit *Edit);
void ApplySecretLanguage(QLineEdit *Edit, QToolButton *Show);

template <class TRow>
void TParamBinding<TRow>::Build(const std::vector<TRow> &Fields, int Part, TParamRows &Rows, QWidget *Parent,
                                const std::function<void()> &Changed)
{
    for (const TRow &f : Fields) {
        if (f.Part() != Part)
            continue;
        const TFieldLook &look = f.Look;
        TBound bound {&f};
        switch (look.Kind) {
        case TFieldKind::Spin:
            bound.Spin = ParamSpin(look.Control, look.Range, Parent);
            BindSpin(bound.Spin, Changed);
            Rows.Add(bound.Spin, look.Caption, look.Description);
            break;
        case TFieldKind::List:
        case TFieldKind::TypedList: {
            const bool typed = look.Kind == TFieldKind::TypedList;
            bound.List = new TOptionBox(look.Control, look.Items, look.Offset, typed, Parent);
            if (typed)
                BindTypedList(bound.List, Changed);
            else
                BindList(bound.List, Changed);
            Rows.Add(bound.List, look.Caption, look.Description);
            break;
        }
        case TFieldKind::Secret: {
            const TSecretEdit secret = SecretEdit(look.Control, look.MaxLength, Parent);
            bound.Edit = secret.Edit;
            bound.ShowSecret = secret.Show;
            BindEdit(secret.Edit, Changed);
            Rows.Add(secret.Cell, secret.Edit, look.Caption, look.Description);
            break;
        }
        case TFieldKind::Text:
            bound.Edit = TextEdit(look.Control, look.MaxLength, Parent);
            BindEdit(bound.Edit, Changed);
            Rows.Add(bound.Edit, look.Caption, look.Description);
            break;
        case TFieldKind::Shown:
            bound.Edit = ShownEdit(look.Control, Parent);
            Rows.Add(bound.Edit, look.Caption, look.Description);
            break;
        }
        FBound.push_back(bound);
    }
}

template <class TRow>
void TParamBinding<TRow>::ApplyLanguage()
{
    for (TBound &b : FBound) {
        if (b.List)
            b.List->ApplyLanguage();
        if (b.ShowSecret)
            ApplySecretLanguage(b.Edit, b.ShowSecret);
        if (b.Field->Look.ShownAs)
            ShowNumber(b, b.Shown);
    }
}

template <class TRow>
void TParamBinding<TRow>::ShowNumber(TBound &Bound, int Value)
{
    Bound.Shown = Value;
    const auto shownAs = Bound.Field->Look.ShownAs;
    ShowEditText(Bound.Edit, shownAs ? shownAs(Value) : QString::number(Value));
}

template <class TRow>
void TParamBinding<TRow>::Show(const TValues &Values)
{
    for (TBound &b : FBound) {
        const auto &f = *b.Field;
        if (b.Spin)
            ShowSpinValue(b.Spin, Values.*f.Int.Value);
        else if (b.List)
            b.List->SetValue(Values.*f.Int.Value);
        else if (f.Text.Value)
            ShowEditText(b.Edit, Values.*f.Text.Value);
        else
            ShowNumber(b, Values.*f.Int.Value);
    }
}

template <class TRow>
void TParamBinding<TRow>::Collect(TValues &Values)
{
    for (const TBound &b : FBound) {
        const auto &f = *b.Field;
        if (f.ShownOnly())
            continue;
        if (b.Spin)
            Values.*f.Int.Value = CommittedValue(b.Spin);
        else if (b.List)
            Values.*f.Int.Value = b.List->Value();
        else
            Values.*f.Text.Value = EditText(b.Edit);
    }
}
