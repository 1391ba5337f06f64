#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "cli/cli.h"
#include "cli/link_monitor.h"
#include "workspace/link_session.h"

namespace {

// Written by the signal handler; the loop sleeps on the other end.
int StopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(StopPipe[1], &c, 1);
    errno = saved;
}

} // namespace

namespace Cli {

// The main window's monitor timer, as text: one line per change.
int RunMonitor(const TContext &Context, const QStringList &)
{
    if (::pipe2(StopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("vzr40ctl: pipe");
        return ExitFailure;
    }
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    TLinkSession link;
    link.Start(Context.Port, Context.Baud);

    int rc = ExitOk;
    TLinkSnapshot shown;
    for (;;) {
        const TLinkSnapshot now = MakeLinkSnapshot(link.Status());
        for (const QString &line : LinkChangeLines(Context.Port, shown, now))
            std::printf("%s\n", line.toLocal8Bit().constData());
        shown = now;
        if (std::fflush(stdout) != 0) {
            rc = ExitFailure;
            break;
        }
        pollfd fd {StopPipe[0], POLLIN, 0};
        if (::poll(&fd, 1, 100) > 0)
            break;
    }
    link.Stop();
    return rc;
}

} // namespace Cli
