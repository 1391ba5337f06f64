#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>

#include "workspace/params_page.h"

class QGridLayout;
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
    int Count() const { return int(FRows.size()); }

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

// A text edit that shows a value the user does not edit.
QLineEdit *ShownEdit(const char *Name, QWidget *Parent);
// A plain text edit of at most MaxLength characters.
QLineEdit *TextEdit(const char *Name, int MaxLength, QWidget *Parent);

// The controls of a parameter group made from the workspace's table of
// fields: each row's control, caption and description, bound to its value.
template <class TValues>
class TParamBinding {
public:
    // The fields of Part, in order, into Rows. Changed runs on every change
    // of an edited value, by the user or the program.
    void Build(const std::vector<TPageField<TValues>> &Fields, int Part, TParamRows &Rows, QWidget *Parent,
               const std::function<void()> &Changed);
    void ApplyLanguage();
    void Show(const TValues &Values);
    // One text field alone, the others left as the user has them.
    void Show(const TValues &Values, QString TValues::*Text);
    // The edited values; those shown only stay as Values has them. Commits
    // a value still being typed first.
    void Collect(TValues &Values);

private:
    struct TBound {
        TPageField<TValues> Field;
        QSpinBox *Spin = nullptr;
        TOptionBox *List = nullptr;
        QLineEdit *Edit = nullptr;
        QToolButton *ShowSecret = nullptr;
    };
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

template <class TValues>
void TParamBinding<TValues>::Build(const std::vector<TPageField<TValues>> &Fields, int Part, TParamRows &Rows,
                                   QWidget *Parent, const std::function<void()> &Changed)
{
    for (const TPageField<TValues> &f : Fields) {
        if (f.Part != Part)
            continue;
        const TFieldLook &look = f.Look;
        TBound bound {f};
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

template <class TValues>
void TParamBinding<TValues>::ApplyLanguage()
{
    for (const TBound &b : FBound) {
        if (b.List)
            b.List->ApplyLanguage();
        if (b.ShowSecret)
            ApplySecretLanguage(b.Edit, b.ShowSecret);
    }
}

template <class TValues>
void TParamBinding<TValues>::Show(const TValues &Values)
{
    for (const TBound &b : FBound) {
        if (b.Spin)
            ShowSpinValue(b.Spin, Values.*b.Field.Int);
        else if (b.List)
            b.List->SetValue(Values.*b.Field.Int);
        else if (b.Field.Text)
            ShowEditText(b.Edit, Values.*b.Field.Text);
        else
            ShowEditText(b.Edit, QString::number(Values.*b.Field.Int));
    }
}

template <class TValues>
void TParamBinding<TValues>::Show(const TValues &Values, QString TValues::*Text)
{
    for (const TBound &b : FBound)
        if (b.Field.Text == Text)
            ShowEditText(b.Edit, Values.*Text);
}

template <class TValues>
void TParamBinding<TValues>::Collect(TValues &Values)
{
    for (const TBound &b : FBound) {
        if (b.Field.Look.Kind == TFieldKind::Shown)
            continue;
        if (b.Spin)
            Values.*b.Field.Int = CommittedValue(b.Spin);
        else if (b.List)
            Values.*b.Field.Int = b.List->Value();
        else
            Values.*b.Field.Text = EditText(b.Edit);
    }
}
