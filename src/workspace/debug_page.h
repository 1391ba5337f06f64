#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "common/my_simple_dataset.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

// Online check and diagnose results, one row per address.
void DeclareDebugTable(TMySimpleADODataset &Query_Debug);
// The data sets the two printed reports are filled from.
void DeclareOnlineReportTable(TMySimpleADODataset &RepData_Online);
void DeclareDiagnoseReportTable(TMySimpleADODataset &RepData_Diagnose);

// Online state of a row.
enum TMonitorState { msOnline = 0, msOffline = 1, msError = 2 };

// "Online", "Offline", or "Error" for any other value.
QString MonitorStateText(int State);
// A voltage in shortest general form with the user's decimal separator.
QString MonitorVoltageText(double Volts);

enum class TDebugReport { None, Online, Diagnose };

// The Debug page: online check and diagnose over an address range.
class TDebugPage {
public:
    // The window that shows this page; until one is attached, none.
    void SetView(TDebugView &View) { FView = &View; }

    static constexpr int CheckTimeOut = 3000;

    explicit TDebugPage(TWorkspaceContext &Context);

    TMySimpleADODataset Query_Debug {QStringLiteral("Query_Debug")};
    TMySimpleADODataset RepData_Online {QStringLiteral("RepData_Online")};
    TMySimpleADODataset RepData_Diagnose {QStringLiteral("RepData_Diagnose")};

    // Edit_StartAddr and Edit_EndAddr, 1 to 32.
    int Edit_StartAddr = 1;
    int Edit_EndAddr = 8;

    // Column captions from the current language.
    void ApplyLanguage();

    // Nothing without a linked device; the bus's link polling is off while
    // the scan runs and back on however it ends.
    void Btn_OnlineCheckClick();
    void Btn_DiagnoseClick();
    void RunOnlineCheck();
    void RunDiagnose();
    void ResetDebugTable();

    // When the online check or diagnose whose rows the table holds began;
    // invalid before the first.
    QDateTime RunTime() const { return FRunTime; }

    // The voltage columns are shown: a diagnose ran last.
    bool VoltageColumnsShown() const { return FVoltageShown; }

    // Fills the report the table calls for and says which; None when the
    // table is empty.
    TDebugReport Btn_PrintDebugClick();
    void FillOnlineReport();
    void FillDiagnoseReport();

    // Asks for a file and exports; nothing when the table is empty.
    void Btn_ExportDebugClick();
    void ExportOnline();
    void ExportDiagnose();
    // The export Btn_ExportDebugClick would make, into FileName; false when
    // the table is empty and nothing was written.
    bool ExportDebugTo(const QString &FileName);
    // The lines of the two exports, header first.
    QList<QStringList> OnlineExportLines() const;
    QList<QStringList> DiagnoseExportLines() const;

private:
    template <class TCmd, class TReply, class TFill>
    void RunScan(bool Voltages, TFill &&Fill);
    void RunGuarded(void (TDebugPage::*Operation)());
    void SetVoltageColumns(bool Shown);
    void FillReport(TMySimpleADODataset &Report, bool Voltages);
    QString RowText(int Row, const char *Field) const;
    QString RoomNoAt(int Address, QString &Name) const;

    TWorkspaceContext &FContext;
    TDebugView *FView = nullptr;
    TDebugView &View() { return FView ? *FView : FContext.NoWindow; }
    bool FVoltageShown = false;
    QDateTime FRunTime;
};
