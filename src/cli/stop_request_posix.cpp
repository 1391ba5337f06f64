/*
 * Routes SIGINT and SIGTERM to one stored handler and gives that handler a pipe for waking a
 * waiting thread. InstallStopHandler creates the pipe once, stores the handler and sets the signal
 * actions. NotifyStop writes one byte, and WaitForStop polls the read end for it.
 */
#include "cli/stop_request.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace Cli {

namespace {

TStopHandler GHandler = nullptr;
// Written by NotifyStop; WaitForStop sleeps on the other end.
int GStopPipe[2] = {-1, -1};

void OnSignal(int)
{
    // The handler may make system calls that change errno, so errno is put back for the
    // interrupted code.
    const int saved = errno;
    if (GHandler)
        GHandler();
    errno = saved;
}

} // namespace

void InstallStopHandler(TStopHandler Handler)
{
    // The pipe is made only once. It is non-blocking, so a write to a full pipe fails instead of
    // blocking in a signal handler.
    if (GStopPipe[0] < 0 && ::pipe2(GStopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        GStopPipe[0] = GStopPipe[1] = -1;
    GHandler = Handler;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void StartWithoutStops(const std::function<void()> &Start)
{
    sigset_t stop;
    sigset_t old;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &stop, &old);
    Start();
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void WriteStopText(const char *Text, std::size_t Len)
{
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, Text, Len);
}

void NotifyStop()
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(GStopPipe[1], &c, 1);
}

bool WaitForStop(int TimeoutMs)
{
    pollfd fd {GStopPipe[0], POLLIN, 0};
    return ::poll(&fd, 1, TimeoutMs) > 0;
}

} // namespace Cli
