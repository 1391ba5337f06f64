/*
 * A relay thread accepts one loopback client, opens a matching connection to the target port, and
 * carries bytes between the two through two delay queues. Start binds the listener to a
 * kernel-chosen port, makes an eventfd and launches Run; Stop and Cut only set atomic flags and
 * write to the eventfd so that a blocked poll returns. Run waits on the eventfd, the listener and
 * both connections, with a timeout set by the earliest due chunk. Any ended read or failed send
 * drops both connections and their queues, after which the next client can connect.
 */
#include "support/tcp_relay.h"

#include <chrono>
#include <deque>

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/telnet_codec.h"

namespace {

using TClock = std::chrono::steady_clock;

// Due is the time of Push plus DelayMs; Flush sends a chunk only once the clock reaches it.
struct TChunk {
    TClock::time_point Due;
    QByteArray Bytes;
};

// Bytes on their way one direction, each chunk held until it is due.
struct TPipe {
    // Chunks keep push order and DelayMs does not change while they wait, so Due grows along the
    // queue and only the front needs checking.
    std::deque<TChunk> Queue;
    int DelayMs = 0;

    void Push(const QByteArray &Bytes)
    {
        Queue.push_back({TClock::now() + std::chrono::milliseconds(DelayMs), Bytes});
    }
    // An empty queue gives -1, which Run reads as no deadline; an overdue front gives 0, so poll
    // returns at once. A front due in 7 ms gives 7.
    int MsToNext() const
    {
        if (Queue.empty())
            return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Queue.front().Due - TClock::now());
        return std::max<int>(0, int(left.count()));
    }
    // False when the far end is gone.
    bool Flush(int Fd)
    {
        // Stops at the first chunk not yet due, leaving it and everything behind it queued.
        while (!Queue.empty() && Queue.front().Due <= TClock::now()) {
            const QByteArray &b = Queue.front().Bytes;
            qsizetype done = 0;
            while (done < b.size()) {
                // send may write only part of the chunk, so the loop resumes at offset done;
                // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
                const ssize_t n = ::send(Fd, b.constData() + done, size_t(b.size() - done), MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                done += n;
            }
            Queue.pop_front();
        }
        return true;
    }
};

// Returns -1 when nothing listens on Port; TCP_NODELAY sends small frames without waiting to merge
// them.
int ConnectLoopback(int Port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(Port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// A NOP and a line-state notice after every byte; 255 doubled.
QByteArray WithNoise(const QByteArray &Bytes)
{
    static const QByteArray noise = QByteArray::fromHex("FFF1FFFA2C6A60FFF0");
    QByteArray out;
    for (const char c : Bytes) {
        // Each byte is escaped on its own and then followed by the whole noise block, so every
        // byte passed down carries its own block.
        out += Telnet::Escape(QByteArray(1, c));
        out += noise;
    }
    return out;
}

} // namespace

// Binding port 0 lets the kernel pick a free port, which is read back before the socket is closed;
// another socket may take the port before the caller binds it.
int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), len);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

TTcpRelay::TTcpRelay(int TargetPort, TOptions Options) : FTargetPort(TargetPort), FOptions(Options) {}

TTcpRelay::~TTcpRelay()
{
    Stop();
}

bool TTcpRelay::Start(QString *Error)
{
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port 0 again, so Port() holds a valid number only after Start has returned true; on failure
    // no eventfd or thread is created.
    if (::bind(FListener, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(FListener, 4) != 0
        || ::getsockname(FListener, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        if (Error)
            *Error = QStringLiteral("the relay cannot listen");
        ::close(FListener);
        FListener = -1;
        return false;
    }
    FPort = ntohs(addr.sin_port);
    FWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, once FPort and FWake are set, so Run never sees them unset.
    FThread = std::thread([this] { Run(); });
    return true;
}

void TTcpRelay::Stop()
{
    // Makes Stop a no-op when never started or already stopped, so the destructor may follow an
    // explicit Stop.
    if (!FThread.joinable())
        return;
    FQuit = true;
    const quint64 one = 1;
    [[maybe_unused]] ssize_t n = ::write(FWake, &one, sizeof one);
    // Joined before the descriptors are closed, so the thread never polls a closed descriptor.
    FThread.join();
    ::close(FListener);
    ::close(FWake);
    FListener = FWake = -1;
}

void TTcpRelay::Cut()
{
    // The drop itself happens on the relay thread's next turn, so Cut returns before the sockets
    // are closed; the listener stays open and a client may connect again.
    FCut = true;
    const quint64 one = 1;
    [[maybe_unused]] ssize_t n = ::write(FWake, &one, sizeof one);
}

void TTcpRelay::Run()
{
    int client = -1;
    int server = -1;
    TPipe up;    // client to server
    TPipe down;  // server to client
    up.DelayMs = down.DelayMs = FOptions.DelayMs;
    TRfc2217Session telnet;
    auto drop = [&] {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
        client = server = -1;
        up.Queue.clear();
        down.Queue.clear();
        // A fresh session so the next client starts without Telnet state left from the last one.
        telnet = TRfc2217Session();
    };
    char buf[4096];
    while (!FQuit) {
        // exchange clears the flag in the same step, so one Cut causes one drop.
        if (FCut.exchange(false))
            drop();
        int timeout = -1;
        // The nearest deadline of the two queues wins: up due in 5 ms and down empty gives 5; both
        // empty leaves -1, waiting for events only.
        for (const int t : {up.MsToNext(), down.MsToNext()})
            if (t >= 0)
                timeout = timeout < 0 ? t : std::min(timeout, t);
        // poll ignores entries with a negative descriptor, so the slots for an absent client or
        // server cost nothing.
        pollfd fds[4] = {{FWake, POLLIN, 0}, {FListener, POLLIN, 0}, {client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 4, timeout) < 0)
            continue;
        // Reading the eventfd resets its counter, so the next poll blocks again.
        if (fds[0].revents & POLLIN) {
            quint64 v = 0;
            [[maybe_unused]] ssize_t n = ::read(FWake, &v, sizeof v);
        }
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
            // A second client while one is connected is closed at once.
            if (fd >= 0 && client >= 0) {
                ::close(fd);
            } else if (fd >= 0) {
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                server = ConnectLoopback(FTargetPort);
                // If the target port does not answer, the accepted client is closed, as if the
                // relay had refused it.
                if (server < 0)
                    ::close(fd);
                else
                    client = fd;
            }
        }
        // POLLHUP and POLLERR are included so that the recv returns 0 or -1 and the connection is
        // dropped.
        if (client >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) {
                drop();
                continue;
            }
            if (FOptions.TelnetNoise) {
                // What a server owes the client is left unsaid: the line
                // settings go unanswered.
                QByteArray data;
                QByteArray reply;
                // Telnet commands from the client are consumed by the session; only the payload
                // bytes are queued upstream.
                telnet.Receive(buf, n, data, reply);
                if (!data.isEmpty())
                    up.Push(data);
            } else {
                up.Push(QByteArray(buf, n));
            }
        }
        if (server >= 0 && (fds[3].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::recv(server, buf, sizeof buf, 0);
            if (n <= 0) {
                drop();
                continue;
            }
            const QByteArray bytes(buf, n);
            // The noise is added before queueing, so the expanded bytes share a single due time.
            down.Push(FOptions.TelnetNoise ? WithNoise(bytes) : bytes);
        }
        // Runs on every turn, including a poll that timed out with no events, so due chunks leave
        // on time; server is open whenever client is, as drop closes both together.
        if (client >= 0 && (!up.Flush(server) || !down.Flush(client)))
            drop();
    }
    drop();
}
