/*
 * Builds the controls of the parameter pages: option lists, spin edits, text and password edits,
 * caption-control-description rows, and buttons with notes. Every text that follows the language
 * is kept as a pointer into the named texts. Each ApplyLanguage dereferences those pointers again,
 * so a language switch rewrites the captions, entries and notes in place. The Bind functions
 * connect each control's change signal to one callback, and together with the other small helpers
 * they back the TParamBinding template. TOptionBox maps an entry index to a value by adding its
 * offset, and keeps a value that no entry stands for until the user picks or types an entry.
 */
#include "gui/widgets/param_controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "l10n/language_str.h"

QString *NamedText(const char *Key)
{
    // Callers keep the returned pointer and read through it on each ApplyLanguage, so they get the
    // current language's text.
    const TNamedText *text = FindNamedText(QString::fromLatin1(Key));
    // A missing key stops a debug build here, with the key in the message.
    Q_ASSERT_X(text, "NamedText", Key);
    return text->Text;
}

// ---- TOptionBox

TOptionBox::TOptionBox(const char *Name, const std::vector<const char *> &Keys, int Offset, bool Editable,
                       QWidget *Parent)
    : QComboBox(Parent), FOffset(Offset)
{
    setObjectName(QLatin1String(Name));
    setEditable(Editable);
    // Typed text never becomes a new entry, so an entry's index still equals its value minus the
    // offset.
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const char *key : Keys) {
        FTexts.push_back(NamedText(key));
        addItem(*FTexts.back());
    }
    // Only a real selection drops the unlisted value; the -1 that SetValue selects leaves it
    // alone.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (Index >= 0)
            FUnlisted.reset();
    });
    if (Editable)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { FUnlisted.reset(); });
}

void TOptionBox::ApplyLanguage()
{
    // Entries change, the selection does not: no value change to report.
    const QSignalBlocker quiet(this);
    for (int i = 0; i < int(FTexts.size()); ++i)
        setItemText(i, *FTexts[std::size_t(i)]);
}

void TOptionBox::SetValue(int Value)
{
    // Keeps what the user typed when it already stands for this value.
    if (isEditable() && Value == this->Value())
        return;
    // With Offset 1, Value 3 selects index 2. Value 0 gives -1, which is out of range, so the
    // value is kept as unlisted.
    const int index = Value - FOffset;
    if (index >= 0 && index < count()) {
        setCurrentIndex(index);
        FUnlisted.reset();
        return;
    }
    setCurrentIndex(-1);
    if (isEditable())
        clearEditText();
    // Set after setCurrentIndex(-1), so the index-change handler cannot clear it.
    FUnlisted = Value;
}

int TOptionBox::Value() const
{
    // An unlisted value wins over anything shown.
    if (FUnlisted)
        return *FUnlisted;
    if (!isEditable())
        return currentIndex() >= 0 ? currentIndex() + FOffset : -1;
    // The typed text need not have been confirmed with Enter.
    const int index = findText(currentText(), Qt::MatchFixedString);
    return index >= 0 ? index + FOffset : -1;
}

// ---- spin edits

QSpinBox *ParamSpin(const char *Name, TSpinRange Range, QWidget *Parent)
{
    auto *spin = new QSpinBox(Parent);
    spin->setObjectName(QLatin1String(Name));
    spin->setRange(Range.Min, Range.Max);
    // With a range of 1 to 255, a typed 300 becomes 255 when the text is committed.
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return spin;
}

void BindSpin(QSpinBox *Spin, const std::function<void()> &Changed)
{
    // The spin is the context object, so the connection ends with the spin. valueChanged also
    // fires on setValue, which is why Show runs Changed as well.
    QObject::connect(Spin, &QSpinBox::valueChanged, Spin, [Changed] { Changed(); });
}

void BindList(TOptionBox *List, const std::function<void()> &Changed)
{
    QObject::connect(List, &QComboBox::currentIndexChanged, List, [Changed] { Changed(); });
}

void BindTypedList(TOptionBox *List, const std::function<void()> &Changed)
{
    // Listens to the text, so typing counts as a change as well as picking an entry.
    QObject::connect(List, &QComboBox::currentTextChanged, List, [Changed] { Changed(); });
}

void BindEdit(QLineEdit *Edit, const std::function<void()> &Changed)
{
    // textChanged, not textEdited, so setText from the program also runs Changed.
    QObject::connect(Edit, &QLineEdit::textChanged, Edit, [Changed] { Changed(); });
}

void ShowEditText(QLineEdit *Edit, const QString &Text)
{
    Edit->setText(Text);
}

QString EditText(const QLineEdit *Edit)
{
    return Edit->text();
}

QLineEdit *TextEdit(const char *Name, int MaxLength, QWidget *Parent)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setMaxLength(MaxLength);
    return edit;
}

QLineEdit *ShownEdit(const char *Name, QWidget *Parent)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setReadOnly(true);
    // The field is read-only and Tab skips it, but a click still focuses it so its text can be
    // selected and copied.
    edit->setFocusPolicy(Qt::ClickFocus);
    // Looks shown, not editable.
    QPalette shown = edit->palette();
    // Paints the field with the window colour instead of the edit base.
    shown.setColor(QPalette::Base, shown.color(QPalette::Window));
    edit->setPalette(shown);
    return edit;
}

int CommittedValue(QSpinBox *Spin)
{
    // Takes a value still being typed into the spin, corrected to the nearest bound, before it is
    // read.
    Spin->interpretText();
    return Spin->value();
}

void ShowSpinValue(QSpinBox *Spin, int Value)
{
    Spin->setValue(Value);
}

// ---- password fields

namespace {

// An eye, drawn in the button's text colour.
QIcon EyeIcon(const QColor &Colour)
{
    // On a 32 x 32 transparent pixmap, two quadratic curves between (3,16) and (29,16) draw the
    // lids, and a filled circle of radius 5 at the centre draws the pupil.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath lids;
    lids.moveTo(3, 16);
    lids.quadTo(16, 2, 29, 16);
    lids.quadTo(16, 30, 3, 16);
    p.setPen(QPen(Colour, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lids);
    p.setPen(Qt::NoPen);
    p.setBrush(Colour);
    p.drawEllipse(QPointF(16, 16), 5, 5);
    p.end();
    return QIcon(pixmap);
}

} // namespace

TSecretEdit SecretEdit(const char *Name, int MaxLength, QWidget *Parent)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(MaxLength);
    auto *show = new QToolButton(Parent);
    // Assumes a five-character prefix: Name "Edit_Pin" gives "Btn_ShowPin".
    show->setObjectName(QStringLiteral("Btn_Show") + QLatin1String(Name).mid(5));
    show->setIcon(EyeIcon(show->palette().color(QPalette::ButtonText)));
    // With no focus, Tab skips the button and a click leaves the focus in the edit.
    show->setFocusPolicy(Qt::NoFocus);
    show->setAutoRaise(true);
    QObject::connect(show, &QToolButton::pressed, edit, [edit] { edit->setEchoMode(QLineEdit::Normal); });
    QObject::connect(show, &QToolButton::released, edit, [edit] { edit->setEchoMode(QLineEdit::Password); });
    // Returned without a parent; TParamRows::Add places it into the grid.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(edit, 1);
    row->addWidget(show);
    return {row, edit, show};
}

void ApplySecretLanguage(QLineEdit *Edit, QToolButton *Show)
{
    // Built from the edit's accessible name, which TParamRows::ApplyLanguage sets from the
    // caption, so the rows must take the language first.
    const QString shows = Txt::Label_ShowSecret.arg(Edit->accessibleName());
    Show->setToolTip(shows);
    Show->setAccessibleName(shows);
}

// ---- TParamRows

TParamRows::TParamRows(QWidget *Group) : FGrid(new QGridLayout(Group))
{
    FGrid->setContentsMargins(14, 10, 14, 10);
    FGrid->setHorizontalSpacing(16);
    FGrid->setVerticalSpacing(10);
    // Column 0 holds captions, column 1 controls and column 2 descriptions; only the descriptions
    // take the width left over.
    FGrid->setColumnStretch(2, 1);
}

int TParamRows::AddLabels(QWidget *Control, const char *CaptionKey, const char *DescriptionKey)
{
    QWidget *parent = FGrid->parentWidget();
    auto *caption = new QLabel(parent);
    caption->setObjectName(QLatin1String(CaptionKey));
    // The caption's mnemonic moves focus to its control.
    caption->setBuddy(Control);
    auto *description = new QLabel(parent);
    description->setObjectName(QLatin1String(DescriptionKey));
    description->setWordWrap(true);
    QPalette muted = description->palette();
    // darker(140) divides the placeholder colour's brightness by 1.4, giving a muted but readable
    // description.
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText).darker(140));
    description->setPalette(muted);
    // The row count before the push, so the first row is 0; the caller then places the control in
    // column 1 of that row.
    const int row = int(FRows.size());
    FGrid->addWidget(caption, row, 0);
    FGrid->addWidget(description, row, 2);
    // Both labels stay empty until the first ApplyLanguage sets their texts.
    FRows.push_back({caption, description, Control, NamedText(CaptionKey), NamedText(DescriptionKey)});
    return row;
}

void TParamRows::Add(QWidget *Control, const char *CaptionKey, const char *DescriptionKey)
{
    // AddLabels runs first, as an argument, so the row exists before the control goes into it.
    FGrid->addWidget(Control, AddLabels(Control, CaptionKey, DescriptionKey), 1);
}

void TParamRows::Add(QLayout *Cell, QWidget *Control, const char *CaptionKey, const char *DescriptionKey)
{
    FGrid->addLayout(Cell, AddLabels(Control, CaptionKey, DescriptionKey), 1);
}

void TParamRows::ApplyLanguage()
{
    for (const TRow &row : FRows) {
        row.Caption->setText(*row.CaptionText);
        row.Description->setText(*row.DescriptionText);
        // Trimmed, so padding around the caption is not read out.
        row.Control->setAccessibleName(row.CaptionText->trimmed());
        row.Control->setAccessibleDescription(*row.DescriptionText);
    }
}

// ---- buttons with notes

void TNotedButton::ApplyLanguage() const
{
    Button->setText(*ButtonText);
    Note->setText(*NoteText);
}

TNotedButton NotedButton(const char *Name, const char *TextKey, const char *NoteKey, QWidget *Parent)
{
    auto *button = new QPushButton(Parent);
    button->setObjectName(QLatin1String(Name));
    button->setMinimumWidth(150);
    auto *note = new QLabel(Parent);
    note->setObjectName(QLatin1String(NoteKey));
    note->setWordWrap(true);
    return {button, note, NamedText(TextKey), NamedText(NoteKey)};
}

QWidget *NotedButtonBar(const std::vector<TNotedButton> &Buttons, QWidget *Parent)
{
    auto *bar = new QWidget(Parent);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        // Adds 24 pixels between pairs on top of the spacing of 10, so each note stays closer to
        // its own button.
        if (i > 0)
            row->addSpacing(24);
        // The button and its note move from Parent into the bar.
        Buttons[i].Button->setParent(bar);
        Buttons[i].Note->setParent(bar);
        row->addWidget(Buttons[i].Button, 0, Qt::AlignVCenter);
        // The note takes the stretch, so it wraps in the width left beside its button.
        row->addWidget(Buttons[i].Note, 1, Qt::AlignVCenter);
    }
    return bar;
}
