/*
 * Builds the Add Card dialog's card number and user code fields on top of TCardScanForm, which
 * owns the scan timer and the activation handling. Each reader poll arrives in ScanTick and goes
 * to the logic's ScanTimerTimer. OK first lets the logic's Edit_CardNoExit rewrite the field, then
 * asks the logic's Btn_OKClick, and RunOk closes the dialog only when that returns true.
 */
#include "gui/dialogs/card_input_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "gui/widgets/card_controls.h"
#include "l10n/language_str.h"

TAccessCardInputForm::TAccessCardInputForm(TPrompts &Prompts, QWidget *Parent, TCardInputLogic &Logic)
    : TCardScanForm(Prompts, Parent, Logic),
      FLogic(Logic),
      FLabelCardNo(new QLabel(BKPanel())),
      FEditCardNo(new QLineEdit(BKPanel())),
      FLabelUserCode(new QLabel(BKPanel())),
      FCBUserCode(new QComboBox(BKPanel()))
{
    setObjectName(QStringLiteral("TAccessCardInputForm"));
    FLabelCardNo->setObjectName(QStringLiteral("Label_CardNo"));
    FEditCardNo->setObjectName(QStringLiteral("Edit_CardNo"));
    FLabelUserCode->setObjectName(QStringLiteral("Label_UserCode"));
    FCBUserCode->setObjectName(QStringLiteral("CB_UserCode"));
    FLabelCardNo->setBuddy(FEditCardNo);
    FLabelUserCode->setBuddy(FCBUserCode);
    FEditCardNo->setMaxLength(20);
    FCBUserCode->addItems(UserCodeItems());
    // Preselects the logic's UserCode, or the first item when findText finds no match and returns
    // -1.
    const int at = FCBUserCode->findText(FLogic.UserCode);
    FCBUserCode->setCurrentIndex(at >= 0 ? at : 0);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addWidget(FLabelCardNo, 0, 0);
    grid->addWidget(FEditCardNo, 0, 1);
    grid->addWidget(FLabelUserCode, 1, 0);
    grid->addWidget(FCBUserCode, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    ContentLayout()->addLayout(grid);
    ContentLayout()->addStretch(1);
    setMinimumWidth(340);

    // Leaving the field lets the logic rewrite the number; setText runs only when the text
    // actually changed.
    connect(FEditCardNo, &QLineEdit::editingFinished, this, [this] {
        const QString shown = FLogic.Edit_CardNoExit(FEditCardNo->text());
        if (shown != FEditCardNo->text())
            FEditCardNo->setText(shown);
    });
    FEditCardNo->setFocus();
    ApplyLanguage();
}

void TAccessCardInputForm::ApplyLanguage()
{
    TBaseBoxForm::ApplyLanguage();
    FLabelCardNo->setText(Txt::Label_CardNo);
    FLabelUserCode->setText(Txt::Label_UserCode);
    FEditCardNo->setAccessibleName(AccessibleCaption(Txt::Label_CardNo));
    FCBUserCode->setAccessibleName(AccessibleCaption(Txt::Label_UserCode));
    setWindowTitle(Txt::Title_InputCard);
}

void TAccessCardInputForm::ScanTick()
{
    FLogic.ScanTimerTimer();
}

void TAccessCardInputForm::Btn_OKClick()
{
    RunOk([this] {
        // Pressing OK leaves the field, also by the Enter key.
        const QString shown = FLogic.Edit_CardNoExit(FEditCardNo->text());
        if (shown != FEditCardNo->text())
            FEditCardNo->setText(shown);
        // The card number is read after the rewrite above, so the logic sees the same text the
        // field shows.
        return FLogic.Btn_OKClick(FEditCardNo->text(), FCBUserCode->currentText());
    });
}

void TAccessCardInputForm::ShowScannedCard(TMCardField Field, const QString &CardNo)
{
    (void)Field;
    // Field is not used: the number always goes to Edit_CardNo, which also takes the focus.
    FEditCardNo->setText(CardNo);
    FEditCardNo->setFocus();
}

void TAccessCardInputForm::FocusField(TMCardField Field)
{
    (void)Field;
    FEditCardNo->setFocus();
}
