/*
 * Connects to the door station, reads its identity and then its access summary, and prints the
 * page's texts as "key: value" lines. The master card lines are added only when the device reports
 * access control. Errors and interruptions become the exit code through TCliSession::Run.
 */
#include "cli/cli.h"
#include "cli/session.h"
#include "workspace/card_ops.h"

namespace Cli {

// The Information page as "key: value" lines: identity (0x31) and the card
// summary (0xC0).
int RunProbe(const TContext &Context, const QStringList &)
{
    TCliSession session(Context);
    return session.Run([&session] {
        session.Connect();
        TDeviceWorkspace &workspace = session.Workspace();
        workspace.InfoPage().ReadDeviceIdentity();
        {
            // The operation object lives only for the summary read. The identity read above runs
            // outside it, and the texts are collected after it ends.
            const TDeviceOperation operation(workspace.Context());
            workspace.InfoPage().ReadAccessSummary();
        }
        const TDeviceInfoTexts t = workspace.InfoPage().DeviceInfoTexts();
        const TDevice_VZR40 &device = workspace.Device();
        QStringList lines {
            QStringLiteral("model: ") + t.Model,
            QStringLiteral("hardware-version: ") + t.HDVersion,
            QStringLiteral("software-version: ") + t.SoftVersion,
            QStringLiteral("serial: ") + t.Serial,
            // The page right-aligns voltages in five places; scripts want none.
            QStringLiteral("work-voltage: ") + t.WorkVoltage.trimmed(),
            QStringLiteral("standby-voltage: ") + t.StandbyVoltage.trimmed(),
            QStringLiteral("access-control: ") + t.AccessControl,
            QStringLiteral("card-count: ") + t.AccessCardNumber,
        };
        // Without access control both master card lines are left out, so scripts must not expect
        // them.
        if (device.HaveAccess()) {
            lines << QStringLiteral("master-card-add: ") + device.MCard_Add()
                  << QStringLiteral("master-card-delete: ") + device.MCard_Del();
        }
        for (const QString &line : lines)
            PrintLine(stdout, line);
    });
}

} // namespace Cli
