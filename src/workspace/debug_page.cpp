/*
 * Runs the Debug page's online check and diagnose over a range of monitor addresses, then turns
 * the result table into printed reports or export files. A button handler goes through RunGuarded,
 * which requires a linked device and pauses link detection. RunScan then sends one command per
 * address and adds a row with the room number and owner from the loaded name list. A per-command
 * lambda fills in the state and voltages. FVoltageShown, set by the last scan, later decides
 * whether printing and export use the diagnose or the online layout. Report tables are rebuilt
 * from Query_Debug each time they are filled.
 */
#include "workspace/debug_page.h"

#include <QScopeGuard>

#include <algorithm>

#include <QLocale>

#include "common/my_simple_dataset.h"
#include "common/prompts.h"
#include "device/device_data.h"
#include "l10n/language_str.h"
#include "protocol/commands_roomtable.h"
#include "workspace/card_ops.h"
#include "workspace/text_export.h"
#include "workspace/workspace_view.h"
#include "workspace/table_fields.h"

void DeclareDebugTable(TMySimpleADODataset &Query_Debug)
{
    // ApplyLanguage, called by the constructor right after these declarations, sets the display
    // label of all seven fields.
    Query_Debug.SetName(QStringLiteral("Query_Debug"));
    Query_Debug.AddField(DebugField::Address, ftString, 2, QStringLiteral("User Code"));
    Query_Debug.AddField(DebugField::RoomNo, ftString, 10, QStringLiteral("Room No."));
    Query_Debug.AddField(DebugField::Name, ftString, 20);
    Query_Debug.AddField(DebugField::FDDip, ftString, 10, QStringLiteral("Dip"));
    Query_Debug.AddField(DebugField::WorkVoltage, ftFloat, 0, QStringLiteral("Working Voltage"));
    Query_Debug.AddField(DebugField::StandbyVoltage, ftFloat, 0, QStringLiteral("Standby Voltage"));
    Query_Debug.AddField(DebugField::Online, ftInteger);
}

namespace {
// These columns are shared by both report tables. Online is a 20-character string here rather than
// Query_Debug's integer, because FillReport stores the state's text.
void DeclareReportColumns(TMySimpleADODataset &Report)
{
    Report.AddField(DebugField::Address, ftString, 2);
    Report.AddField(DebugField::RoomNo, ftString, 10);
    Report.AddField(DebugField::Name, ftString, 20);
    Report.AddField(DebugField::FDDip, ftString, 10);
    Report.AddField(DebugField::Online, ftString, 20);
}

// Typed addresses are clamped to this range before a scan.
constexpr int FirstAddress = 1;
constexpr int LastAddress = 32;

// Monitor address 32 travels as 0.
int WireAddress(int Address)
{
    return Address == 32 ? 0 : Address;
}
} // namespace

void DeclareOnlineReportTable(TMySimpleADODataset &RepData_Online)
{
    RepData_Online.SetName(QStringLiteral("RepData_Online"));
    DeclareReportColumns(RepData_Online);
    RepData_Online.AddField(DebugField::DIPMap, ftBlob);
    RepData_Online.AddField(DebugField::OnlineMap, ftBlob);
}

void DeclareDiagnoseReportTable(TMySimpleADODataset &RepData_Diagnose)
{
    RepData_Diagnose.SetName(QStringLiteral("RepData_Diagnose"));
    DeclareReportColumns(RepData_Diagnose);
    RepData_Diagnose.AddField(DebugField::WorkVoltage, ftFloat);
    RepData_Diagnose.AddField(DebugField::StandbyVoltage, ftFloat);
    RepData_Diagnose.AddField(DebugField::OnlineMap, ftBlob);
    RepData_Diagnose.AddField(DebugField::DIPMap, ftBlob);
}

QString MonitorStateText(int State)
{
    switch (State) {
    case msOnline: return Txt::APP_Online;
    case msOffline: return Txt::APP_Offline;
    default: return Txt::APP_ReadError;
    }
}

QString MonitorVoltageText(double Volts)
{
    // Fifteen significant digits drop the binary noise of a value rounded to
    // hundredths (18.65, not 18.649999999999999).
    QLocale locale;
    // Without this, a value such as 1234.5 could come out as 1,234.5 in locales that group digits.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(Volts, 'g', 15);
}

TDebugPage::TDebugPage(TWorkspaceContext &Context) : FContext(Context)
{
    // The fields are declared and labelled before CreateDataSet builds the table, and
    // SetVoltageColumns needs them to exist. No view is attached yet, so View() falls back to
    // FContext.NoWindow.
    DeclareDebugTable(Query_Debug);
    DeclareOnlineReportTable(RepData_Online);
    DeclareDiagnoseReportTable(RepData_Diagnose);
    ApplyLanguage();
    Query_Debug.CreateDataSet();
    SetVoltageColumns(false);
}

void TDebugPage::ApplyLanguage()
{
    Query_Debug.FieldByName(DebugField::Address).SetDisplayLabel(Txt::Field_Query_DebugAddress);
    Query_Debug.FieldByName(DebugField::RoomNo).SetDisplayLabel(Txt::Field_Query_DebugRoomNo);
    Query_Debug.FieldByName(DebugField::Name).SetDisplayLabel(Txt::Field_Query_DebugName);
    Query_Debug.FieldByName(DebugField::FDDip).SetDisplayLabel(Txt::Field_Query_DebugFDDip);
    Query_Debug.FieldByName(DebugField::WorkVoltage).SetDisplayLabel(Txt::Field_Query_DebugWorkVoltage);
    Query_Debug.FieldByName(DebugField::StandbyVoltage).SetDisplayLabel(Txt::Field_Query_DebugStandbyVoltage);
    Query_Debug.FieldByName(DebugField::Online).SetDisplayLabel(Txt::Field_Query_DebugOnline);
}

void TDebugPage::ResetDebugTable()
{
    // Closing first lets a fresh, empty table be created over an open one. Every scan starts here,
    // so rows from an earlier run never mix with new ones.
    if (Query_Debug.Active())
        Query_Debug.Close();
    Query_Debug.CreateDataSet();
}

void TDebugPage::SetVoltageColumns(bool Shown)
{
    // The flag is set together with column visibility, so printing and export follow whatever the
    // last scan showed.
    FVoltageShown = Shown;
    Query_Debug.FieldByName(DebugField::WorkVoltage).SetVisible(Shown);
    Query_Debug.FieldByName(DebugField::StandbyVoltage).SetVisible(Shown);
    View().SetVoltageColumnsShown(Shown);
}

QString TDebugPage::RoomNoAt(int Address, QString &Name) const
{
    // The room table shows the entry loaded last for an address.
    const TNameList &names = FContext.Device.NameList();
    // Searching from the end finds the entry loaded last. When no entry matches, both Name and the
    // room number come back empty.
    const auto found = std::find_if(names.rbegin(), names.rend(),
                                    [Address](const auto &item) { return item->RoomAddr() == Address; });
    if (found == names.rend()) {
        Name.clear();
        return QString();
    }
    Name = (*found)->OwnerName();
    return (*found)->RoomNo();
}

// One exchange per address from the start to the end address, a row for each.
// Fill(row, reply) stores what a reply of the expected class says.
template <class TCmd, class TReply, class TFill>
void TDebugPage::RunScan(bool Voltages, TFill &&Fill)
{
    // The table is emptied and the run time recorded before any exchange. A scan that throws
    // partway keeps only the rows it has already posted.
    ResetDebugTable();
    FRunTime = QDateTime::currentDateTime();
    SetVoltageColumns(Voltages);
    // For example, start 0 and end 40 scan addresses 1 to 32. A start above the end gives a
    // progress maximum of 0, runs no exchange and leaves the table empty.
    const int start = std::clamp(Edit_StartAddr, FirstAddress, LastAddress);
    const int end = std::clamp(Edit_EndAddr, FirstAddress, LastAddress);
    FContext.Prompts.SetProgressMax(std::max(0, end - start + 1));
    FContext.Prompts.StepProgress(0);
    for (int address = start; address <= end; ++address) {
        TCmd cmd;
        // Address 32 goes out as 0, but the row still shows 32.
        cmd.SetFDAddr(WireAddress(address));
        cmd.SetTimeOutLen(CheckTimeOut);
        const std::unique_ptr<TReply> reply = ExecuteForReply<TReply>(FContext.Link, cmd);

        QString name;
        const QString roomNo = RoomNoAt(address, name);
        Query_Debug.Insert();
        // The address is shown with two digits, e.g. 7 as "07".
        Query_Debug.FieldByName(DebugField::Address).SetAsString(QStringLiteral("%1").arg(address, 2, 10, QLatin1Char('0')));
        Query_Debug.FieldByName(DebugField::RoomNo).SetAsString(roomNo);
        Query_Debug.FieldByName(DebugField::Name).SetAsString(name);
        // Without a reply, Fill is skipped and the row is marked msError, so its voltages stay
        // empty.
        if (reply)
            Fill(*reply);
        else
            Query_Debug.FieldByName(DebugField::Online).SetAsInteger(msError);
        Query_Debug.Post();
        // The grid is refreshed after each row, so it fills while the scan runs.
        View().RefreshDebugGrid();
        FContext.Prompts.StepProgress(-1);
    }
    FContext.Prompts.HideProgress();
}

void TDebugPage::RunOnlineCheck()
{
    // The online check hides the voltage columns and stores only the state.
    RunScan<TDeviceCmd_95_S, TDeviceCmd_95_R>(false, [this](const TDeviceCmd_95_R &Reply) {
        Query_Debug.FieldByName(DebugField::Online).SetAsInteger(Reply.Online() ? msOnline : msOffline);
    });
}

void TDebugPage::RunDiagnose()
{
    RunScan<TDeviceCmd_97_S, TDeviceCmd_97_R>(true, [this](const TDeviceCmd_97_R &Reply) {
        Query_Debug.FieldByName(DebugField::Online).SetAsInteger(Reply.Online() ? msOnline : msOffline);
        // Voltages are stored only for an online monitor. Offline and failed rows keep empty
        // voltages, which the diagnose export writes as blank fields.
        if (Reply.Online()) {
            Query_Debug.FieldByName(DebugField::StandbyVoltage).SetAsFloat(Reply.StandByVoltage());
            Query_Debug.FieldByName(DebugField::WorkVoltage).SetAsFloat(Reply.WorkVoltage());
        }
    });
}

void TDebugPage::RunGuarded(void (TDebugPage::*Operation)())
{
    // With no linked device, nothing runs and the previous table is kept.
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation(FContext);
    // The guard hides the progress and turns link detection back on however the scan ends,
    // including by a throw. Declared after operation, it runs before operation is destroyed.
    const auto scanEnd = qScopeGuard([this] {
        FContext.Prompts.HideProgress();
        FContext.Link.SetDetectDev(true);
    });
    // Detection is switched off only once the guard exists, so every path that turned it off also
    // turns it back on.
    FContext.Link.SetDetectDev(false);
    (this->*Operation)();
}

void TDebugPage::Btn_OnlineCheckClick()
{
    RunGuarded(&TDebugPage::RunOnlineCheck);
}

void TDebugPage::Btn_DiagnoseClick()
{
    RunGuarded(&TDebugPage::RunDiagnose);
}

// ---- report and export ----

QString TDebugPage::RowText(int Row, const char *Field) const
{
    // The value passes through the field's TextOf, so it appears as that field formats it.
    const TField &field = Query_Debug.FieldByName(QLatin1String(Field));
    return field.TextOf(Query_Debug.ViewValue(Row, field.Index()));
}

void TDebugPage::FillReport(TMySimpleADODataset &Report, bool Voltages)
{
    // The report is rebuilt from scratch on each fill, so a second print never appends to the
    // first.
    if (Report.Active())
        Report.Close();
    Report.CreateDataSet();
    const TControlsDisabled frozen(Report);
    // The Online index is looked up once, outside the row loop.
    const int online = Query_Debug.FieldByName(DebugField::Online).Index();
    for (int row = 0; row < Query_Debug.RecordCount(); ++row) {
        Report.Insert();
        for (const char *name : {"Address", "RoomNo", "Name", "FDDip"})
            Report.FieldByName(QLatin1String(name)).SetAsString(RowText(row, name));
        // The report prints the state as its text; its pictures stay empty.
        Report.FieldByName(DebugField::Online).SetAsString(MonitorStateText(Query_Debug.ViewValue(row, online).toInt()));
        // Voltages are copied as raw values, so an empty voltage stays empty in the report.
        if (Voltages) {
            for (const char *name : {"WorkVoltage", "StandbyVoltage"})
                Report.FieldByName(QLatin1String(name))
                    .SetValue(Query_Debug.ViewValue(row, Query_Debug.FieldByName(QLatin1String(name)).Index()));
        }
        Report.Post();
    }
}

void TDebugPage::FillOnlineReport()
{
    FillReport(RepData_Online, false);
}

void TDebugPage::FillDiagnoseReport()
{
    FillReport(RepData_Diagnose, true);
}

TDebugReport TDebugPage::Btn_PrintDebugClick()
{
    // The report kind follows FVoltageShown, i.e. whichever scan filled the table.
    if (Query_Debug.IsEmpty())
        return TDebugReport::None;
    if (FVoltageShown) {
        FillDiagnoseReport();
        return TDebugReport::Diagnose;
    }
    FillOnlineReport();
    return TDebugReport::Online;
}

QList<QStringList> TDebugPage::OnlineExportLines() const
{
    // Headers are the current display labels, so the export follows the language chosen by
    // ApplyLanguage.
    auto label = [this](const char *Field) { return Query_Debug.FieldByName(QLatin1String(Field)).DisplayLabel(); };
    QList<QStringList> lines;
    lines << QStringList {label("Address"), label("RoomNo"), label("Name"), label("Online")};
    const int online = Query_Debug.FieldByName(DebugField::Online).Index();
    for (int row = 0; row < Query_Debug.RecordCount(); ++row)
        lines << QStringList {RowText(row, "Address"), RowText(row, "RoomNo"), RowText(row, "Name"),
                              MonitorStateText(Query_Debug.ViewValue(row, online).toInt())};
    return lines;
}

QList<QStringList> TDebugPage::DiagnoseExportLines() const
{
    auto label = [this](const char *Field) { return Query_Debug.FieldByName(QLatin1String(Field)).DisplayLabel(); };
    // An empty voltage becomes an empty field; any other goes through MonitorVoltageText with the
    // user's locale.
    auto volts = [this](int Row, const char *Field) {
        const QVariant &value = Query_Debug.ViewValue(Row, Query_Debug.FieldByName(QLatin1String(Field)).Index());
        return value.isNull() ? QString() : MonitorVoltageText(value.toDouble());
    };
    QList<QStringList> lines;
    lines << QStringList {label("Address"), label("RoomNo"), label("Name"), label("WorkVoltage"),
                          label("StandbyVoltage"), label("Online")};
    const int online = Query_Debug.FieldByName(DebugField::Online).Index();
    for (int row = 0; row < Query_Debug.RecordCount(); ++row)
        lines << QStringList {RowText(row, "Address"), RowText(row, "RoomNo"), RowText(row, "Name"),
                              volts(row, "WorkVoltage"), volts(row, "StandbyVoltage"),
                              MonitorStateText(Query_Debug.ViewValue(row, online).toInt())};
    return lines;
}

void TDebugPage::ExportOnline()
{
    const std::optional<QString> fileName =
        FContext.Prompts.ChooseSaveFile(ExportFileDialog(Txt::Title_ExportOnlineCheck));
    // A cancelled dialog writes nothing.
    if (fileName)
        WriteExportFile(*fileName, OnlineExportLines());
}

void TDebugPage::ExportDiagnose()
{
    const std::optional<QString> fileName =
        FContext.Prompts.ChooseSaveFile(ExportFileDialog(Txt::Title_ExportDiagnose));
    if (fileName)
        WriteExportFile(*fileName, DiagnoseExportLines());
}

void TDebugPage::Btn_ExportDebugClick()
{
    if (Query_Debug.IsEmpty())
        return;
    if (FVoltageShown)
        ExportDiagnose();
    else
        ExportOnline();
}

bool TDebugPage::ExportDebugTo(const QString &FileName)
{
    if (Query_Debug.IsEmpty())
        return false;
    // This makes the same layout choice as Btn_ExportDebugClick, but skips the file dialog.
    WriteExportFile(FileName, FVoltageShown ? DiagnoseExportLines() : OnlineExportLines());
    return true;
}
