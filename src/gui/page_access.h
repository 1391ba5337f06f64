#pragma once

#include "gui/work_page.h"
#include "workspace/workspace_view.h"

// Page_Access, the Access Control page with its File Operation and Device
// Operation sub-pages and the card dialogs.
class TPageAccess : public TWorkPageWidget {
    Q_OBJECT
public:
    explicit TPageAccess(TDefDeviceWorkFrame &Frame);

    void SetCardCount(int Count);
    void SetCurrentAccessFileLabel(const QString &Text);
    void FocusCardNoCell();
    void SetQuickCardNo(const QString &Text);
    void FocusQuickCardNo();
    void SetScanFromDevice(bool Ticked);
    void SetScanTimer(bool On);

    // Without the dialogs nothing is confirmed and no card is added.
    bool ShowCardView(TCardViewMode Mode, TCardViewLogic &Logic);
    bool RunCardInputDialog(TCardInputLogic &Logic);
    void RunMasterCardDialog(TMasterCardLogic &Logic);
};
