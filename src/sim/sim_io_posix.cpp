/*
 * Carries the simulator's timing, polling, byte transfer, wake-up, pseudo-terminal, port-link and
 * TCP listening onto POSIX calls. Every descriptor it hands out is close-on-exec, and the master,
 * the listener, accepted sockets and the wake-up descriptor are non-blocking. As a result, SimRead
 * and SimWrite return 0 for "nothing now" and -1 for a closed or failed descriptor, and callers
 * wait in SimPoll beside the TSimWake descriptor. Errors are reported as text through an optional
 * QString pointer.
 */
#include "sim/sim_io.h"

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

QString SysError(const QString &What)
{
    // Reads errno at the moment it runs, so a caller must build the message before any close or
    // other call that could overwrite errno; the fail lambda in SimOpenPty keeps that order.
    return QStringLiteral("%1: %2").arg(What, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

std::int64_t SimMonotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole seconds scaled to nanoseconds plus the fraction: tv_sec 3 and tv_nsec 250 give
    // 3000000250. CLOCK_MONOTONIC does not jump when the wall clock is set.
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void SimSleepUntilNs(std::int64_t Deadline)
{
    // Splits the deadline back into seconds and nanoseconds: 2500000000 becomes {2, 500000000}.
    timespec ts {time_t(Deadline / 1'000'000'000), long(Deadline % 1'000'000'000)};
    // TIMER_ABSTIME makes the deadline absolute, so restarting after a signal (EINTR) sleeps only
    // the time still left and does not drift; any other result ends the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

int SimPoll(TSimPollEntry *Entries, int Count, int TimeoutMs)
{
    // At most eight entries are copied in and read back out.
    pollfd fds[8] = {};
    for (int i = 0; i < Count && i < 8; ++i)
        fds[i] = {int(Entries[i].Fd), short(Entries[i].Write ? POLLOUT : POLLIN), 0};
    const int n = ::poll(fds, nfds_t(Count), TimeoutMs);
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    for (int i = 0; i < Count && i < 8; ++i) {
        // Ready reports only the event that was asked for; Hangup collects hang-up, error and
        // invalid-descriptor results, which can arrive without the asked event.
        Entries[i].Ready = fds[i].revents & (Entries[i].Write ? POLLOUT : POLLIN);
        Entries[i].Hangup = fds[i].revents & (POLLHUP | POLLERR | POLLNVAL);
    }
    return n;
}

long SimRead(TSimFd Fd, bool Socket, char *Buf, long Size)
{
    for (;;) {
        // Sockets use recv and the pseudo-terminal master uses read, chosen by the Socket flag.
        const ssize_t n = Socket ? ::recv(int(Fd), Buf, size_t(Size), 0) : ::read(int(Fd), Buf, size_t(Size));
        if (n > 0)
            return long(n);
        if (n < 0 && errno == EINTR)
            continue;
        // Would-block maps to 0, meaning "nothing now". On a non-socket, EIO is folded in the same
        // way, so an EIO from the master is not treated as a failure.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || (!Socket && errno == EIO)))
            return 0;
        // Also reached when n is 0, so an orderly close by the peer or end of file reports -1 like
        // an error.
        return -1;
    }
}

long SimWrite(TSimFd Fd, bool Socket, const char *Data, long Size)
{
    for (;;) {
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error, returned as -1, instead
        // of a SIGPIPE that would end the process.
        const ssize_t n = Socket ? ::send(int(Fd), Data, size_t(Size), MSG_NOSIGNAL) : ::write(int(Fd), Data, size_t(Size));
        // A partial count is returned as is, so the caller must send the rest later.
        if (n >= 0)
            return long(n);
        if (errno == EINTR)
            continue;
        // A full buffer gives 0 bytes now, which the caller can wait out with a Write entry in
        // SimPoll.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return -1;
    }
}

void SimClose(TSimFd Fd, bool)
{
    // Negative values are skipped; the Socket flag makes no difference on this system.
    if (Fd >= 0)
        ::close(int(Fd));
}

bool TSimWake::Open(QString *Error)
{
    // Non-blocking so that Drain never waits on a zero counter; the counter starts at 0, so
    // nothing is pending until Signal.
    FFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (FFd < 0 && Error)
        *Error = SysError(QStringLiteral("cannot create an event descriptor"));
    return FFd >= 0;
}

void TSimWake::Close()
{
    if (FFd >= 0)
        ::close(int(FFd));
    // Reset so that a later Signal or Close sees no descriptor.
    FFd = NoSimFd;
}

void TSimWake::Signal()
{
    if (FFd >= 0) {
        const quint64 one = 1;
        // Adds 1 to the eventfd counter, making it readable for SimPoll; several signals before a
        // drain merge into one count.
        [[maybe_unused]] ssize_t n = ::write(int(FFd), &one, sizeof one);
    }
}

void TSimWake::Drain()
{
    quint64 count = 0;
    // One 8-byte read returns the whole counter and resets it to 0, clearing any number of earlier
    // signals at once.
    [[maybe_unused]] ssize_t n = ::read(int(FFd), &count, sizeof count);
}

bool SimOpenPty(TSimFd &Master, TSimFd &SlaveHold, QString &SlavePath, QString *Error)
{
    // Shared error path: it records the message first, while errno is still intact. It then closes
    // whatever was opened and sets both outputs to NoSimFd, so the caller never holds a half-made
    // pair.
    auto fail = [&](const QString &What) {
        if (Error)
            *Error = SysError(What);
        if (Master >= 0)
            ::close(int(Master));
        if (SlaveHold >= 0)
            ::close(int(SlaveHold));
        Master = SlaveHold = NoSimFd;
        return false;
    };
    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
    Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Master < 0)
        return fail(QStringLiteral("cannot open a pseudo-terminal"));
    // grantpt and unlockpt must succeed before the slave side can be opened by name.
    if (grantpt(int(Master)) != 0 || unlockpt(int(Master)) != 0)
        return fail(QStringLiteral("cannot unlock the pseudo-terminal"));
    char name[128] = {};
    if (ptsname_r(int(Master), name, sizeof name) != 0)
        return fail(QStringLiteral("cannot name the pseudo-terminal"));
    SlavePath = QString::fromLocal8Bit(name);
    // The slave is opened here and handed back in SlaveHold; its line settings are the ones made
    // raw below.
    SlaveHold = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (SlaveHold < 0)
        return fail(QStringLiteral("cannot open %1").arg(SlavePath));
    termios tio {};
    if (tcgetattr(int(SlaveHold), &tio) != 0)
        return fail(QStringLiteral("cannot read the line settings of %1").arg(SlavePath));
    // cfmakeraw clears echo, canonical line buffering and character translation, so binary frames
    // cross unchanged.
    cfmakeraw(&tio);
    if (tcsetattr(int(SlaveHold), TCSANOW, &tio) != 0)
        return fail(QStringLiteral("cannot set raw mode on %1").arg(SlavePath));
    // Only the master is made non-blocking; SlaveHold stays in blocking mode.
    if (fcntl(int(Master), F_SETFL, fcntl(int(Master), F_GETFL) | O_NONBLOCK) != 0)
        return fail(QStringLiteral("cannot make the pseudo-terminal non-blocking"));
    return true;
}

bool SimMakeLink(const QString &Link, const QString &Target, QString *Error)
{
    const QFileInfo link(Link);
    const QString dir = link.absolutePath();
    if (!QDir().mkpath(dir)) {
        if (Error)
            *Error = QStringLiteral("cannot create the port folder %1").arg(dir);
        return false;
    }
    // A new name first, then renamed over the link, so the link never is
    // missing or half made.
    const QString temp = QStringLiteral("%1/.%2.%3.tmp").arg(dir, link.fileName()).arg(getpid());
    const QByteArray tempPath = QFile::encodeName(temp);
    ::unlink(tempPath.constData());
    // The unlink just above removes a leftover temporary, which would otherwise make symlink fail.
    // Example: Link /run/door/ttyS9 and process 4242 give /run/door/.ttyS9.4242.tmp, in the same
    // folder so the rename stays within one file system.
    if (::symlink(QFile::encodeName(Target).constData(), tempPath.constData()) != 0) {
        if (Error)
            *Error = SysError(QStringLiteral("cannot create the link %1").arg(temp));
        return false;
    }
    // rename replaces an existing Link in place; on failure the temporary is removed so nothing is
    // left behind.
    if (::rename(tempPath.constData(), QFile::encodeName(Link).constData()) != 0) {
        if (Error)
            *Error = SysError(QStringLiteral("cannot create the link %1").arg(Link));
        ::unlink(tempPath.constData());
        return false;
    }
    return true;
}

void SimRemoveLink(const QString &Link, const QString &Target)
{
    // Only our own link: another simulator may have taken the name since.
    const QByteArray link = QFile::encodeName(Link);
    char target[256] = {};
    // readlink adds no terminating zero and stops at 255 bytes, so the length n builds the text; a
    // longer target cannot match, and the link stays.
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n > 0 && QFile::decodeName(QByteArray(target, n)) == Target)
        ::unlink(link.constData());
}

TSimFd SimListen(const QString &Host, int Port, int &BoundPort, QString *Error)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_PASSIVE with an empty Host gives the wildcard address, and AI_NUMERICSERV takes the port
    // as a number without a service lookup. Port 0 lets the system choose a free port.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *list = nullptr;
    const QByteArray host = Host.toUtf8();
    const int rc = ::getaddrinfo(host.isEmpty() ? nullptr : host.constData(), QByteArray::number(Port).constData(),
                                 &hints, &list);
    if (rc != 0 || !list) {
        if (Error)
            *Error = QStringLiteral("cannot listen on %1:%2: %3").arg(Host).arg(Port).arg(QString::fromLocal8Bit(gai_strerror(rc)));
        return NoSimFd;
    }
    int fd = -1;
    int err = 0;
    // Tries each resolved address in order until one socket binds and listens; err keeps the errno
    // of the last failure for the message.
    for (addrinfo *ai = list; ai && fd < 0; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) {
            err = errno;
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, 4) != 0) {
            err = errno;
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(list);
    if (fd < 0) {
        if (Error)
            *Error = QStringLiteral("cannot listen on %1:%2: %3").arg(Host).arg(Port).arg(QString::fromLocal8Bit(std::strerror(err)));
        return NoSimFd;
    }
    sockaddr_storage addr {};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    BoundPort = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&addr)->sin6_port)
                                           : ntohs(reinterpret_cast<sockaddr_in *>(&addr)->sin_port);
    return fd;
}

TSimFd SimAccept(TSimFd Listener)
{
    // accept4 sets close-on-exec and non-blocking in the same call as the accept.
    const int fd = ::accept4(int(Listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return NoSimFd;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}
