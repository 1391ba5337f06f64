#pragma once

#include "gui/dialogs/card_scan_form.h"

class QLabel;
class QLineEdit;

// TMCardSettingForm, the master card dialog: the door station's master
// cards for adding and for deleting cards, typed or presented at the reader
// into the field that has the focus. OK sets both.
class TMCardSettingForm : public TCardScanForm {
    Q_OBJECT
public:
    TMCardSettingForm(TPrompts &Prompts, QWidget *Parent, TMasterCardLogic &Logic);

    void ApplyLanguage() override;

    // ---- TCardDialogView
    void ShowScannedCard(TMCardField Field, const QString &CardNo) override;
    void FocusField(TMCardField Field) override;

protected:
    void Btn_OKClick() override;
    void ScanTick() override;

private:
    QLineEdit *Edit(TMCardField Field) const;
    TMCardField FocusedField() const;

    TMasterCardLogic &FLogic;
    QLabel *FLabelMCardAdd;
    QLineEdit *FEditCardAdd;
    QLabel *FLabelMCardDelete;
    QLineEdit *FEditCardDel;
};
