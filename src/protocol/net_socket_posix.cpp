/*
 * Gives TNetSocket a POSIX form: a non-blocking TCP stream to a device server. Its descriptor sits
 * in TPlatform::Fd, which is -1 when closed, and every call checks it first. Connect resolves the
 * host through WaitForLookup, then tries each address against one deadline. It polls a
 * TWakeEvent's descriptor beside the socket so the attempt can be cancelled. WaitInput, Recv and
 * SendAll then serve the open stream.
 */
#include "protocol/net_socket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/tick.h"
#include "protocol/wake_event.h"

namespace {

// Shared with the lookup lambda, so the address list is freed once both have let go; Code starts
// as a failure so a lookup that never ran counts as one.
struct TResolved {
    int Code = EAI_FAIL;
    addrinfo *List = nullptr;
    ~TResolved()
    {
        if (List)
            ::freeaddrinfo(List);
    }
};

QString ErrnoText(int Err)
{
    return QString::fromLocal8Bit(std::strerror(Err));
}

// ECONNREFUSED gives Refused, a time-out or an unreachable host or network gives NoAnswer, and
// anything else gives Other with the system's text.
void ClassifyConnectError(int Err, TNetError &Error, QString &Reason)
{
    switch (Err) {
    case ECONNREFUSED:
        Error = TNetError::Refused;
        Reason = QStringLiteral("connection refused");
        break;
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
        Error = TNetError::NoAnswer;
        Reason = QStringLiteral("host does not answer");
        break;
    default:
        Error = TNetError::Other;
        Reason = ErrnoText(Err);
        break;
    }
}

// Waits for the descriptor or the cancel event; false on time-out or cancel.
bool WaitFor(int Fd, short Events, int TimeoutMs, TWakeEvent *Cancel, bool &Cancelled)
{
    pollfd fds[2] = {{Fd, Events, 0}, {Cancel ? int(Cancel->Native()) : -1, POLLIN, 0}};
    const std::uint32_t start = GetTickCount32();
    for (;;) {
        // Worked out afresh after each EINTR, so signals never stretch the total: with TimeoutMs
        // 3000 and an interruption at 1200, poll waits again for 1800.
        const int spent = int(TickDiff(start));
        if (spent >= TimeoutMs)
            return false;
        const int n = ::poll(fds, Cancel ? 2 : 1, TimeoutMs - spent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // Checked before the socket, so a cancel wins when both are ready.
        if (Cancel && (fds[1].revents & POLLIN)) {
            Cancelled = true;
            return false;
        }
        return true;
    }
}

} // namespace

struct TNetSocket::TPlatform {
    int Fd = -1;
};

TNetSocket::TNetSocket() : FPlatform(std::make_unique<TPlatform>()) {}

TNetSocket::~TNetSocket()
{
    Close();
}

bool TNetSocket::IsOpen() const
{
    return FPlatform->Fd >= 0;
}

void TNetSocket::Close()
{
    if (FPlatform->Fd >= 0)
        ::close(FPlatform->Fd);
    FPlatform->Fd = -1;
}

bool TNetSocket::Connect(const QString &Host, int Port, int TimeoutMs, TWakeEvent *Cancel, TNetError &Error,
                         QString &Reason)
{
    Close();
    Error = TNetError::None;
    Reason.clear();

    auto resolved = std::make_shared<TResolved>();
    const QByteArray host = Host.toUtf8();
    const QByteArray service = QByteArray::number(Port);
    const auto lookup = [resolved, host, service] {
        addrinfo hints {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // AI_NUMERICSERV because the service is the port's digits; AI_ADDRCONFIG skips address
        // families this machine has no address for.
        hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
        resolved->Code = ::getaddrinfo(host.constData(), service.constData(), &hints, &resolved->List);
    };
    // Taken before the lookup, so resolving the name counts against TimeoutMs too.
    const std::uint32_t start = GetTickCount32();
    if (!WaitForLookup(lookup, ResolveLimitMs, Cancel, Error, Reason))
        return false;
    bool cancelled = false;
    if (resolved->Code != 0 || !resolved->List) {
        Error = TNetError::NoSuchHost;
        Reason = QStringLiteral("no such host");
        return false;
    }

    // Each address in turn, within what is left of the time.
    int lastErr = ETIMEDOUT;
    for (addrinfo *ai = resolved->List; ai; ai = ai->ai_next) {
        // SOCK_NONBLOCK makes connect return EINPROGRESS, so the wait below can keep the deadline
        // and honour the cancel.
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) {
            lastErr = errno;
            continue;
        }
        int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            // At zero or below, WaitFor returns false at once and the address counts as timed out.
            const int left = TimeoutMs - int(TickDiff(start));
            if (WaitFor(fd, POLLOUT, left, Cancel, cancelled)) {
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                // SO_ERROR holds the outcome of the pending connect; it is copied into errno for
                // the failure path below.
                r = err == 0 ? 0 : -1;
                errno = err;
            } else {
                errno = ETIMEDOUT;
            }
        }
        if (r == 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // A device server that vanishes without a word (power, cable)
            // is noticed within seconds, not after the system's hours.
            ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
            // First probe after 5 s idle, then one every 2 s, dropping after 3 unanswered: a
            // silent peer is found after about 5 + 3 × 2 = 11 s.
            const int idle = 5, interval = 2, count = 3;
            ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
            ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
            ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
            // Sent data left unacknowledged for 5000 ms also drops the connection.
            const unsigned userTimeout = 5000;
            ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
            FPlatform->Fd = fd;
            return true;
        }
        lastErr = errno;
        ::close(fd);
        // A cancel ends the attempt instead of trying the next address.
        if (cancelled) {
            Error = TNetError::Other;
            Reason = QStringLiteral("cancelled");
            return false;
        }
        if (int(TickDiff(start)) >= TimeoutMs)
            break;
    }
    // Reports the last address's failure, which is socket()'s errno if that is where it failed.
    ClassifyConnectError(lastErr, Error, Reason);
    return false;
}

TNetSocket::TWait TNetSocket::WaitInput(int TimeoutMs, TWakeEvent *Wake)
{
    if (FPlatform->Fd < 0)
        return TWait::Failed;
    pollfd fds[2] = {{FPlatform->Fd, POLLIN, 0}, {Wake ? int(Wake->Native()) : -1, POLLIN, 0}};
    const std::uint32_t start = GetTickCount32();
    for (;;) {
        const int spent = int(TickDiff(start));
        // A negative TimeoutMs waits without limit; an overrun gives 0, which makes poll a single
        // check.
        const int wait = TimeoutMs < 0 ? -1 : std::max(0, TimeoutMs - spent);
        const int n = ::poll(fds, Wake ? 2 : 1, wait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return TWait::Failed;
        if (n == 0)
            return TWait::TimeOut;
        // Hang-up and error count as input, so the caller's Recv meets them and gives the reason.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))
            return TWait::Input;
        return TWait::Wake;
    }
}

int TNetSocket::Recv(char *Buf, int Max, QString &Reason)
{
    if (FPlatform->Fd < 0) {
        Reason = QStringLiteral("closed");
        return -1;
    }
    for (;;) {
        const ssize_t n = ::recv(FPlatform->Fd, Buf, std::size_t(Max), 0);
        if (n > 0)
            return int(n);
        if (n == 0) {
            Reason = QStringLiteral("closed by the device server");
            return -1;
        }
        if (errno == EINTR)
            continue;
        // 0 means nothing is waiting now, whereas -1 means the stream is gone.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        Reason = ErrnoText(errno);
        return -1;
    }
}

bool TNetSocket::SendAll(const QByteArray &Data, int TimeoutMs, QString &Reason)
{
    if (FPlatform->Fd < 0) {
        Reason = QStringLiteral("closed");
        return false;
    }
    const char *p = Data.constData();
    qsizetype left = Data.size();
    const std::uint32_t start = GetTickCount32();
    while (left > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE that would
        // end the process.
        const ssize_t n = ::send(FPlatform->Fd, p, std::size_t(left), MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int spent = int(TickDiff(start));
            bool cancelled = false;
            // Waits for room only within what is left of TimeoutMs, with no cancel event.
            if (spent < TimeoutMs && WaitFor(FPlatform->Fd, POLLOUT, TimeoutMs - spent, nullptr, cancelled))
                continue;
            Reason = QStringLiteral("the device server takes no more data");
            return false;
        }
        Reason = ErrnoText(errno);
        return false;
    }
    return true;
}
