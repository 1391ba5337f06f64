#pragma once

#include "gui/base_form.h"
#include "workspace/device_card_page.h"

class QLabel;
class QLineEdit;
class QTimer;

// TMCardSettingForm, the master card dialog: the door station's master
// cards for adding and for deleting cards, typed or presented at the reader
// into the field that has the focus. OK sets both.
class TMCardSettingForm : public TBaseBoxForm, public TCardDialogView {
    Q_OBJECT
public:
    TMCardSettingForm(TPrompts &Prompts, QWidget *Parent, TMasterCardLogic &Logic);
    ~TMCardSettingForm() override;

    void ApplyLanguage() override;

    // ---- TCardDialogView
    void SetScanTimer(bool On) override;
    void ShowScannedCard(TMCardField Field, const QString &CardNo) override;
    void FocusField(TMCardField Field) override;

protected:
    void Btn_OKClick() override;
    bool event(QEvent *Event) override;

private:
    void FormActivate();
    void ScanTimerTimer();
    QLineEdit *Edit(TMCardField Field) const;
    TMCardField FocusedField() const;

    TMasterCardLogic &FLogic;
    QLabel *FLabelMCardAdd;
    QLineEdit *FEditCardAdd;
    QLabel *FLabelMCardDelete;
    QLineEdit *FEditCardDel;
    QTimer *FScanTimer;
    bool FInActivate = false;
};
