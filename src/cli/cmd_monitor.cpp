#include <cstdio>

#include "cli/cli.h"
#include "cli/link_monitor.h"
#include "cli/stop_request.h"
#include "protocol/comm_thread.h"

namespace Cli {

// The main window's monitor timer, as text: one line per change.
int RunMonitor(const TContext &Context, const QStringList &)
{
    InstallStopHandler(NotifyStop);

    TRS485CommThread thread;
    thread.SetComPort(Context.Port);
    thread.SetBaud(Context.Baud);
    thread.Start();

    int rc = ExitOk;
    TLinkSnapshot shown;
    for (;;) {
        const TLinkSnapshot now = TakeLinkSnapshot(thread);
        for (const QString &line : LinkChangeLines(Context.Port, shown, now))
            std::printf("%s\n", line.toLocal8Bit().constData());
        shown = now;
        if (std::fflush(stdout) != 0) {
            rc = ExitFailure;
            break;
        }
        if (WaitForStop(100))
            break;
    }
    thread.Terminate();
    return rc;
}

} // namespace Cli
