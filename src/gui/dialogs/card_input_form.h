#pragma once

#include "gui/dialogs/card_scan_form.h"

class QComboBox;
class QLabel;
class QLineEdit;

// TAccessCardInputForm, the card input dialog of Add Card: a card number
// typed or presented at the door station's reader, and its user code. OK
// adds the card to the door station and closes; a refused card keeps the
// dialog open.
class TAccessCardInputForm : public TCardScanForm {
    Q_OBJECT
public:
    TAccessCardInputForm(TPrompts &Prompts, QWidget *Parent, TCardInputLogic &Logic);

    void ApplyLanguage() override;

    // ---- TCardDialogView
    void ShowScannedCard(TMCardField Field, const QString &CardNo) override;
    void FocusField(TMCardField Field) override;

protected:
    void Btn_OKClick() override;
    void ScanTick() override;

private:

    TCardInputLogic &FLogic;
    QLabel *FLabelCardNo;
    QLineEdit *FEditCardNo;
    QLabel *FLabelUserCode;
    QComboBox *FCBUserCode;
};
