/*
 * Runs the check command: -o, the check kind and the address range are all checked as usage errors
 * first. Within a session it connects, sets the debug page's range, prints each new result row to
 * standard output as it arrives, and runs the online or diagnose check. With -o the collected rows
 * are then exported, as a PDF report when the file name ends in ".pdf" and as a text file
 * otherwise.
 */
#include "cli/cli.h"
#include "cli/session.h"
#include "common/save_file.h"
#include "l10n/language_str.h"
#include "reports/report.h"
#include "workspace/card_ops.h"
#include "workspace/debug_page.h"

namespace Cli {

namespace {

// "01 Online", or for a diagnose "01 Online 15.99 18.65" (working, then
// standby voltage; "-" where the monitor reported none).
QString RowLine(const TMySimpleADODataset &Table, int Row, bool Voltages)
{
    // Each call looks the field up by name and reads that row's displayed value.
    auto value = [&](const char *Field) -> const QVariant & {
        return Table.ViewValue(Row, Table.FieldByName(QLatin1String(Field)).Index());
    };
    QString line = value("Address").toString() + QLatin1Char(' ') + MonitorStateText(value("Online").toInt());
    if (Voltages) {
        for (const char *field : {"WorkVoltage", "StandbyVoltage"}) {
            const QVariant &volts = value(field);
            // Up to 15 significant digits, with 'g' dropping trailing zeros; a null value prints
            // as "-".
            line += QLatin1Char(' ') + (volts.isNull() ? QStringLiteral("-") : QString::number(volts.toDouble(), 'g', 15));
        }
    }
    return line;
}

} // namespace

int RunCheck(const TContext &Context, const QStringList &Args)
{
    const QString command = QStringLiteral("check");
    TCommandArgs args;
    QString error;
    if (!ParseCommandArgs(Args, {{QStringLiteral("-o"), true}}, args, error))
        return UsageError(command, error);
    if (args.Positional.size() != 2)
        return UsageError(command, QStringLiteral("online or diagnose and an address range are needed"));
    const QString kind = args.Positional.at(0);
    const bool diagnose = kind == QLatin1String("diagnose");
    if (!diagnose && kind != QLatin1String("online"))
        return UsageError(command, QStringLiteral("unknown check '%1': online or diagnose").arg(kind));
    int from = 0;
    int to = 0;
    if (!ParseAddressRange(args.Positional.at(1), from, to))
        return UsageError(command, QStringLiteral("the range must be FROM-TO with addresses 1 to 32, not '%1'")
                                       .arg(args.Positional.at(1)));
    const bool exportFile = args.Has(QStringLiteral("-o"));
    const QString fileName = args.Value(QStringLiteral("-o"));
    // "-o=" gives an empty file name, which is refused as a usage error.
    if (exportFile && fileName.isEmpty())
        return UsageError(command, QStringLiteral("-o needs a file name"));

    const bool pdf = exportFile && IsPdfFile(fileName);

    TCliSession session(Context);
    return session.Run([&] {
        if (exportFile)
            CheckSaveTarget(fileName);
        session.Connect();
        // The report names the door station.
        if (pdf)
            session.Workspace().InfoPage().ReadDeviceIdentity();
        TDebugPage &page = session.Workspace().DebugPage();
        page.Edit_StartAddr = from;
        page.Edit_EndAddr = to;
        int shown = 0;
        // Only rows past shown are printed, so each row appears once however often the callback
        // fires.
        session.View().OnDebugRow = [&] {
            for (; shown < page.Query_Debug.RecordCount(); ++shown)
                PrintLine(stdout, RowLine(page.Query_Debug, shown, diagnose));
        };
        session.Prompts().SetStatusText(diagnose ? Txt::Btn_Diagnose : Txt::Btn_OnlineCheck);
        session.Workspace().Cards().CheckDeviceLinked();
        if (diagnose)
            page.Btn_DiagnoseClick();
        else
            page.Btn_OnlineCheckClick();
        // Without -o the rows already printed are the whole result.
        if (!exportFile)
            return;
        bool written = false;
        if (pdf) {
            const std::optional<TReport> report =
                DebugPageReport(page, ReportHeaderOf(session.Workspace(), page.RunTime()));
            written = report && SaveReportPdf(*report, fileName);
        } else {
            written = page.ExportDebugTo(fileName);
        }
        // When no report is built or either export returns false, the detail line goes out, even
        // with --quiet.
        if (!written)
            session.Prompts().ShowDetail(QStringLiteral("No address was asked: nothing was exported."));
    });
}

} // namespace Cli
