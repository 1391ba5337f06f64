// vzr40ctl: the shared options, the monitor's lines, and the program itself
// against the simulator.
#include <QtTest>

#include <csignal>

#include "cli/cli.h"
#include "cli/link_monitor.h"
#include "sim/door_station_sim.h"
#include "workspace/link_session.h"
#include "support/ctl_process.h"

namespace {

// One link state as the four values LinkStatusOf takes; Snapshot passes them through
// MakeLinkSnapshot, so the rows compare snapshots built the way the monitor builds them.
struct TLinkCase {
    bool Connected;
    QString Error;
    bool Linked;
    QString Model;
    TLinkSnapshot Snapshot() const { return MakeLinkSnapshot(LinkStatusOf(Connected, Error, Linked, Model)); }
};

// Error texts carry the port and its path as "COM1 (path): reason"; the expected lines show
// LinkChangeLines turning that into "port COM1 closed: path: reason".
const TLinkCase Unknown {false, {}, false, {}};
const TLinkCase Missing {false, QStringLiteral("COM1 (/dev/ttyUSB0): no such port"), false, {}};
const TLinkCase Busy {false, QStringLiteral("COM1 (/dev/ttyUSB0): busy (held by another program)"), false, {}};
// Lost keeps Linked and a model while the port is down, so a move from Linked to Lost must report
// both the closed port and the lost device.
const TLinkCase Lost {false, QStringLiteral("COM1 (/dev/ttyUSB0): the port was lost (hang-up)"), true, QStringLiteral("VZR40")};
const TLinkCase Open {true, {}, false, {}};
// Open with an error, which prints as an open port followed by the reason.
const TLinkCase Stalled {true, QStringLiteral("COM1 (/dev/ttyUSB0): the converter does not take data (hardware flow control?)"), false, {}};
// Linked but with no model yet; moving here from Open prints nothing, so the device line waits for
// the model.
const TLinkCase Asking {true, {}, true, {}};
const TLinkCase Linked {true, {}, true, QStringLiteral("VZR40")};
const TLinkCase LinkedLonger {true, {}, true, QStringLiteral("VZR40-B")};
const TLinkCase Foreign {true, {}, true, QStringLiteral("KZ-7")};

// Reads the program's lines until one starts with Prefix.
bool WaitLine(QProcess &Process, const QString &Prefix, QStringList &Seen, int TimeoutMs = 10000)
{
    // Seen collects every line read, matched or not, across calls that share the list, so a failed
    // check can print everything the program said; trimmed() drops the line ending before the
    // prefix test.
    return WaitForLine(Process, [&](const QByteArray &Bytes) {
        const QString line = QString::fromLocal8Bit(Bytes).trimmed();
        Seen << line;
        return line.startsWith(Prefix);
    }, TimeoutMs);
}

} // namespace

// Lets TLinkCase travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(TLinkCase)

class TestVzr40ctl : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // Sends the signal with POSIX kill and requires a normal exit with code 0, so the program must
    // catch SIGTERM and SIGINT and end by itself; dying from the signal would give CrashExit.
    void StopCtl(QProcess &Process, int Signal)
    {
        ::kill(pid_t(Process.processId()), Signal);
        QVERIFY(Process.waitForFinished(10000));
        QCOMPARE(Process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Process.exitCode(), 0);
    }

private slots:
    // One temporary directory serves every test: the simulator's ports and the COM9 link live
    // there, and its path goes to each started program.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("port");  // empty: not given
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("rest");
        QTest::addColumn<bool>("help");
        using L = QStringList;
        QTest::newRow("command only") << L {"monitor"} << true << "" << "monitor" << L {} << false;
        QTest::newRow("port") << L {"--port", "3", "monitor"} << true << "COM3" << "monitor" << L {} << false;
        QTest::newRow("port with =") << L {"--port=255", "monitor", "x"} << true << "COM255" << "monitor" << L {"x"} << false;
        QTest::newRow("options after the command are its own") << L {"monitor", "--port", "2"} << true << "" << "monitor" << L {"--port", "2"} << false;
        QTest::newRow("end of options") << L {"--", "-odd"} << true << "" << "-odd" << L {} << false;
        QTest::newRow("help") << L {"--help"} << true << "" << "" << L {} << true;
        QTest::newRow("nothing") << L {} << true << "" << "" << L {} << false;
        QTest::newRow("port missing") << L {"--port"} << false << "" << "" << L {} << false;
        QTest::newRow("port zero") << L {"--port", "0", "monitor"} << false << "" << "" << L {} << false;
        QTest::newRow("port too high") << L {"--port=256", "monitor"} << false << "" << "" << L {} << false;
        QTest::newRow("port not a number") << L {"--port", "COM1", "monitor"} << false << "" << "" << L {} << false;
        QTest::newRow("raw TCP") << L {"--port", "socket://localhost:4001", "probe"} << true << "socket://localhost:4001" << "probe" << L {} << false;
        QTest::newRow("RFC 2217, IPv6") << L {"--port=rfc2217://[::1]:7000", "probe"} << true << "rfc2217://[::1]:7000" << "probe" << L {} << false;
        QTest::newRow("URL without port") << L {"--port", "socket://10.0.0.5", "probe"} << false << "" << "" << L {} << false;
        QTest::newRow("URL of an unknown kind") << L {"--port", "http://10.0.0.5:80", "probe"} << false << "" << "" << L {} << false;
        QTest::newRow("unknown option") << L {"--baud", "9600", "monitor"} << false << "" << "" << L {} << false;
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QString, port);
        QFETCH(QString, command);
        QFETCH(QStringList, rest);
        QFETCH(bool, help);
        Cli::TOptions options;
        QString error;
        QCOMPARE(Cli::ParseOptions(args, options, error), ok);
        // When parsing fails only a message is required, and the fields are not compared.
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        // An empty port in a row means no --port was given.
        QCOMPARE(options.Port ? options.Port->Name() : QString(), port);
        QCOMPARE(options.Command, command);
        QCOMPARE(options.Args, rest);
        QCOMPARE(options.Help, help);
    }

    // Each row moves between two states and lists the lines the monitor must print. An unchanged
    // state, an unchanged reason, or a link still waiting for its model prints nothing. A port
    // closing under a linked device prints the port line before "device lost", and on the way back
    // the open line comes before the link line. VZR40-B counts as the expected device, KZ-7 as
    // another model.
    void changeLines_data()
    {
        QTest::addColumn<TLinkCase>("before");
        QTest::addColumn<TLinkCase>("after");
        QTest::addColumn<QStringList>("lines");
        using L = QStringList;
        QTest::newRow("not tried yet") << Unknown << Unknown << L {};
        QTest::newRow("opened") << Unknown << Open << L {"port COM1 open"};
        QTest::newRow("cannot open") << Unknown << Missing << L {"port COM1 closed: /dev/ttyUSB0: no such port"};
        QTest::newRow("another reason") << Missing << Busy << L {"port COM1 closed: /dev/ttyUSB0: busy (held by another program)"};
        QTest::newRow("same reason") << Missing << Missing << L {};
        QTest::newRow("model not known yet") << Open << Asking << L {};
        QTest::newRow("linked") << Asking << Linked << L {"device linked: VZR40"};
        QTest::newRow("five characters decide") << Open << LinkedLonger << L {"device linked: VZR40-B"};
        QTest::newRow("another model") << Open << Foreign << L {"device of another model: KZ-7"};
        QTest::newRow("device gone") << Linked << Open << L {"device lost"};
        QTest::newRow("port gone under the device")
            << Linked << Lost << L {"port COM1 closed: /dev/ttyUSB0: the port was lost (hang-up)", "device lost"};
        QTest::newRow("back with the device") << Lost << Linked << L {"port COM1 open", "device linked: VZR40"};
        QTest::newRow("steady") << Linked << Linked << L {};
        QTest::newRow("converter takes nothing")
            << Open << Stalled << L {"port COM1 open: /dev/ttyUSB0: the converter does not take data (hardware flow control?)"};
        QTest::newRow("data moves again") << Stalled << Open << L {"port COM1 open"};
    }
    void changeLines()
    {
        QFETCH(TLinkCase, before);
        QFETCH(TLinkCase, after);
        QFETCH(QStringList, lines);
        // The first argument is the port number behind "COM1" in the expected lines.
        QCOMPARE(LinkChangeLines(1, before.Snapshot(), after.Snapshot()), lines);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        using L = QStringList;
        // Usage errors exit with 2 and print the usage text on standard error; --help exits with 0
        // and prints it on standard output. "no command" parses in options but is refused here,
        // and monitor takes no arguments of its own.
        QTest::newRow("no command") << L {} << 2;
        QTest::newRow("unknown command") << L {"frobnicate"} << 2;
        QTest::newRow("bad port") << L {"--port", "x", "monitor"} << 2;
        QTest::newRow("extra argument") << L {"monitor", "now"} << 2;
        QTest::newRow("help") << L {"--help"} << 0;
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QProcess ctl;
        StartVzr40ctl(ctl, FDir.path(), args);
        QVERIFY(ctl.waitForFinished(10000));
        QCOMPARE(ctl.exitCode(), exitCode);
        const QByteArray text = exitCode == 0 ? ctl.readAllStandardOutput() : ctl.readAllStandardError();
        QVERIFY2(text.contains("usage: vzr40ctl"), text.constData());
    }

    // The monitor follows the door station being found, the converter being
    // pulled and put back, and ends cleanly on a signal.
    void monitorFollowsTheLink()
    {
        TSimOptions options;
        // The simulator serves port 1 in the same directory given to the program, so --port 1
        // reaches it.
        options.PortDir = FDir.path();
        options.Port = 1;
        TDoorStationSim sim(options);
        QString error;
        QVERIFY2(sim.Start(&error), qPrintable(error));

        QProcess ctl;
        StartVzr40ctl(ctl, FDir.path(), {QStringLiteral("--port"), QStringLiteral("1"), QStringLiteral("monitor")});
        QStringList seen;
        // The waits follow the order the monitor prints in, as in the changeLines rows: port
        // before device on connect, closed port before lost device on unplug.
        QVERIFY2(WaitLine(ctl, QStringLiteral("port COM1 open"), seen), qPrintable(seen.join('\n')));
        QVERIFY2(WaitLine(ctl, QStringLiteral("device linked: VZR40"), seen), qPrintable(seen.join('\n')));

        sim.Unplug();
        QVERIFY2(WaitLine(ctl, QStringLiteral("port COM1 closed: "), seen),
                 qPrintable(seen.join('\n')));
        QVERIFY2(WaitLine(ctl, QStringLiteral("device lost"), seen), qPrintable(seen.join('\n')));

        // Plug reports whether the port came back; the monitor must reopen it and link the device
        // again without a restart.
        QVERIFY(sim.Plug());
        QVERIFY2(WaitLine(ctl, QStringLiteral("port COM1 open"), seen), qPrintable(seen.join('\n')));
        QVERIFY2(WaitLine(ctl, QStringLiteral("device linked: VZR40"), seen), qPrintable(seen.join('\n')));
        StopCtl(ctl, SIGTERM);
    }

    void monitorNamesAMissingPort()
    {
        // COM9 is a symbolic link to a file that does not exist, so opening it fails as a missing
        // port, and the expected line names the link's own path.
        const QString link = FDir.filePath(QStringLiteral("COM9"));
        QVERIFY(QFile::link(FDir.filePath(QStringLiteral("gone")), link));
        QProcess ctl;
        StartVzr40ctl(ctl, FDir.path(), {QStringLiteral("--port=9"), QStringLiteral("monitor")});
        QStringList seen;
        QVERIFY2(WaitLine(ctl, QStringLiteral("port COM9 closed: "), seen), qPrintable(seen.join('\n')));
        QCOMPARE(seen.last(), QStringLiteral("port COM9 closed: %1: no such port").arg(link));
        // The program keeps meeting the same reason, which prints nothing more, so after SIGINT
        // only the one line has been read and nothing is left on standard output.
        StopCtl(ctl, SIGINT);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(ctl.readAllStandardOutput(), QByteArray());
        QFile::remove(link);
    }
};

QTEST_GUILESS_MAIN(TestVzr40ctl)
#include "tst_vzr40ctl.moc"
