// The link through a device server on the network: the in-process simulator
// serving TCP, a relay that plays a chatty Telnet server, and servers that
// refuse, do not exist, do not answer or say nothing. Each fault gives its
// reason, nothing waits for ever, and a lost connection comes back.
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/tick.h"
#include "protocol/commands_param.h"
#include "protocol/net_port.h"
#include "sim/door_station_sim.h"
#include "support/tcp_relay.h"
#include "workspace/link_session.h"

namespace {

constexpr int WaitMs = 15000;

template <class T>
std::unique_ptr<T> Packed(bool WantReturn, int TimeOut)
{
    auto cmd = std::make_unique<T>();
    cmd->SetWantReturnData(WantReturn);
    cmd->SetTimeOutLen(TimeOut);
    cmd->DoPacking();
    return cmd;
}

TLinkPort Url(const QString &Text)
{
    TLinkPort port;
    TNetAddress address;
    if (ParseNetUrl(Text, address))
        port.Network = address;
    return port;
}

// A listening socket on the loopback that never accepts: with its queue
// full, further connections get no answer at all. Backlog 0 holds one.
struct TDeafServer {
    int Listener = -1;
    int Fillers[4] = {-1, -1, -1, -1};
    int Port = 0;

    bool Start()
    {
        Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(Listener, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(Listener, 0) != 0)
            return false;
        ::getsockname(Listener, reinterpret_cast<sockaddr *>(&addr), &len);
        Port = ntohs(addr.sin_port);
        for (int &fd : Fillers) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&addr), len);
        }
        return true;
    }
    ~TDeafServer()
    {
        for (int fd : Fillers)
            if (fd >= 0)
                ::close(fd);
        if (Listener >= 0)
            ::close(Listener);
    }
};

// Accepts and then says nothing, as a device server with nothing on its
// serial side.
struct TSilentServer {
    int Listener = -1;
    int Port = 0;
    std::vector<int> Clients;
    std::thread Thread;
    std::atomic<bool> Quit {false};

    bool Start()
    {
        Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(Listener, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(Listener, 4) != 0)
            return false;
        ::getsockname(Listener, reinterpret_cast<sockaddr *>(&addr), &len);
        Port = ntohs(addr.sin_port);
        Thread = std::thread([this] {
            while (!Quit) {
                const int fd = ::accept(Listener, nullptr, nullptr);
                if (fd >= 0)
                    Clients.push_back(fd);
                else
                    ::usleep(5000);
            }
        });
        return true;
    }
    ~TSilentServer()
    {
        Quit = true;
        if (Thread.joinable())
            Thread.join();
        for (int fd : Clients)
            ::close(fd);
        if (Listener >= 0)
            ::close(Listener);
    }
};

} // namespace

class TestNetLink : public QObject {
    Q_OBJECT

    std::unique_ptr<TDoorStationSim> FSim;

    bool StartSim(QString *Error = nullptr)
    {
        TSimOptions o;
        o.Listen = QStringLiteral("127.0.0.1:0");
        o.Cards = 20;
        FSim = std::make_unique<TDoorStationSim>(o);
        return FSim->Start(Error);
    }
    int SimPort() const
    {
        return FSim->Address().section(QLatin1Char(':'), -1).toInt();
    }

    static void ReadIdentity(TLinkSession &Session, bool Succeeds)
    {
        TCmdExecuteResult result;
        Session.Link().Execute(*Packed<TDeviceCmd_31_S>(true, 2000), result);
        QCOMPARE(result.ExecuteSucc, Succeeds);
        if (Succeeds) {
            auto *reply = dynamic_cast<TDeviceCmd_31_R *>(result.ReturnCmd.get());
            QVERIFY(reply);
            QCOMPARE(reply->Serial(), QStringLiteral("0123456789"));
        }
    }

private slots:
    void cleanup() { FSim.reset(); }

    // The port Config.xml chose; a mistyped address falls back to the COM
    // port rather than to nothing.
    void configuredPort_data()
    {
        QTest::addColumn<bool>("use");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("COM port") << false << "socket://10.0.0.5:4001" << "COM4";
        QTest::newRow("device server") << true << "rfc2217://10.0.0.5:4001" << "rfc2217://10.0.0.5:4001";
        QTest::newRow("mistyped address") << true << "rfc2217://10.0.0.5" << "COM4";
    }
    void configuredPort()
    {
        QFETCH(bool, use);
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(ConfiguredLinkPort(4, use, address).Name(), name);
    }

    // The reason and the advice shown for each server that cannot be had.
    void unreachable_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("advice");
        QTest::newRow("refused") << "refuses" << "connection refused" << "check the port number";
        QTest::newRow("no such host") << "unknown" << "no such host" << "host name";
        QTest::newRow("does not answer") << "deaf" << "host does not answer" << "switched on";
    }
    void unreachable()
    {
        QFETCH(QString, server);
        QFETCH(QString, reason);
        QFETCH(QString, advice);
        TDeafServer deaf;
        QString url;
        if (server == QLatin1String("refuses")) {
            url = QStringLiteral("socket://127.0.0.1:%1").arg(FreeLoopbackPort());
        } else if (server == QLatin1String("unknown")) {
            url = QStringLiteral("rfc2217://no-such-device-server.invalid:4001");
        } else {
            QVERIFY(deaf.Start());
            url = QStringLiteral("socket://127.0.0.1:%1").arg(deaf.Port);
        }
        TLinkSession session;
        session.Start(Url(url), 9615);
        QTRY_VERIFY_WITH_TIMEOUT(!session.Status().PortReason.isEmpty(), WaitMs);
        const TLinkStatus s = session.Status();
        QVERIFY(!s.PortOpen);
        QCOMPARE(s.PortReason, QStringLiteral("%1: %2").arg(url, reason));
        QVERIFY2(s.PortAdvice.contains(advice), qPrintable(s.PortAdvice));
        // Nothing is sent to a port that is not open; the command fails.
        ReadIdentity(session, false);
    }

    // Stopping the link while it waits for a server that does not answer
    // does not wait for the connection attempt to give up.
    void stopWhileConnecting()
    {
        TDeafServer deaf;
        QVERIFY(deaf.Start());
        TLinkSession session;
        session.Start(Url(QStringLiteral("socket://127.0.0.1:%1").arg(deaf.Port)), 9615);
        QTest::qWait(200);
        const std::uint32_t start = GetTickCount32();
        session.Stop();
        QVERIFY2(TickDiff(start) < std::uint32_t(TNetPort::ConnectTimeoutMs), qPrintable(QString::number(TickDiff(start))));
    }

    // A server that takes the connection and says nothing: the port is open,
    // no door station answers, a command fails at its time-out. Over
    // RFC 2217 it is used after a second without answers to the line
    // settings, and the log says so.
    void silentServer_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("raw") << "socket";
        QTest::newRow("RFC 2217") << "rfc2217";
    }
    void silentServer()
    {
        QFETCH(QString, scheme);
        TSilentServer silent;
        QVERIFY(silent.Start());
        TLinkSession session;
        session.Start(Url(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(silent.Port)), 9615);
        QTRY_VERIFY_WITH_TIMEOUT(session.Status().PortOpen, WaitMs);
        QVERIFY(!session.Status().Linked);
        ReadIdentity(session, false);
        const QStringList log = session.TakeLogLines();
        QCOMPARE(log.filter(QStringLiteral("did not answer the line settings")).size(),
                 scheme == QLatin1String("rfc2217") ? 1 : 0);
    }

    // Straight to the simulator and through a Telnet server that puts a
    // command between every two bytes: the same replies.
    void exchange_data()
    {
        QTest::addColumn<bool>("telnet");
        QTest::newRow("raw TCP") << false;
        QTest::newRow("Telnet commands inside every frame") << true;
    }
    void exchange()
    {
        QFETCH(bool, telnet);
        QString why;
        QVERIFY2(StartSim(&why), qPrintable(why));
        std::unique_ptr<TTcpRelay> relay;
        QString url = FSim->Address();
        if (telnet) {
            relay = std::make_unique<TTcpRelay>(SimPort(), TTcpRelay::TOptions {0, true});
            QVERIFY(relay->Start());
            url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(relay->Port());
        }
        TLinkSession session;
        session.Start(Url(url), 9615);
        QTRY_VERIFY_WITH_TIMEOUT(session.Status().ModelValid, WaitMs);
        for (int i = 0; i < 5; ++i)
            ReadIdentity(session, true);
        const TLinkStatus s = session.Status();
        QCOMPARE(s.PortName, url);
        QVERIFY(s.NetworkPort);
        QVERIFY(s.RoundTripMs >= 0);
    }

    // The server goes: the command in the slot fails, the reason says the
    // connection was lost, and the link comes back when the server does.
    void lostAndBack()
    {
        QString why;
        QVERIFY2(StartSim(&why), qPrintable(why));
        const QString url = FSim->Address();
        TLinkSession session;
        session.Start(Url(url), 9615);
        QTRY_VERIFY_WITH_TIMEOUT(session.Status().ModelValid, WaitMs);
        // A reply that never comes keeps the command waiting until the cut.
        TSimFaults faults;
        faults.SlowReplyMs = 60000;
        FSim->SetFaults(faults);
        std::thread cut([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            FSim->Unplug();
        });
        const std::uint32_t start = GetTickCount32();
        TCmdExecuteResult result;
        session.Link().Execute(*Packed<TDeviceCmd_31_S>(true, 20000), result);
        const std::uint32_t spent = TickDiff(start);
        cut.join();
        QVERIFY(!result.ExecuteSucc);
        // Failed at the cut, not at the command's own time-out.
        QVERIFY2(spent < 20000, qPrintable(QString::number(spent)));
        QTRY_VERIFY_WITH_TIMEOUT(!session.Status().PortOpen && !session.Status().PortReason.isEmpty(), WaitMs);
        QCOMPARE(session.Status().PortReason.left(url.size() + 2), url + QStringLiteral(": "));
        QVERIFY2(session.Status().PortAdvice.contains(QStringLiteral("comes back by itself")),
                 qPrintable(session.Status().PortAdvice));

        FSim->SetFaults(TSimFaults());
        QVERIFY2(FSim->Plug(&why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(session.Status().ModelValid, WaitMs);
        ReadIdentity(session, true);
    }

    // A cut in the middle of an exchange, by the network rather than the
    // server, ends the command too.
    void cutInTheMiddle()
    {
        QString why;
        QVERIFY2(StartSim(&why), qPrintable(why));
        TTcpRelay relay(SimPort(), TTcpRelay::TOptions {});
        QVERIFY(relay.Start());
        TLinkSession session;
        session.Start(Url(QStringLiteral("socket://127.0.0.1:%1").arg(relay.Port())), 9615);
        QTRY_VERIFY_WITH_TIMEOUT(session.Status().ModelValid, WaitMs);
        TSimFaults faults;
        faults.SlowReplyMs = 60000;
        FSim->SetFaults(faults);
        std::thread cut([&relay] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            relay.Cut();
        });
        TCmdExecuteResult result;
        session.Link().Execute(*Packed<TDeviceCmd_31_S>(true, 20000), result);
        cut.join();
        QVERIFY(!result.ExecuteSucc);
        FSim->SetFaults(TSimFaults());
        QTRY_VERIFY_WITH_TIMEOUT(session.Status().ModelValid, WaitMs);
        ReadIdentity(session, true);
    }
};

QTEST_GUILESS_MAIN(TestNetLink)
#include "tst_net_link.moc"
