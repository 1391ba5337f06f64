// vzr40ctl through a real device server: ser2net in front of the
// simulator's pseudo-terminal, raw TCP and RFC 2217, and a relay that adds
// a round trip of 100 ms. Every operation leaves byte for byte what it
// leaves through the pseudo-terminal; a server that goes away in the middle
// of a backup fails it at once and keeps the old file; the link comes back
// when the server does.
#include <QtTest>

#include <QRegularExpression>

#include "common/tick.h"
#include "sim/door_station_sim.h"
#include "support/ctl_process.h"
#include "support/ser2net_process.h"
#include "support/tcp_relay.h"
#include "support/test_util.h"
#include "workspace/link_session.h"

namespace {

constexpr int WaitMs = 15000;

struct TRun {
    int Exit = -1;
    QByteArray Out;
    QByteArray Err;
};

// What one path leaves: what probe printed, the uploaded device file, the
// card backup, and the door station after the clear, the restore and two
// downloads.
struct TResults {
    QByteArray Probe;
    QByteArray Upload;
    QByteArray Backup;
    QByteArray Station;
};

// The door station the runs start from: cards, names, a room table, tags.
TSimState StartState(int Cards)
{
    TSimState s;
    s.Serial = QStringLiteral("2024000042");
    s.ProjectName = "Garden Court";
    s.DeviceName = "Block C";
    for (int a = 1; a <= 32; ++a) {
        s.Names[a - 1] = QStringLiteral("[%1]Flat %1").arg(a).toLatin1();
        s.RoomTable.append({QByteArray::number(2000 + a), QByteArray::number(a).rightJustified(2, '0')});
    }
    s.Cards = GeneratedCards(Cards);
    s.MCardAdd = QStringLiteral("00004242");
    return s;
}

// The device file with its time of writing left out, which differs by run.
QByteArray WithoutExportTime(const QByteArray &Utf16)
{
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(Utf16.constData()), Utf16.size() / 2);
    text.replace(QRegularExpression(QStringLiteral("ExportTime=\"[^\"]*\"")), QStringLiteral("ExportTime=\"\""));
    return text.toUtf8();
}

} // namespace

class TestDeviceServer : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TDoorStationSim> FSim;
    TSer2net FSer2net;
    TResults FThroughPty;

    QString File(const QString &Name) const { return FDir.filePath(Name); }

    TRun Run(const QString &Port, const QStringList &Args, int TimeoutMs = 300000)
    {
        QProcess ctl;
        StartVzr40ctl(ctl, FDir.path(), QStringList {QStringLiteral("--port"), Port, QStringLiteral("--quiet")} + Args);
        TRun run;
        if (!ctl.waitForFinished(TimeoutMs)) {
            ctl.kill();
            ctl.waitForFinished(10000);
            run.Err = "vzr40ctl did not end in time\n";
        }
        run.Exit = ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
        run.Out = ctl.readAllStandardOutput();
        run.Err += ctl.readAllStandardError();
        return run;
    }

    // The whole round on one path; Tag keeps its files apart.
    TResults Round(const QString &Port, const QString &Tag)
    {
        TResults r;
        FSim->SetState(StartState(40));
        auto ok = [&](const QStringList &Args) {
            const TRun run = Run(Port, Args);
            if (run.Exit != 0)
                qWarning("%s %s: %s", qPrintable(Port), qPrintable(Args.join(QLatin1Char(' '))), run.Err.constData());
            return run;
        };
        r.Probe = ok({QStringLiteral("probe")}).Out;
        ok({QStringLiteral("upload"), QStringLiteral("-o"), File(Tag + QStringLiteral(".ddx"))});
        r.Upload = WithoutExportTime(ReadBytes(File(Tag + QStringLiteral(".ddx"))));
        const QString backup = File(Tag + QStringLiteral(".acd"));
        ok({QStringLiteral("cards"), QStringLiteral("backup"), backup});
        r.Backup = ReadBytes(backup);
        ok({QStringLiteral("cards"), QStringLiteral("clear"), QStringLiteral("--yes"), QStringLiteral("--no-backup")});
        if (!FSim->State().Cards.isEmpty())
            qWarning("%s: the clear left cards", qPrintable(Port));
        ok({QStringLiteral("cards"), QStringLiteral("restore"), backup, QStringLiteral("--no-backup")});
        const QString other = QStringLiteral(VZR40_TEST_DATA "/windows_device.ddx");
        ok({QStringLiteral("download"), QStringLiteral("params"), other});
        ok({QStringLiteral("download"), QStringLiteral("roomtable"), other});
        const QString state = File(Tag + QStringLiteral(".json"));
        QString why;
        if (!SaveSimState(FSim->State(), state, &why))
            qWarning("%s", qPrintable(why));
        r.Station = ReadBytes(state);
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // Card backups before a clear go here, not to the user's folder.
        qputenv("XDG_DATA_HOME", File(QStringLiteral("data")).toLocal8Bit());
        TSimOptions o;
        o.PortDir = FDir.path();
        o.Port = 1;
        FSim = std::make_unique<TDoorStationSim>(o);
        QString why;
        QVERIFY2(FSim->Start(&why), qPrintable(why));
        QVERIFY2(FSer2net.Start(FSim->LinkPath(), FDir.path(), &why), qPrintable(why));
        FThroughPty = Round(QStringLiteral("1"), QStringLiteral("pty"));
        QVERIFY(FThroughPty.Probe.contains("serial: 2024000042"));
        QVERIFY(!FThroughPty.Backup.isEmpty());
    }

    void cleanupTestCase()
    {
        FSer2net.Stop();
        FSim.reset();
    }

    void sameAsThroughThePseudoTerminal_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("ser2net raw") << "raw";
        QTest::newRow("ser2net RFC 2217") << "rfc2217";
        QTest::newRow("100 ms round trip") << "relay";
    }
    void sameAsThroughThePseudoTerminal()
    {
        QFETCH(QString, path);
        std::unique_ptr<TTcpRelay> relay;
        QString port = QStringLiteral("socket://127.0.0.1:%1").arg(FSer2net.RawPort);
        if (path == QLatin1String("rfc2217")) {
            port = QStringLiteral("rfc2217://127.0.0.1:%1").arg(FSer2net.TelnetPort);
        } else if (path == QLatin1String("relay")) {
            relay = std::make_unique<TTcpRelay>(FSer2net.RawPort, TTcpRelay::TOptions {50, false});
            QVERIFY(relay->Start());
            port = QStringLiteral("socket://127.0.0.1:%1").arg(relay->Port());
        }
        const TResults r = Round(port, path);
        QCOMPARE(r.Probe, FThroughPty.Probe);
        QCOMPARE(r.Upload, FThroughPty.Upload);
        QCOMPARE(r.Backup, FThroughPty.Backup);
        QCOMPARE(r.Station, FThroughPty.Station);
    }

    // The one long run: every card a door station holds, over RFC 2217.
    void thousandCards()
    {
        const TSimState state = StartState(1000);
        FSim->SetState(state);
        const QString pty = File(QStringLiteral("1000-pty.acd"));
        const QString net = File(QStringLiteral("1000-rfc2217.acd"));
        QCOMPARE(Run(QStringLiteral("1"), {QStringLiteral("cards"), QStringLiteral("backup"), pty}).Exit, 0);
        const TRun run = Run(QStringLiteral("rfc2217://127.0.0.1:%1").arg(FSer2net.TelnetPort),
                             {QStringLiteral("cards"), QStringLiteral("backup"), net});
        QVERIFY2(run.Exit == 0, run.Err.constData());
        QCOMPARE(ReadBytes(net), ReadBytes(pty));
    }

    // ser2net goes in the middle of a backup: the command fails at once
    // with the reason, the earlier backup stays as it was; ser2net back,
    // the link of a running session comes back by itself.
    void serverGoesAndComesBack()
    {
        const int raw = FSer2net.RawPort;
        const QString url = QStringLiteral("socket://127.0.0.1:%1").arg(raw);
        const QString backup = File(QStringLiteral("kept.acd"));
        QVERIFY(WriteBytes(backup, "the earlier backup"));
        FSim->SetState(StartState(1000));
        // Slow enough replies that the backup is still running when the
        // server goes.
        TSimFaults slow;
        slow.SlowReplyMs = 20;
        FSim->SetFaults(slow);

        QProcess ctl;
        StartVzr40ctl(ctl, FDir.path(), {QStringLiteral("--port"), url, QStringLiteral("cards"), QStringLiteral("backup"), backup});
        ctl.setReadChannel(QProcess::StandardError);
        QVERIFY(WaitForLine(ctl, [](const QByteArray &Line) { return Line.startsWith("Uploading 20/"); }, WaitMs));
        FSer2net.Stop();
        const std::uint32_t stopped = GetTickCount32();
        QVERIFY(ctl.waitForFinished(WaitMs));
        const std::uint32_t took = TickDiff(stopped);
        qInfo("vzr40ctl failed %u ms after ser2net ended", took);
        QCOMPARE(ctl.exitCode(), 1);
        const QByteArray err = ctl.readAllStandardError();
        QVERIFY2(err.contains("error: "), err.constData());
        QCOMPARE(ReadBytes(backup), QByteArray("the earlier backup"));
        FSim->SetFaults(TSimFaults());

        QString why;
        TLinkSession session;
        TLinkPort port;
        TNetAddress address;
        QVERIFY(ParseNetUrl(url, address));
        port.Network = address;
        session.Start(port, 9615);
        QTRY_VERIFY_WITH_TIMEOUT(!session.Status().PortReason.isEmpty(), WaitMs);
        QCOMPARE(session.Status().PortReason, url + QStringLiteral(": connection refused"));
        QVERIFY2(FSer2net.Start(FSim->LinkPath(), FDir.path(), &why, raw, FSer2net.TelnetPort), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(session.Status().ModelValid, WaitMs);
    }
};

QTEST_GUILESS_MAIN(TestDeviceServer)
#include "tst_device_server.moc"
