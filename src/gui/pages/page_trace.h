#pragma once

#include "gui/pages/work_page.h"
#include "workspace/workspace_view.h"

class QLineEdit;
class QPushButton;
class QTimer;
class TDatasetTableModel;
class TResultGrid;
class TTracePage;
class TTraceFilterModel;
class TTraceNameModel;

// Page_Trace: the bus traffic the door station reports while tracing,
// moved into the grid by TraceTimer. The grid follows the newest row until
// the user scrolls away from the bottom, and a filter box narrows it to the
// rows whose source, destination or command code match.
class TPageTrace : public TWorkPageWidget, public TTraceView {
    Q_OBJECT
public:
    TPageTrace(TDeviceWorkspace &Workspace, TTracePage &Page);

    void ApplyLanguage() override;

    void SetTraceRunning(bool Running) override;
    void SetTraceTimer(bool On) override;

private:
    // The grid on Query_Trace.
    void BindGrid();
    void Btn_PrintTraceClick();
    // TraceTimer, and the next turn while records wait.
    void TraceTimerTimer();

    TTracePage &FPage;
    QPushButton *FBtnStartTrace;
    QPushButton *FBtnStopTrace;
    QPushButton *FBtnClearTrace;
    QPushButton *FBtnPrintTrace;
    QPushButton *FBtnExportTrace;
    QLineEdit *FEditTraceFilter;
    TResultGrid *FGrid;
    QTimer *FTraceTimer;
    QTimer *FMoreRows;
    TDatasetTableModel *FModel = nullptr;
    TTraceFilterModel *FFilter = nullptr;
    TTraceNameModel *FNames = nullptr;
    // The last row was in view when rows began to come in.
    bool FFollow = true;
};
