/*
 * Builds the three reports over dataset tables and gives their cells as printed text. Each report
 * function maps column heads to field indices found by name, with -1 for a column left empty.
 * TReport reads the table only when asked, through an optional list of view rows that replaces the
 * table's own rows and order. The page functions decide whether there is a report at all: the
 * trace page only when rows are shown, the debug page only when its print handler names a run.
 */
#include "reports/report.h"

#include <QLocale>

#include "common/my_simple_dataset.h"
#include "l10n/language_str.h"
#include "workspace/debug_page.h"
#include "workspace/text_export.h"
#include "workspace/trace_page.h"
#include "workspace/workspace.h"

// Filter starts empty here; only the trace page's report fills it.
TReportHeader ReportHeaderOf(const TDeviceWorkspace &Workspace, const QDateTime &RunTime)
{
    const TDeviceInfoTexts texts = Workspace.InfoPage().DeviceInfoTexts();
    return {texts.Model, texts.Serial, RunTime, QString()};
}

// The time format is fixed once, from the locale's long format passed through ExportTimeFormat, so
// every time cell of one report uses the same format.
TReport::TReport(const QString &Title, const TReportHeader &Header, const TMySimpleADODataset &Table,
                 const QList<TReportColumn> &Columns)
    : FTitle(Title), FHeader(Header), FTable(&Table), FColumns(Columns),
      FTimeFormat(ExportTimeFormat(QLocale().timeFormat(QLocale::LongFormat)))
{
}

int TReport::RowCount() const
{
    // Once a row list is set, its length is the count, not the table's record count.
    return FRows ? int(FRows->size()) : FTable->RecordCount();
}

QString TReport::Cell(int Row, int Column) const
{
    // Row indexes the row list when one is set, else the table's view rows directly; a Field of -1
    // gives an empty cell.
    const int index = FColumns.at(Column).Field;
    if (index < 0)
        return QString();
    const QVariant &value = FTable->ViewValue(FRows ? FRows->at(Row) : Row, index);
    // A null value prints empty before any type-specific formatting is tried.
    if (value.isNull())
        return QString();
    // Every float field prints through the voltage formatting, and times use the report's fixed
    // format; other types use the field's own text.
    switch (FTable->Fields(index).DataType()) {
    case ftFloat: return MonitorVoltageText(value.toDouble());
    case ftTime: return QLocale().toString(value.toTime(), FTimeFormat);
    default: return FTable->Fields(index).TextOf(value);
    }
}

bool TReport::Numeric(int Column) const
{
    const int index = FColumns.at(Column).Field;
    if (index < 0)
        return false;
    // Only integer and float fields count as numeric; a column bound to no field never does.
    const TFieldType type = FTable->Fields(index).DataType();
    return type == ftInteger || type == ftFloat;
}

namespace {

int FieldIndex(const TMySimpleADODataset &Table, const char *Name)
{
    return Table.FieldByName(QLatin1String(Name)).Index();
}

} // namespace

// The state is printed as its text; the pictures the tables keep room for
// are not drawn, so the Dip columns stay empty.
TReport OnlineReport(const TMySimpleADODataset &RepData_Online, const TReportHeader &Header)
{
    const TMySimpleADODataset &t = RepData_Online;
    return TReport(Txt::Label_OnlineReport_Title, Header, t,
                   {{Txt::Label_OnlineReport_UserCode, FieldIndex(t, "Address")},
                    {Txt::Label_OnlineReport_RoomNo, FieldIndex(t, "RoomNo")},
                    {Txt::Label_OnlineReport_Name, FieldIndex(t, "Name"), true},
                    {Txt::Label_OnlineReport_MonitorDip, -1},
                    // The report has no text of its own for this head; the
                    // grid's caption of the same column serves.
                    {Txt::Field_Query_DebugOnline, FieldIndex(t, "Online")}});
}

TReport DiagnoseReport(const TMySimpleADODataset &RepData_Diagnose, const TReportHeader &Header)
{
    const TMySimpleADODataset &t = RepData_Diagnose;
    return TReport(Txt::Label_DiagnoseReport_Title, Header, t,
                   {{Txt::Label_DiagnoseReport_UserCode, FieldIndex(t, "Address")},
                    {Txt::Label_DiagnoseReport_RoomNo, FieldIndex(t, "RoomNo")},
                    {Txt::Label_DiagnoseReport_Name, FieldIndex(t, "Name"), true},
                    {Txt::Label_DiagnoseReport_Online, FieldIndex(t, "Online")},
                    {Txt::Label_DiagnoseReport_WorkVoltage, FieldIndex(t, "WorkVoltage")},
                    {Txt::Label_DiagnoseReport_StandByVoltage, FieldIndex(t, "StandbyVoltage")},
                    {Txt::Label_DiagnoseReport_Dip, -1}});
}

// Seven columns, all bound to fields, with the command data as the wide column that wraps.
TReport TraceReport(const TMySimpleADODataset &Query_Trace, const TReportHeader &Header)
{
    const TMySimpleADODataset &t = Query_Trace;
    return TReport(Txt::Label_TraceReport_Title, Header, t,
                   {{Txt::Label_TraceReport_Number, FieldIndex(t, "No")},
                    {Txt::Label_TraceReport_Time, FieldIndex(t, "TraceTime")},
                    {Txt::Label_TraceReport_Statu, FieldIndex(t, "TransSucc")},
                    {Txt::Label_TraceReport_SourceAddr, FieldIndex(t, "SrcAddr")},
                    {Txt::Label_TraceReport_DestAddr, FieldIndex(t, "DestAddr")},
                    {Txt::Label_TraceReport_Code, FieldIndex(t, "TransCode")},
                    {Txt::Label_TraceReport_CmdData, FieldIndex(t, "TransData"), true}});
}

std::optional<TReport> TracePageReport(const TTracePage &Page, const TReportHeader &Header)
{
    const QList<int> rows = Page.ShownRows();
    if (rows.isEmpty())
        return std::nullopt;
    // With an empty filter no row list is set, so the report prints every table row in the table's
    // order; with a filter, only the shown rows, in the order shown.
    TReportHeader header = Header;
    header.Filter = Page.Filter.Text();
    TReport report = TraceReport(Page.Query_Trace, header);
    if (!header.Filter.isEmpty())
        report.SetRows(rows);
    return report;
}

std::optional<TReport> DebugPageReport(TDebugPage &Page, const TReportHeader &Header)
{
    // The page's print handler fills the table and names the run; None gives no report.
    switch (Page.Btn_PrintDebugClick()) {
    case TDebugReport::Online: return OnlineReport(Page.RepData_Online, Header);
    case TDebugReport::Diagnose: return DiagnoseReport(Page.RepData_Diagnose, Header);
    case TDebugReport::None: break;
    }
    return std::nullopt;
}
