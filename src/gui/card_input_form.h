#pragma once

#include "gui/base_form.h"
#include "workspace/device_card_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

// TAccessCardInputForm, the card input dialog of Add Card: a card number
// typed or presented at the door station's reader, and its user code. OK
// adds the card to the door station and closes; a refused card keeps the
// dialog open.
class TAccessCardInputForm : public TBaseBoxForm, public TCardDialogView {
    Q_OBJECT
public:
    TAccessCardInputForm(TPrompts &Prompts, QWidget *Parent, TCardInputLogic &Logic);
    ~TAccessCardInputForm() override;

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

    TCardInputLogic &FLogic;
    QLabel *FLabelCardNo;
    QLineEdit *FEditCardNo;
    QLabel *FLabelUserCode;
    QComboBox *FCBUserCode;
    QTimer *FScanTimer;
    bool FInActivate = false;
};
