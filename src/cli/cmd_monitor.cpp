#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "cli/cli.h"
#include "cli/link_monitor.h"
#include "protocol/comm_thread.h"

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
        pollfd fd {StopPipe[0], POLLIN, 0};
        if (::poll(&fd, 1, 100) > 0)
            break;
    }
    thread.Terminate();
    return rc;
}

} // namespace Cli
