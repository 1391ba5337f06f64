#pragma once

#include "gui/pages/work_page.h"
#include "workspace/workspace_view.h"

class QLabel;
class QPushButton;
class QSpinBox;
class TDatasetTableModel;
class TDebugPage;
class TResultGrid;

// Page_Debug: which indoor monitors answer over a range of user codes
// (online check), and the voltages they report (diagnose).
class TPageDebug : public TWorkPageWidget, public TDebugView {
    Q_OBJECT
public:
    TPageDebug(TDeviceWorkspace &Workspace, TDebugPage &Page);

    void ApplyLanguage() override;

    void SetVoltageColumnsShown(bool Shown) override;
    void RefreshDebugGrid() override;

private:
    // The grid on Query_Debug, the range as the core holds it.
    void BindGrid();
    void Btn_PrintDebugClick();

    TDebugPage &FPage;
    QLabel *FLabelPDebugUserCode;
    QSpinBox *FEditStartAddr;
    QLabel *FLabelRangeDash;
    QSpinBox *FEditEndAddr;
    QPushButton *FBtnOnlineCheck;
    QPushButton *FBtnDiagnose;
    QPushButton *FBtnPrintDebug;
    QPushButton *FBtnExportDebug;
    TResultGrid *FGrid;
    TDatasetTableModel *FModel = nullptr;
};
