/*
 * Builds the master card dialog's two card-number fields on top of the card-scan base form and
 * ties them to TMasterCardLogic. The fields start from the logic's current add and delete cards.
 * The base form's scan tick calls ScanTick, which passes the logic the field that last had the
 * focus. The logic answers through ShowScannedCard or FocusField with a field value that Edit maps
 * back to its line edit. OK hands both texts to the logic through RunOk.
 */
#include "gui/dialogs/mcard_setting_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "gui/widgets/card_controls.h"
#include "l10n/language_str.h"

TMCardSettingForm::TMCardSettingForm(TPrompts &Prompts, QWidget *Parent, TMasterCardLogic &Logic)
    : TCardScanForm(Prompts, Parent, Logic),
      FLogic(Logic),
      FLabelMCardAdd(new QLabel(BKPanel())),
      FEditCardAdd(new QLineEdit(BKPanel())),
      FLabelMCardDelete(new QLabel(BKPanel())),
      FEditCardDel(new QLineEdit(BKPanel()))
{
    setObjectName(QStringLiteral("TMCardSettingForm"));
    FLabelMCardAdd->setObjectName(QStringLiteral("Label_MCardAdd"));
    FEditCardAdd->setObjectName(QStringLiteral("Edit_CardAdd"));
    FLabelMCardDelete->setObjectName(QStringLiteral("Label_MCardDelete"));
    FEditCardDel->setObjectName(QStringLiteral("Edit_CardDel"));
    // With a label as buddy, the label's mnemonic moves the keyboard focus into its field.
    FLabelMCardAdd->setBuddy(FEditCardAdd);
    FLabelMCardDelete->setBuddy(FEditCardDel);
    for (QLineEdit *edit : {FEditCardAdd, FEditCardDel})
        edit->setMaxLength(20);
    // The fields open with the logic's stored master cards, so OK without edits passes those same
    // texts back.
    FEditCardAdd->setText(FLogic.MCard_Add());
    FEditCardDel->setText(FLogic.MCard_Del());

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addWidget(FLabelMCardAdd, 0, 0);
    grid->addWidget(FEditCardAdd, 0, 1);
    grid->addWidget(FLabelMCardDelete, 1, 0);
    grid->addWidget(FEditCardDel, 1, 1);
    grid->setColumnStretch(1, 1);
    ContentLayout()->addLayout(grid);
    ContentLayout()->addStretch(1);
    setMinimumWidth(360);

    // The add field is asked for the focus first, so a card presented before the user picks a
    // field is meant for it.
    FEditCardAdd->setFocus();
    // Runs last because it sets texts on every widget built above.
    ApplyLanguage();
}

void TMCardSettingForm::ApplyLanguage()
{
    TBaseBoxForm::ApplyLanguage();
    FLabelMCardAdd->setText(Txt::Label_MCardAdd);
    FLabelMCardDelete->setText(Txt::Label_MCardDelete);
    // Accessible names are set here rather than in the constructor, so a language switch renames
    // them along with the labels.
    FEditCardAdd->setAccessibleName(AccessibleCaption(Txt::Label_MCardAdd));
    FEditCardDel->setAccessibleName(AccessibleCaption(Txt::Label_MCardDelete));
    setWindowTitle(Txt::Title_MCardSetting);
}

TMCardField TMCardSettingForm::FocusedField() const
{
    // The field that had the focus last in this window, also while a
    // message box or another window is in front.
    const QWidget *focused = focusWidget();
    if (focused == FEditCardAdd)
        return TMCardField::CardAdd;
    if (focused == FEditCardDel)
        return TMCardField::CardDel;
    return TMCardField::None;
}

void TMCardSettingForm::ScanTick()
{
    FLogic.ScanTimerTimer(FocusedField());
}

void TMCardSettingForm::Btn_OKClick()
{
    // Both texts go to the logic in one call, and RunOk of the base form runs that call and uses
    // its result.
    RunOk([this] { return FLogic.Btn_OKClick(FEditCardAdd->text(), FEditCardDel->text()); });
}

QLineEdit *TMCardSettingForm::Edit(TMCardField Field) const
{
    switch (Field) {
    case TMCardField::CardAdd:
        return FEditCardAdd;
    case TMCardField::CardDel:
        return FEditCardDel;
    // TMCardField::None, or any other value, gives null, and ShowScannedCard and FocusField then
    // do nothing.
    default:
        return nullptr;
    }
}

void TMCardSettingForm::ShowScannedCard(TMCardField Field, const QString &CardNo)
{
    // The scanned number replaces the field's text, and the field takes the focus so the next scan
    // tick names the same field.
    if (QLineEdit *edit = Edit(Field)) {
        edit->setText(CardNo);
        edit->setFocus();
    }
}

void TMCardSettingForm::FocusField(TMCardField Field)
{
    if (QLineEdit *edit = Edit(Field))
        edit->setFocus();
}
