/*
 * Gives TNetSocket a Windows form on Winsock. Each TPlatform starts Winsock and owns one event
 * object, which WSAEventSelect ties to the current socket, first for the connect and then for data
 * and close. Connect resolves through WaitForLookup and tries each address against one deadline,
 * waiting on that event and the caller's TWakeEvent together. WaitInput waits the same way for
 * input, and Recv reads without blocking. SendAll falls back to select when the send buffer is
 * full.
 */
#include "protocol/net_socket.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <windows.h>

#include "common/tick.h"
#include "common/win_error.h"
#include "protocol/wake_event.h"

namespace {

struct TResolved {
    int Code = EAI_FAIL;
    addrinfo *List = nullptr;
    ~TResolved()
    {
        if (List)
            ::freeaddrinfo(List);
    }
};

// The same mapping as the POSIX build, on Winsock codes; the default reason is the system's
// message for the code.
void ClassifyConnectError(int Err, TNetError &Error, QString &Reason)
{
    switch (Err) {
    case WSAECONNREFUSED:
        Error = TNetError::Refused;
        Reason = QStringLiteral("connection refused");
        break;
    case WSAETIMEDOUT:
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
    case WSAEHOSTDOWN:
        Error = TNetError::NoAnswer;
        Reason = QStringLiteral("host does not answer");
        break;
    default:
        Error = TNetError::Other;
        Reason = WindowsErrorText(DWORD(Err));
        break;
    }
}

// Turns a TWakeEvent's native value into a HANDLE for the wait functions.
HANDLE H(std::intptr_t Value)
{
    return reinterpret_cast<HANDLE>(Value);
}

} // namespace

// The socket's events (connect, data, close) are signalled on one event
// object, waited on together with the caller's wake event.
struct TNetSocket::TPlatform {
    SOCKET Socket = INVALID_SOCKET;
    WSAEVENT Event = WSA_INVALID_EVENT;
    bool Started = false;

    // Started records WSAStartup's success, so the destructor calls WSACleanup only to balance it.
    TPlatform()
    {
        WSADATA data {};
        Started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        // The one event is reused for every socket this object opens.
        Event = ::WSACreateEvent();
    }
    ~TPlatform()
    {
        if (Event != WSA_INVALID_EVENT)
            ::WSACloseEvent(Event);
        if (Started)
            ::WSACleanup();
    }
};

TNetSocket::TNetSocket() : FPlatform(std::make_unique<TPlatform>()) {}

TNetSocket::~TNetSocket()
{
    Close();
}

bool TNetSocket::IsOpen() const
{
    return FPlatform->Socket != INVALID_SOCKET;
}

void TNetSocket::Close()
{
    if (FPlatform->Socket != INVALID_SOCKET)
        ::closesocket(FPlatform->Socket);
    // Reset so that a signal left over from the closed socket is not taken as input for the next
    // one.
    FPlatform->Socket = INVALID_SOCKET;
    ::WSAResetEvent(FPlatform->Event);
}

bool TNetSocket::Connect(const QString &Host, int Port, int TimeoutMs, TWakeEvent *Cancel, TNetError &Error,
                         QString &Reason)
{
    Close();
    Error = TNetError::None;
    Reason.clear();
    // Without a started Winsock no socket call can work, so this fails at once.
    if (!FPlatform->Started) {
        Error = TNetError::Other;
        Reason = QStringLiteral("Windows sockets are not available");
        return false;
    }

    auto resolved = std::make_shared<TResolved>();
    const QByteArray host = Host.toUtf8();
    const QByteArray service = QByteArray::number(Port);
    const auto lookup = [resolved, host, service] {
        addrinfo hints {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // Unlike the POSIX build there is no AI_ADDRCONFIG: every family the resolver returns is
        // tried.
        hints.ai_flags = AI_NUMERICSERV;
        resolved->Code = ::getaddrinfo(host.constData(), service.constData(), &hints, &resolved->List);
    };
    const std::uint32_t start = GetTickCount32();
    if (!WaitForLookup(lookup, ResolveLimitMs, Cancel, Error, Reason))
        return false;
    bool cancelled = false;
    if (resolved->Code != 0 || !resolved->List) {
        Error = TNetError::NoSuchHost;
        Reason = QStringLiteral("no such host");
        return false;
    }

    int lastErr = WSAETIMEDOUT;
    for (addrinfo *ai = resolved->List; ai; ai = ai->ai_next) {
        // WSA_FLAG_NO_HANDLE_INHERIT keeps the socket out of child processes.
        const SOCKET s = ::WSASocketW(ai->ai_family, ai->ai_socktype, ai->ai_protocol, nullptr, 0,
                                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
        if (s == INVALID_SOCKET) {
            lastErr = ::WSAGetLastError();
            continue;
        }
        ::WSAResetEvent(FPlatform->Event);
        ::WSAEventSelect(s, FPlatform->Event, FD_CONNECT);
        int err = 0;
        // WSAEventSelect above has made the socket non-blocking, so a pending connect gives
        // WSAEWOULDBLOCK.
        if (::connect(s, ai->ai_addr, int(ai->ai_addrlen)) != 0) {
            err = ::WSAGetLastError();
            if (err == WSAEWOULDBLOCK) {
                // Clamped at 0, because a negative count cast to DWORD would wait almost without
                // end.
                const int left = std::max(0, TimeoutMs - int(TickDiff(start)));
                HANDLE handles[2] = {FPlatform->Event, Cancel ? H(Cancel->Native()) : nullptr};
                // The socket's event comes first, so when both are signalled the connect result
                // wins over a cancel.
                const DWORD r = ::WaitForMultipleObjects(Cancel ? 2 : 1, handles, FALSE, DWORD(left));
                if (r == WAIT_OBJECT_0) {
                    WSANETWORKEVENTS events {};
                    ::WSAEnumNetworkEvents(s, FPlatform->Event, &events);
                    // An event without FD_CONNECT set counts as a time-out; otherwise the
                    // connect's own error code is used, which is 0 on success.
                    err = (events.lNetworkEvents & FD_CONNECT) ? events.iErrorCode[FD_CONNECT_BIT] : WSAETIMEDOUT;
                } else if (r == WAIT_OBJECT_0 + 1) {
                    cancelled = true;
                    err = WSAETIMEDOUT;
                } else {
                    // WAIT_TIMEOUT or a failed wait.
                    err = WSAETIMEDOUT;
                }
            }
        }
        // err also stays 0 when connect succeeded at once.
        if (err == 0) {
            BOOL one = TRUE;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&one), sizeof one);
            // A device server that vanishes without a word is noticed
            // within seconds.
            tcp_keepalive keep {1, 5000, 2000};
            // keep above means on, a first probe after 5000 ms idle, then one every 2000 ms; the
            // number of probes is left to the system.
            DWORD got = 0;
            ::WSAIoctl(s, SIO_KEEPALIVE_VALS, &keep, sizeof keep, nullptr, 0, &got, nullptr, nullptr);
            ::WSAResetEvent(FPlatform->Event);
            ::WSAEventSelect(s, FPlatform->Event, FD_READ | FD_CLOSE);
            // The event was re-armed above for data and close only, which is what WaitInput waits
            // on.
            FPlatform->Socket = s;
            return true;
        }
        lastErr = err;
        ::closesocket(s);
        // A cancel ends the attempt instead of trying the next address.
        if (cancelled) {
            Error = TNetError::Other;
            Reason = QStringLiteral("cancelled");
            return false;
        }
        if (int(TickDiff(start)) >= TimeoutMs)
            break;
    }
    // Reports the last address's failure.
    ClassifyConnectError(lastErr, Error, Reason);
    return false;
}

TNetSocket::TWait TNetSocket::WaitInput(int TimeoutMs, TWakeEvent *Wake)
{
    if (FPlatform->Socket == INVALID_SOCKET)
        return TWait::Failed;
    // The event fires once per batch of data; bytes already waiting are
    // reported without a wait.
    u_long waiting = 0;
    if (::ioctlsocket(FPlatform->Socket, FIONREAD, &waiting) == 0 && waiting > 0)
        return TWait::Input;
    HANDLE handles[2] = {FPlatform->Event, Wake ? H(Wake->Native()) : nullptr};
    // A negative TimeoutMs waits without limit.
    const DWORD r = ::WaitForMultipleObjects(Wake ? 2 : 1, handles, FALSE,
                                             TimeoutMs < 0 ? INFINITE : DWORD(TimeoutMs));
    if (r == WAIT_OBJECT_0) {
        WSANETWORKEVENTS events {};
        ::WSAEnumNetworkEvents(FPlatform->Socket, FPlatform->Event, &events);
        // Enumerating resets the event; a close also counts as input, so the following Recv
        // returns the reason.
        return TWait::Input;
    }
    if (r == WAIT_OBJECT_0 + 1)
        return TWait::Wake;
    if (r == WAIT_TIMEOUT)
        return TWait::TimeOut;
    // WAIT_FAILED or any other result.
    return TWait::Failed;
}

int TNetSocket::Recv(char *Buf, int Max, QString &Reason)
{
    if (FPlatform->Socket == INVALID_SOCKET) {
        Reason = QStringLiteral("closed");
        return -1;
    }
    const int n = ::recv(FPlatform->Socket, Buf, Max, 0);
    if (n > 0)
        return n;
    if (n == 0) {
        Reason = QStringLiteral("closed by the device server");
        return -1;
    }
    const int err = ::WSAGetLastError();
    // 0 means nothing is waiting now, whereas -1 means the stream is gone.
    if (err == WSAEWOULDBLOCK)
        return 0;
    Reason = WindowsErrorText(DWORD(err));
    return -1;
}

bool TNetSocket::SendAll(const QByteArray &Data, int TimeoutMs, QString &Reason)
{
    if (FPlatform->Socket == INVALID_SOCKET) {
        Reason = QStringLiteral("closed");
        return false;
    }
    const char *p = Data.constData();
    int left = int(Data.size());
    const std::uint32_t start = GetTickCount32();
    while (left > 0) {
        const int n = ::send(FPlatform->Socket, p, left, 0);
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        const int err = ::WSAGetLastError();
        if (err == WSAEWOULDBLOCK) {
            const int spent = int(TickDiff(start));
            if (spent < TimeoutMs) {
                fd_set writable;
                FD_ZERO(&writable);
                FD_SET(FPlatform->Socket, &writable);
                // What is left of TimeoutMs as seconds and microseconds: 2500 ms gives {2,
                // 500000}.
                timeval tv {(TimeoutMs - spent) / 1000, ((TimeoutMs - spent) % 1000) * 1000};
                // Winsock ignores select's first argument; a time-out or an error falls through to
                // the stall reason below.
                if (::select(0, nullptr, &writable, nullptr, &tv) > 0)
                    continue;
            }
            Reason = QStringLiteral("the device server takes no more data");
            return false;
        }
        Reason = WindowsErrorText(DWORD(err));
        return false;
    }
    return true;
}
