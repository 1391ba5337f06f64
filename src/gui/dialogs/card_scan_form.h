#pragma once

#include <functional>

#include "gui/dialogs/base_form.h"
#include "workspace/device_card_page.h"

class QTimer;

// A card dialog that reads the door station's reader while it is up: the
// reader is armed when the dialog is shown or comes back to the front, and
// polled on ScanTimer while the dialog itself is in front.
class TCardScanForm : public TBaseBoxForm, public TCardDialogView {
    Q_OBJECT
public:
    TCardScanForm(TPrompts &Prompts, QWidget *Parent, TCardScanDialogLogic &Logic);
    ~TCardScanForm() override;

    void SetScanTimer(bool On) override;

protected:
    bool event(QEvent *Event) override;
    // One poll of the reader.
    virtual void ScanTick() = 0;
    // OK's work: True closes the dialog. The activation that follows a
    // message box of OK's leaves the timer to OK.
    void RunOk(const std::function<bool()> &Ok);

private:
    void FormActivate();

    TCardScanDialogLogic &FScanLogic;
    QTimer *FScanTimer;
    bool FInActivate = false;
};
