/*
 * Polls the link state every 100 ms and prints one line for each change in port or device state,
 * starting from an empty snapshot. It stops when WaitForStop reports a stop or when stdout can no
 * longer be flushed.
 */
#include <cstdio>

#include "cli/cli.h"
#include "cli/link_monitor.h"
#include "cli/stop_request.h"
#include "workspace/link_session.h"

namespace Cli {

// The main window's monitor timer, as text: one line per change.
int RunMonitor(const TContext &Context, const QStringList &)
{
    InstallStopHandler(NotifyStop);

    TLinkSession link;
    link.Start(Context.Port, Context.Baud);

    int rc = ExitOk;
    TLinkSnapshot shown;
    for (;;) {
        const TLinkSnapshot now = MakeLinkSnapshot(link.Status());
        for (const QString &line : LinkChangeLines(Context.Port.Name(), shown, now))
            std::printf("%s\n", line.toLocal8Bit().constData());
        shown = now;
        // A failed flush means the reader went away: the loop ends with ExitFailure, and the link
        // is still stopped.
        if (std::fflush(stdout) != 0) {
            rc = ExitFailure;
            break;
        }
        if (WaitForStop(100))
            break;
    }
    link.Stop();
    return rc;
}

} // namespace Cli
