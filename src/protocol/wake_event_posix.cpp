/*
 * Backs TWakeEvent with a nonblocking eventfd: Signal adds one to its count, Drain reads the count
 * back to zero, and Wait polls it for readability.
 */
#include "protocol/wake_event.h"

#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

TWakeEvent::TWakeEvent()
    : FNative(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

TWakeEvent::~TWakeEvent()
{
    if (FNative >= 0)
        ::close(int(FNative));
}

void TWakeEvent::Signal()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(int(FNative), &one, sizeof one);
}

void TWakeEvent::Drain()
{
    std::uint64_t value = 0;
    // On an empty counter this read fails at once instead of blocking.
    [[maybe_unused]] const ssize_t n = ::read(int(FNative), &value, sizeof value);
}

bool TWakeEvent::Wait(int TimeoutMs)
{
    pollfd fd {int(FNative), POLLIN, 0};
    return ::poll(&fd, 1, TimeoutMs) > 0;
}
