/*
 * Parses --seconds and -o, connects, starts the device trace, and then pulls new records into
 * Query_Trace every 100 ms, printing each row unless a file is being exported. Capture ends on
 * Ctrl-C, when the time runs out, or when the port closes. The stop is then sent up to three
 * times, and the table is saved as a PDF report or through the page's export. A trace still
 * running after that aborts the command.
 */
#include <chrono>
#include <thread>

#include "cli/cli.h"
#include "cli/session.h"
#include "common/save_file.h"
#include "common/tick.h"
#include "l10n/language_str.h"
#include "reports/report.h"
#include "workspace/card_ops.h"
#include "workspace/trace_page.h"

namespace Cli {

namespace {

// This also rounds the run up: with --seconds 0.25 the checks fall at 0, 100, 200 and 300 ms, so
// about 300 ms are captured.
constexpr int TraceTickMs = 100;
// A stop the door station did not take is sent again; it would otherwise go
// on forwarding every transfer on the bus.
constexpr int StopTries = 3;

// "1 12:34:56 Success 01 02 A1 3031": number, time, status, source,
// destination, code, data.
QString TraceLine(const TMySimpleADODataset &Table, int Row)
{
    // Time columns are formatted as hh:mm:ss and every other column by its field's TextOf;
    // trimmed() drops the spaces that empty fields at either end leave.
    QStringList fields;
    for (int i = 0; i < Table.FieldCount(); ++i) {
        const QVariant &value = Table.ViewValue(Row, i);
        if (Table.Fields(i).DataType() == ftTime)
            fields << value.toTime().toString(QStringLiteral("hh:mm:ss"));
        else
            fields << Table.Fields(i).TextOf(value);
    }
    return fields.join(QLatin1Char(' ')).trimmed();
}

} // namespace

int RunTrace(const TContext &Context, const QStringList &Args)
{
    const QString command = QStringLiteral("trace");
    TCommandArgs args;
    QString error;
    if (!ParseCommandArgs(Args, {{QStringLiteral("--seconds"), true}, {QStringLiteral("-o"), true}}, args, error))
        return UsageError(command, error);
    if (!args.Positional.isEmpty())
        return UsageError(command, QStringLiteral("unexpected argument '%1'").arg(args.Positional.first()));
    double seconds = 0;
    if (args.Has(QStringLiteral("--seconds"))) {
        bool ok = false;
        seconds = args.Value(QStringLiteral("--seconds")).toDouble(&ok);
        // !(seconds > 0) also rejects NaN. The one-week cap (604800 s) keeps seconds * 1000 =
        // 604,800,000 within the uint32 limit below.
        if (!ok || !(seconds > 0) || seconds > 7 * 24 * 3600)
            return UsageError(command, QStringLiteral("--seconds takes a number of seconds above 0, not '%1'")
                                           .arg(args.Value(QStringLiteral("--seconds"))));
    }
    const bool exportFile = args.Has(QStringLiteral("-o"));
    const QString fileName = args.Value(QStringLiteral("-o"));
    if (exportFile && fileName.isEmpty())
        return UsageError(command, QStringLiteral("-o needs a file name"));

    // Any other file name is written by the page's own export.
    const bool pdf = exportFile && IsPdfFile(fileName);

    TCliSession session(Context);
    return session.Run([&] {
        // The target is checked before connecting, so a bad -o ends the command before the trace
        // starts.
        if (exportFile)
            CheckSaveTarget(fileName);
        session.Connect();
        // The report names the door station; while tracing it would be
        // asked between the transfers it forwards.
        if (pdf)
            session.Workspace().InfoPage().ReadDeviceIdentity();
        // Ctrl-C is how a trace without --seconds ends: the stop must still go out.
        session.SetInterruptible(false);
        TTracePage &page = session.Workspace().TracePage();
        page.Btn_StartTraceClick();
        // If stop is not enabled after the start, the device did not accept the start.
        if (!page.StopTraceEnabled())
            session.Prompts().ShowErrorAbort(Txt::APP_DeviceOnlineError);
        if (!Context.Quiet)
            session.Prompts().ShowDetail(seconds > 0 ? QStringLiteral("Tracing for %1 s").arg(seconds)
                                                     : QStringLiteral("Tracing until interrupted (Ctrl-C)"));

        int shown = 0;
        // shown counts the rows already printed, so each row of Query_Trace is printed once, in
        // order. In export mode the rows are only collected.
        auto takeRows = [&] {
            page.TraceTimerTimer();
            if (exportFile)
                return;
            for (; shown < page.Query_Trace.RecordCount(); ++shown)
                PrintLine(stdout, TraceLine(page.Query_Trace, shown));
        };
        const std::uint32_t start = GetTickCount32();
        const std::uint32_t limit = std::uint32_t(seconds * 1000);
        bool portLost = false;
        // seconds <= 0 means --seconds was not given: only Ctrl-C or a lost port ends the loop.
        while (!TCliSession::Interrupted() && (seconds <= 0 || TickDiff(start) < limit)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(TraceTickMs));
            takeRows();
            if (!session.LinkSession().Status().PortOpen) {
                portLost = true;
                break;
            }
        }
        // A last pull collects records that came after the final pull in the loop, before the stop
        // is sent.
        takeRows();

        // The clicks stop early once StopTraceEnabled turns false.
        for (int i = 0; i < StopTries && page.StopTraceEnabled(); ++i)
            page.Btn_StopTraceClick();
        if (exportFile) {
            const TReportHeader header = ReportHeaderOf(session.Workspace(), page.RunTime());
            const bool written = pdf ? SaveReportPdf(TraceReport(page.Query_Trace, header), fileName)
                                     : page.ExportTraceTo(fileName);
            // An export that wrote nothing is reported, but the command still succeeds.
            if (!written)
                session.Prompts().ShowDetail(QStringLiteral("No transfer was recorded: nothing was exported."));
        }
        // After StopTries clicks the device is still tracing; a lost port is reported first as the
        // likely cause.
        if (page.StopTraceEnabled()) {
            if (portLost)
                session.Prompts().ShowDetail(QStringLiteral("The port closed while tracing."));
            session.Prompts().ShowErrorAbort(Txt::APP_StopTraceAgain);
        }
        if (!Context.Quiet)
            session.Prompts().ShowDetail(QStringLiteral("%1 transfers recorded").arg(page.Query_Trace.RecordCount()));
    });
}

} // namespace Cli
