#pragma once

#include "gui/work_page.h"

class QLabel;
class QPushButton;
class QSpinBox;
class TDatasetTableModel;
class TResultGrid;

// Page_Debug: which indoor monitors answer over a range of user codes
// (online check), and the voltages they report (diagnose).
class TPageDebug : public TWorkPageWidget {
    Q_OBJECT
public:
    explicit TPageDebug(TDefDeviceWorkFrame &Frame);

    void ApplyLanguage() override;

    void SetVoltageColumnsShown(bool Shown);
    void RefreshDebugGrid();

private:
    // Once the workspace exists: the grid on Query_Debug, the range as the
    // core holds it.
    void BindCore();
    void Btn_PrintDebugClick();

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
