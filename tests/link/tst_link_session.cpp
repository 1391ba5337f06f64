// The link session against the door-station simulator: the one status it
// gives, the report of a newly found door station, and that a report of a
// thread it stopped never comes out.
#include <QtTest>

#include <atomic>

#include "l10n/language_str.h"
#include "protocol/commands_param.h"
#include "pty_pair.h"
#include "sim/door_station_sim.h"
#include "workspace/link_session.h"

constexpr int WaitMs = 10000;

class TestLinkSession : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TDoorStationSim> FSim;

    bool StartSim(const QString &Model, bool Absent = false)
    {
        TSimOptions o;
        o.Port = 1;
        o.PortDir = FDir.path();
        o.Model = Model;
        o.Faults.Absent = Absent;
        FSim = std::make_unique<TDoorStationSim>(o);
        return FSim->Start();
    }

    // COM<Port> leads nowhere, whatever /dev/ttyUSB the machine has.
    bool MissingPort(int Port) const
    {
        return QFile::link(FDir.filePath(QStringLiteral("nowhere")), FDir.filePath(QStringLiteral("COM%1").arg(Port)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        qputenv("VZR40_PORT_DIR", FDir.path().toLocal8Bit());
        QVERIFY(MissingPort(2));
    }

    void cleanup() { FSim.reset(); }

    void status_data()
    {
        QTest::addColumn<QString>("bus");
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("modelValid");
        QTest::newRow("no such port") << "missing" << false << false << "" << false;
        QTest::newRow("port open, nothing on the bus") << "silent" << true << false << "" << false;
        QTest::newRow("door station linked") << "VZR40" << true << true << "VZR40" << true;
        QTest::newRow("five characters decide") << "VZR40-B" << true << true << "VZR40-B" << true;
        QTest::newRow("another model") << "KZR70" << true << true << "KZR70" << false;
    }
    void status()
    {
        QFETCH(QString, bus);
        QFETCH(bool, portOpen);
        QFETCH(bool, linked);
        QFETCH(QString, model);
        QFETCH(bool, modelValid);
        if (bus != QLatin1String("missing"))
            QVERIFY(StartSim(bus == QLatin1String("silent") ? QStringLiteral("VZR40") : bus, bus == QLatin1String("silent")));
        TLinkSession session;
        QCOMPARE(session.Status(), TLinkStatus());
        session.Start(bus == QLatin1String("missing") ? 2 : 1, 9615);
        QTRY_VERIFY_WITH_TIMEOUT(session.Status().PortOpen == portOpen && session.Status().Model == model
                                     && (portOpen || !session.Status().PortReason.isEmpty()),
                                 WaitMs);
        const TLinkStatus s = session.Status();
        QCOMPARE(s.Linked, linked);
        QCOMPARE(s.ModelValid, modelValid);
        if (!portOpen) {
            QVERIFY2(s.PortReason.contains(QStringLiteral("no such port")), qPrintable(s.PortReason));
            QVERIFY2(s.PortAdvice.contains(QStringLiteral("Check that the converter")), qPrintable(s.PortAdvice));
        } else {
            QCOMPARE(s.PortReason, QString());
            QCOMPARE(s.PortAdvice, QString());
        }
        session.Stop();
        QCOMPARE(session.Status(), TLinkStatus());
    }

    // A converter that takes nothing: the port is open, and the status
    // says why no door station answers; the reason goes once data moves.
    void stalledConverter()
    {
        TPtyPair pty;
        QVERIFY(pty.LinkAs(FDir.filePath(QStringLiteral("COM3"))));
        TLinkSession session;
        session.Start(3, 9615);
        QTRY_VERIFY_WITH_TIMEOUT(session.Status().PortOpen, WaitMs);
        QVERIFY(pty.FillSlaveOutput() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!session.Status().PortReason.isEmpty(), WaitMs);
        const TLinkStatus s = session.Status();
        QVERIFY(s.PortOpen);
        QVERIFY(!s.Linked);
        QCOMPARE(s.PortReason, Txt::APP_PortStalled.arg(QStringLiteral("COM3 (%1)").arg(FDir.filePath(QStringLiteral("COM3")))));
        QCOMPARE(s.PortAdvice, Txt::APP_PortAdviceStalled);

        QTRY_VERIFY_WITH_TIMEOUT((pty.Drain(), session.Status().PortReason.isEmpty()), WaitMs);
        QVERIFY(session.Status().PortOpen);
        session.Stop();
    }

    // A new door station is reported once, with its model judged.
    void newDevice_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("valid");
        QTest::newRow("VZR40") << "VZR40" << true;
        QTest::newRow("another model") << "KZR70" << false;
    }
    void newDevice()
    {
        QFETCH(QString, model);
        QFETCH(bool, valid);
        QVERIFY(StartSim(model));
        TLinkSession session;
        std::atomic<int> notices {0};
        session.SetOnNewDevice([&notices] { ++notices; });
        session.Start(1, 9615);
        QTRY_VERIFY_WITH_TIMEOUT(notices > 0, WaitMs);
        const std::optional<TDeviceIdentity> device = session.TakeNewDevice();
        QVERIFY(device);
        QCOMPARE(device->Model, model);
        QCOMPARE(device->ModelValid, valid);
        QVERIFY(!session.TakeNewDevice());
    }

    // A port change starts a new thread: what the old one found and nobody
    // took yet is not handed out as if the new one had found it.
    void reportOfStoppedThreadDropped()
    {
        QVERIFY(StartSim(QStringLiteral("VZR40")));
        TLinkSession session;
        std::atomic<int> notices {0};
        session.SetOnNewDevice([&notices] { ++notices; });
        session.Start(1, 9615);
        QTRY_VERIFY_WITH_TIMEOUT(notices > 0, WaitMs);
        session.Restart(2, 9615);
        QCOMPARE(session.Port(), 2);
        QVERIFY(!session.TakeNewDevice());
        session.Stop();
        QVERIFY(!session.Running());
        QVERIFY(!session.TakeNewDevice());
    }

    // With a pump, the link runs it while an exchange waits for the paced
    // reply; an exchange asked for from inside the pump fails at once, and
    // the waiting one still gets its reply. Without one it waits plainly.
    void waitPump()
    {
        TSimOptions o;
        o.Port = 1;
        o.PortDir = FDir.path();
        o.Pace = true;
        FSim = std::make_unique<TDoorStationSim>(o);
        QVERIFY(FSim->Start());
        TLinkSession session;
        session.Start(1, 9615);
        QTRY_VERIFY_WITH_TIMEOUT(session.Link().DeviceLinked(), WaitMs);
        TDeviceLink &link = session.Link();
        int pumped = 0;
        int nestedFailed = 0;
        link.SetWaitPump([&] {
            if (pumped++ > 0)
                return;
            TDeviceCmd_31_S nested;
            nested.SetWantReturnData(true);
            nested.DoPacking();
            TCmdExecuteResult result;
            link.Execute(nested, result);
            nestedFailed += result.ExecuteTimeOut && !result.ExecuteSucc ? 1 : 0;
        });
        TDeviceCmd_31_S cmd;
        cmd.SetWantReturnData(true);
        cmd.DoPacking();
        TCmdExecuteResult result;
        link.Execute(cmd, result);
        QVERIFY(result.ExecuteSucc);
        QVERIFY(dynamic_cast<TDeviceCmd_31_R *>(result.ReturnCmd.get()));
        // The paced exchange takes tens of milliseconds.
        QVERIFY2(pumped >= 2, qPrintable(QString::number(pumped)));
        QCOMPARE(nestedFailed, 1);
        int sent = 0;
        for (const auto &frame : FSim->ReceivedFrames())
            sent += frame.Code == 0x31 ? 1 : 0;
        QCOMPARE(sent, 1);

        link.SetWaitPump({});
        pumped = 0;
        link.Execute(cmd, result);
        QVERIFY(result.ExecuteSucc);
        QCOMPARE(pumped, 0);
    }
};

QTEST_GUILESS_MAIN(TestLinkSession)
#include "tst_link_session.moc"
