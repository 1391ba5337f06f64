/*
 * Records the bus traffic the door station reports while tracing into Query_Trace and exports it.
 * Start sends TDeviceCmd_90_S and turns the link's tracing on. Each timer tick moves the link's
 * records into the FWaiting queue and from there into numbered rows, with a bounded number per
 * call. Stop must succeed before Start is offered again, Clear empties both table and queue, and
 * Filter picks the rows that ShownRows and both exports use.
 */
#include "workspace/trace_page.h"

#include <algorithm>

#include <QLocale>
#include <QScopeGuard>

#include "common/my_simple_dataset.h"
#include "common/prompts.h"
#include "l10n/language_str.h"
#include "protocol/commands_roomtable.h"
#include "protocol/device_cmd.h"
#include "workspace/card_ops.h"
#include "workspace/text_export.h"
#include "workspace/workspace_view.h"
#include "workspace/table_fields.h"

// Field order here is column order: ApplyLanguage assigns captions by position and the export
// header follows it, so a reorder must be matched in both places.
void DeclareTraceTable(TMySimpleADODataset &Query_Trace)
{
    Query_Trace.SetName(QStringLiteral("Query_Trace"));
    Query_Trace.AddField(TraceField::No, ftInteger, 0, QStringLiteral("No."));
    Query_Trace.AddField(TraceField::TraceTime, ftTime, 0, QStringLiteral("Time"));
    Query_Trace.AddField(TraceField::TransSucc, ftString, 20, QStringLiteral("Transfer Statu"));
    Query_Trace.AddField(TraceField::SrcAddr, ftString, 4, QStringLiteral("Source Address"));
    Query_Trace.AddField(TraceField::DestAddr, ftString, 4, QStringLiteral("Destination Address"));
    Query_Trace.AddField(TraceField::TransCode, ftString, 4, QStringLiteral("Command Code"));
    Query_Trace.AddField(TraceField::TransData, ftString, 400, QStringLiteral("Command Data"));
}

// Parses as hexadecimal and also demands exactly two characters: "1F" gives CommandName(31), while
// "F" parses but is rejected, as is any text that is not hexadecimal.
QString TransCodeName(const QString &TransCode)
{
    bool ok = false;
    const uint code = TransCode.toUInt(&ok, 16);
    if (!ok || TransCode.size() != 2)
        return QString();
    return CommandName(std::uint8_t(code));
}

bool TTraceFilter::Matches(const TMySimpleADODataset &Query_Trace, int Row) const
{
    if (FText.isEmpty())
        return true;
    // Compares each field's display text, not its raw value, so "a1" matches a destination shown
    // as "A1"; the first hit ends the search.
    for (const char *name : {"SrcAddr", "DestAddr", "TransCode"}) {
        const TField &field = Query_Trace.FieldByName(QLatin1String(name));
        if (field.TextOf(Query_Trace.ViewValue(Row, field.Index())).contains(FText, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

TTracePage::TTracePage(TWorkspaceContext &Context) : FContext(Context)
{
    // Fields must be declared before ApplyLanguage walks them, and both steps must come before
    // CreateDataSet builds the table.
    DeclareTraceTable(Query_Trace);
    ApplyLanguage();
    Query_Trace.CreateDataSet();
}

void TTracePage::ApplyLanguage()
{
    const QString *labels[] = {&Txt::Field_Query_TraceNo,        &Txt::Field_Query_TraceTraceTime,
                               &Txt::Field_Query_TraceTransSucc, &Txt::Field_Query_TraceSrcAddr,
                               &Txt::Field_Query_TraceDestAddr,  &Txt::Field_Query_TraceTransCode,
                               &Txt::Field_Query_TraceTransData};
    for (int i = 0; i < Query_Trace.FieldCount(); ++i)
        Query_Trace.Fields(i).SetDisplayLabel(*labels[i]);
}

void TTracePage::Btn_StartTraceClick()
{
    if (!FContext.DeviceLinked())
        return;
    {
        const TDeviceOperation operation(FContext);
        TDeviceCmd_90_S cmd;
        // The door station starts tracing whatever the acknowledgement says.
        ExecuteNoReply(FContext.Link, cmd);
    }
    FContext.Link.ClearTraceRecords();
    FContext.Link.SetTracing(true);
    // A restart over rows kept from an earlier run keeps that run's start time; only an empty
    // table takes the current time.
    if (Query_Trace.IsEmpty())
        FRunTime = QDateTime::currentDateTime();
    FStopTraceEnabled = true;
    View().SetTraceRunning(true);
}

void TTracePage::Btn_StopTraceClick()
{
    FContext.Link.SetTracing(false);
    View().SetTraceTimer(false);
    bool stopped = false;
    {
        const TDeviceOperation operation(FContext);
        TDeviceCmd_92_S cmd;
        cmd.SetTimeOutLen(StopTimeOut);
        stopped = ExecuteNoReply(FContext.Link, cmd);
    }
    // On failure Stop Trace stays enabled so the stop can be tried again, and the link's records
    // are kept.
    if (!stopped) {
        FContext.Prompts.ShowInfo(Txt::APP_StopTraceAgain);
        return;
    }
    // Only records still on the link are dropped; any already queued in FWaiting stay until a
    // later tick or a Clear.
    FContext.Link.ClearTraceRecords();
    FStopTraceEnabled = false;
    View().SetTraceRunning(false);
}

void TTracePage::Btn_ClearTraceClick()
{
    // The queue is emptied first so records taken before the clear do not come back as rows on the
    // next tick.
    FWaiting.clear();
    if (Query_Trace.Active())
        Query_Trace.Close();
    Query_Trace.CreateDataSet();
    // While tracing, the cleared table counts as a new run starting now; when stopped, RunTime
    // becomes invalid.
    FRunTime = FStopTraceEnabled ? QDateTime::currentDateTime() : QDateTime();
}

bool TTracePage::TraceTimerTimer()
{
    // A call arriving while a tick runs only reports whether records wait and leaves the dataset
    // alone; the guard clears the flag on every exit, exceptions included.
    if (FInTick)
        return !FWaiting.empty();
    FInTick = true;
    const auto tickEnd = qScopeGuard([this] { FInTick = false; });

    for (auto &record : FContext.Link.TakeTraceRecords())
        FWaiting.push_back(std::move(record));
    if (FWaiting.empty())
        return false;
    // With MaxRowsPerTick 50 and 120 records waiting, three calls move 50, 50 and then 20 rows,
    // returning true, true and false.
    const size_t count = MaxRowsPerTick > 0 ? std::min(FWaiting.size(), size_t(MaxRowsPerTick)) : FWaiting.size();
    const TControlsDisabled frozen(Query_Trace);
    TField &no = Query_Trace.FieldByName(TraceField::No);
    TField &traceTime = Query_Trace.FieldByName(TraceField::TraceTime);
    TField &transSucc = Query_Trace.FieldByName(TraceField::TransSucc);
    TField &srcAddr = Query_Trace.FieldByName(TraceField::SrcAddr);
    TField &destAddr = Query_Trace.FieldByName(TraceField::DestAddr);
    TField &transCode = Query_Trace.FieldByName(TraceField::TransCode);
    TField &transData = Query_Trace.FieldByName(TraceField::TransData);
    for (size_t i = 0; i < count; ++i) {
        const std::unique_ptr<TDeviceCmd_91_R> record = std::move(FWaiting.front());
        FWaiting.pop_front();
        // Numbers follow the table's row count, so they restart at 1 after a clear and take no
        // account of the filter.
        const int number = Query_Trace.RecordCount() + 1;
        Query_Trace.Insert();
        no.SetAsInteger(number);
        traceTime.SetAsTime(record->CmdTime());
        // Only the character '0' counts as success; any other value shows APP_Test.
        transSucc.SetAsString(record->TransSucc() == '0' ? Txt::APP_Succ : Txt::APP_Test);
        srcAddr.SetAsString(record->SrcAddr());
        destAddr.SetAsString(record->DestAddr());
        transCode.SetAsString(record->TransCode());
        transData.SetAsString(record->TransData());
        Query_Trace.Post();
    }
    return !FWaiting.empty();
}

QList<int> TTracePage::ShownRows() const
{
    QList<int> rows;
    const int count = Query_Trace.RecordCount();
    // With no filter text every row passes, so the full count is reserved; with a filter, the
    // number of rows that pass is not known in advance.
    rows.reserve(Filter.Text().isEmpty() ? count : 0);
    for (int row = 0; row < count; ++row)
        if (Filter.Matches(Query_Trace, row))
            rows << row;
    return rows;
}

QList<QStringList> TTracePage::TraceExportLines() const
{
    QList<QStringList> lines;
    QStringList header;
    for (int i = 0; i < Query_Trace.FieldCount(); ++i)
        header << Query_Trace.Fields(i).DisplayLabel();
    lines << header;
    // The time column gets its own formatting: a null time becomes an empty field, and any other
    // time uses the system locale's long format as adapted by ExportTimeFormat.
    const int timeField = Query_Trace.FieldByName(TraceField::TraceTime).Index();
    // ExportTimeText's format, worked out once for all rows.
    const QLocale locale;
    const QString timeFormat = ExportTimeFormat(locale.timeFormat(QLocale::LongFormat));
    const QList<int> rows = ShownRows();
    lines.reserve(rows.size() + 1);
    for (const int row : rows) {
        QStringList fields;
        fields.reserve(Query_Trace.FieldCount());
        for (int i = 0; i < Query_Trace.FieldCount(); ++i) {
            const QVariant &value = Query_Trace.ViewValue(row, i);
            if (i == timeField)
                fields << (value.isNull() ? QString() : locale.toString(value.toTime(), timeFormat));
            else
                fields << Query_Trace.Fields(i).TextOf(value);
        }
        lines << fields;
    }
    return lines;
}

// Cancelling the dialog writes nothing; a failed write leaves as the EFileError that
// WriteExportFile raises.
void TTracePage::ExportTrace()
{
    const std::optional<QString> fileName = FContext.Prompts.ChooseSaveFile(ExportFileDialog(Txt::Title_ExportTrace));
    if (fileName)
        WriteExportFile(*fileName, TraceExportLines());
}

void TTracePage::Btn_ExportTraceClick()
{
    if (ShownRows().isEmpty())
        return;
    ExportTrace();
}

bool TTracePage::ExportTraceTo(const QString &FileName)
{
    if (ShownRows().isEmpty())
        return false;
    WriteExportFile(FileName, TraceExportLines());
    return true;
}
