/*
 * Gives the same simulator I/O calls on Windows using Winsock sockets only. The pseudo-terminal
 * and link calls fail with a message or do nothing. The wake-up is a loopback UDP socket, so that
 * WSAPoll can wait on it together with the client sockets. Winsock is started once, on the first
 * TSimWake::Open or SimListen, and cleaned up at process exit. Listening, accepted and wake-up
 * sockets are made non-blocking, so SimRead and SimWrite return 0 for would-block and -1 for
 * failure or a closed peer.
 */
#include "sim/sim_io.h"

#include <thread>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "common/win_error.h"

// Windows has no pseudo-terminals: the simulator serves TCP only, and
// waits on sockets alone (WSAPoll), the wake-up included.

namespace {

// Holds the WSAStartup result, so that WSACleanup runs only when startup succeeded and the two
// calls stay paired.
struct TWinsock {
    bool Started = false;
    TWinsock()
    {
        WSADATA data {};
        Started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~TWinsock()
    {
        if (Started)
            ::WSACleanup();
    }
};

bool WinsockReady()
{
    // A function-local static: startup happens once, thread-safely, on the first call, and its
    // destructor runs the cleanup at exit.
    static TWinsock winsock;
    return winsock.Started;
}

// TSimFd carries the SOCKET value; S casts it back for Winsock calls.
SOCKET S(TSimFd Fd)
{
    return SOCKET(Fd);
}

QString SocketError(const QString &What)
{
    // Reads WSAGetLastError, so it must run before another socket call replaces that code.
    return QStringLiteral("%1: %2").arg(What, WindowsErrorText(DWORD(::WSAGetLastError())));
}

void NonBlocking(SOCKET Socket)
{
    // FIONBIO with 1 turns on non-blocking mode; its result is not checked.
    u_long on = 1;
    ::ioctlsocket(Socket, FIONBIO, &on);
}

} // namespace

std::int64_t SimMonotonicNs()
{
    LARGE_INTEGER freq {};
    LARGE_INTEGER now {};
    ::QueryPerformanceFrequency(&freq);
    ::QueryPerformanceCounter(&now);
    // Counter ticks scaled to nanoseconds: 25000000 ticks at 10000000 per second give 2500000000.
    return std::int64_t(double(now.QuadPart) * 1e9 / double(freq.QuadPart));
}

void SimSleepUntilNs(std::int64_t Deadline)
{
    for (;;) {
        // Recomputed on every pass, so an early wake-up simply loops again. Example: with 5300000
        // ns left it sleeps 4 ms, leaving about 1 ms of slack; once 2 ms or less remain, it yields
        // in a loop until the deadline passes.
        const std::int64_t left = Deadline - SimMonotonicNs();
        if (left <= 0)
            return;
        // Sleep() rounds to the scheduler's tick; the last stretch yields.
        if (left > 2'000'000)
            ::Sleep(DWORD((left - 1'000'000) / 1'000'000));
        else
            std::this_thread::yield();
    }
}

int SimPoll(TSimPollEntry *Entries, int Count, int TimeoutMs)
{
    // At most eight entries, as on POSIX; POLLRDNORM and POLLWRNORM are the WSAPoll read and write
    // events.
    WSAPOLLFD fds[8] = {};
    for (int i = 0; i < Count && i < 8; ++i) {
        fds[i].fd = S(Entries[i].Fd);
        fds[i].events = Entries[i].Write ? POLLWRNORM : POLLRDNORM;
    }
    const int n = ::WSAPoll(fds, ULONG(Count), TimeoutMs);
    // WSAPoll has no interrupted case here, so any failure gives -1.
    if (n < 0)
        return -1;
    for (int i = 0; i < Count && i < 8; ++i) {
        // Ready shows the asked event, and Hangup shows a hang-up, error or invalid-socket result.
        Entries[i].Ready = fds[i].revents & (Entries[i].Write ? POLLWRNORM : POLLRDNORM);
        Entries[i].Hangup = fds[i].revents & (POLLHUP | POLLERR | POLLNVAL);
    }
    return n;
}

// The Socket flag is unused, since every descriptor is a socket here.
long SimRead(TSimFd Fd, bool, char *Buf, long Size)
{
    const int n = ::recv(S(Fd), Buf, int(Size), 0);
    if (n > 0)
        return n;
    if (n < 0 && ::WSAGetLastError() == WSAEWOULDBLOCK)
        return 0;
    // Also reached when recv returns 0, a closed connection, which gives -1.
    return -1;
}

long SimWrite(TSimFd Fd, bool, const char *Data, long Size)
{
    const int n = ::send(S(Fd), Data, int(Size), 0);
    if (n >= 0)
        return n;
    // A full send buffer gives 0; other errors give -1.
    if (::WSAGetLastError() == WSAEWOULDBLOCK)
        return 0;
    return -1;
}

void SimClose(TSimFd Fd, bool)
{
    // Compared with NoSimFd rather than tested for a negative value, since SOCKET is an unsigned
    // type.
    if (Fd != NoSimFd)
        ::closesocket(S(Fd));
}

// A UDP socket on the loopback that sends to itself: a byte sent is the
// signal, and WSAPoll sees it beside the other sockets.
bool TSimWake::Open(QString *Error)
{
    if (!WinsockReady()) {
        if (Error)
            *Error = QStringLiteral("Windows sockets are not available");
        return false;
    }
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // Port 0 in addr lets bind pick a free loopback port, getsockname fills it in, and connect
    // aims the socket at itself, so send and recv need no address.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    // The three steps stop at the first failure, and the socket is closed on any of them.
    if (s == INVALID_SOCKET || ::bind(s, reinterpret_cast<sockaddr *>(&addr), len) != 0
        || ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len) != 0
        || ::connect(s, reinterpret_cast<sockaddr *>(&addr), len) != 0) {
        if (Error)
            *Error = SocketError(QStringLiteral("cannot make the wake-up socket"));
        if (s != INVALID_SOCKET)
            ::closesocket(s);
        return false;
    }
    // Non-blocking so that the loop in Drain ends once no datagram is left.
    NonBlocking(s);
    FFd = TSimFd(s);
    return true;
}

void TSimWake::Close()
{
    // SimClose skips NoSimFd, so closing a wake-up that was never opened does nothing.
    SimClose(FFd, true);
    FFd = NoSimFd;
}

void TSimWake::Signal()
{
    // Each signal is a one-byte datagram that makes the socket readable for WSAPoll.
    if (FFd != NoSimFd) {
        const char one = 1;
        ::send(S(FFd), &one, 1, 0);
    }
}

void TSimWake::Drain()
{
    char buf[64];
    // Each recv takes one queued datagram; the loop ends on the would-block error once all are
    // read, clearing every earlier signal.
    while (::recv(S(FFd), buf, sizeof buf, 0) > 0) {
    }
}

bool SimOpenPty(TSimFd &Master, TSimFd &SlaveHold, QString &, QString *Error)
{
    // Both outputs are set to NoSimFd so a caller's cleanup finds nothing to close; the slave path
    // is left untouched.
    Master = SlaveHold = NoSimFd;
    if (Error)
        *Error = QStringLiteral("there are no pseudo-terminals on Windows: use --listen [HOST:]PORT");
    return false;
}

bool SimMakeLink(const QString &, const QString &, QString *Error)
{
    if (Error)
        *Error = QStringLiteral("there are no port links on Windows");
    return false;
}

// Nothing to remove, since SimMakeLink never makes a link on this system.
void SimRemoveLink(const QString &, const QString &) {}

TSimFd SimListen(const QString &Host, int Port, int &BoundPort, QString *Error)
{
    if (!WinsockReady()) {
        if (Error)
            *Error = QStringLiteral("Windows sockets are not available");
        return NoSimFd;
    }
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *list = nullptr;
    const QByteArray host = Host.toUtf8();
    // Same resolution as on POSIX: an empty Host gives the wildcard address, and port 0 asks for
    // any free port.
    if (::getaddrinfo(host.isEmpty() ? nullptr : host.constData(), QByteArray::number(Port).constData(), &hints,
                      &list) != 0 || !list) {
        if (Error)
            *Error = SocketError(QStringLiteral("cannot listen on %1:%2").arg(Host).arg(Port));
        return NoSimFd;
    }
    SOCKET s = INVALID_SOCKET;
    // Tries each address until one socket binds and listens, with a backlog of 4.
    for (addrinfo *ai = list; ai && s == INVALID_SOCKET; ai = ai->ai_next) {
        s = ::socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        if (s == INVALID_SOCKET)
            continue;
        // The port is this simulator's alone while it listens.
        BOOL one = TRUE;
        ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&one), sizeof one);
        if (::bind(s, ai->ai_addr, int(ai->ai_addrlen)) != 0 || ::listen(s, 4) != 0) {
            ::closesocket(s);
            s = INVALID_SOCKET;
        }
    }
    ::freeaddrinfo(list);
    if (s == INVALID_SOCKET) {
        if (Error)
            *Error = SocketError(QStringLiteral("cannot listen on %1:%2").arg(Host).arg(Port));
        return NoSimFd;
    }
    // Set after listen; accepted sockets get their own call in SimAccept.
    NonBlocking(s);
    sockaddr_storage addr {};
    int len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len);
    BoundPort = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&addr)->sin6_port)
                                           : ntohs(reinterpret_cast<sockaddr_in *>(&addr)->sin_port);
    return TSimFd(s);
}

TSimFd SimAccept(TSimFd Listener)
{
    // accept takes no flags here, so non-blocking mode and TCP_NODELAY are applied afterwards.
    const SOCKET s = ::accept(S(Listener), nullptr, nullptr);
    if (s == INVALID_SOCKET)
        return NoSimFd;
    NonBlocking(s);
    BOOL one = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&one), sizeof one);
    return TSimFd(s);
}
