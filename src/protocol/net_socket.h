#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

#include <functional>

class TWakeEvent;

// Why a connection could not be made or was lost.
enum class TNetError { None, NoSuchHost, Refused, NoAnswer, Lost, Other };

// A TCP connection to a device server: POSIX sockets on Linux
// (net_socket_posix.cpp), Winsock on Windows (net_socket_win.cpp). It only
// connects; nothing here listens.
class TNetSocket {
public:
    TNetSocket();
    ~TNetSocket();
    TNetSocket(const TNetSocket &) = delete;
    TNetSocket &operator=(const TNetSocket &) = delete;

    // Resolves Host and connects within TimeoutMs; Cancel, when signalled,
    // ends the attempt at once. False with Error and a short Reason ("no
    // such host", "connection refused") when no connection was made.
    bool Connect(const QString &Host, int Port, int TimeoutMs, TWakeEvent *Cancel, TNetError &Error,
                 QString &Reason);
    void Close();
    bool IsOpen() const;

    enum class TWait { Input, Wake, TimeOut, Failed };
    // Input also when the far end closed or the connection broke: the next
    // Recv says so.
    TWait WaitInput(int TimeoutMs, TWakeEvent *Wake);
    // Bytes read (> 0), 0 when nothing waits, -1 when the connection ended
    // (Reason says how).
    int Recv(char *Buf, int Max, QString &Reason);
    // All of Data, waiting at most TimeoutMs for room; false with Reason.
    bool SendAll(const QByteArray &Data, int TimeoutMs, QString &Reason);

private:
    struct TPlatform;
    std::unique_ptr<TPlatform> FPlatform;
};

// A host name is looked up on a thread of its own, so that a silent name
// server or a stopping link never holds the caller: Lookup runs there, and
// this waits at most LimitMs for it, or until Cancel is signalled. Lookup
// must own what it touches (the caller may be gone when it ends). False
// with Error and Reason when the lookup did not end in time or was
// cancelled.
bool WaitForLookup(std::function<void()> Lookup, int LimitMs, TWakeEvent *Cancel, TNetError &Error,
                   QString &Reason);
// A name server that does not answer within this is reported.
constexpr int ResolveLimitMs = 5000;
