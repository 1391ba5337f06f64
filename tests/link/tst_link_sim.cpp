// The serial port and the communication thread end to end, through a
// pseudo-terminal, against the door-station simulator.
#include <QtTest>

#include "common/tick.h"
#include "protocol/comm_thread.h"
#include "protocol/commands_card.h"
#include "protocol/commands_param.h"
#include "protocol/commands_roomtable.h"
#include "sim/door_station_sim.h"
#include "support/link_thread.h"
#include "support/test_util.h"

namespace {

// Builds a ready-to-send command of type T: whether a reply is wanted and its time-out in
// milliseconds are set before DoPacking is called. The caller owns the result and passes it
// dereferenced to ExecuteCommand, so it lives for that whole call.
template <class T>
std::unique_ptr<T> Packed(bool WantReturn, int TimeOut)
{
    auto cmd = std::make_unique<T>();
    cmd->SetWantReturnData(WantReturn);
    cmd->SetTimeOutLen(TimeOut);
    cmd->DoPacking();
    return cmd;
}

// Card-frame read with a 10 s limit. The tests expect frame n to start at card n*15: frame 1
// begins at card index 15, frame 0 at index 0.
std::unique_ptr<TDeviceCmd_C1_S> CardFrameRead(int FrameNo)
{
    auto cmd = std::make_unique<TDeviceCmd_C1_S>();
    cmd->SetFrameNo(FrameNo);
    cmd->SetWantReturnData(true);
    cmd->SetTimeOutLen(10000);
    cmd->DoPacking();
    return cmd;
}

// Counts the simulator's received frames with the given command code. Tests use it to see how
// often a command actually reached the bus, such as three writes when every acknowledgement is
// dropped.
int CountOf(const QList<TDoorStationSim::TReceived> &Frames, quint8 Code)
{
    int n = 0;
    for (const auto &f : Frames)
        if (f.Code == Code)
            ++n;
    return n;
}

// "812:   0A" -> (812, "0A")
QPair<std::uint32_t, QString> SplitLogLine(const QString &Line)
{
    // The separator is a colon and three spaces, four characters in all, hence mid(colon + 4). For
    // "812:   0A", colon is 3, left gives "812" and mid(7) gives "0A".
    const int colon = Line.indexOf(QStringLiteral(":   "));
    return {Line.left(colon).toUInt(), Line.mid(colon + 4)};
}

} // namespace

// Drives a real TRS485CommThread against a TDoorStationSim on a port link inside FDir. Each test
// starts from a fresh simulator and thread, which cleanup destroys.
class TestLinkSim : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TDoorStationSim> FSim;
    std::unique_ptr<TRS485CommThread> FThread;
    // Collects the models the thread reports, one entry per report. init clears it, so each test
    // row counts from zero.
    TModelLog FModels;

    // Puts the simulator on COM1, with its port link in the temporary directory that initTestCase
    // exports as VZR40_PORT_DIR.
    TSimOptions Options() const
    {
        TSimOptions o;
        o.Port = 1;
        o.PortDir = FDir.path();
        return o;
    }

    // Replaces any earlier simulator. On failure the error text is logged, so a failing QVERIFY
    // shows why the start failed.
    bool StartSim(const TSimOptions &Options)
    {
        FSim = std::make_unique<TDoorStationSim>(Options);
        QString error;
        const bool ok = FSim->Start(&error);
        if (!ok)
            qWarning() << error;
        return ok;
    }

    // The model log creates the thread into FThread for the given port, so reported models land in
    // FModels.
    void StartThread(int Port = 1) { FModels.StartThread(FThread, Port); }

    QStringList Models() const { return FModels.Models(); }

    // Waits until the thread knows the device, then clears the received frames and log lines. The
    // counts a test checks afterwards then cover only its own commands, not the detection traffic.
    void StartLinked(const TSimOptions &Options)
    {
        QVERIFY(StartSim(Options));
        StartThread();
        QVERIFY(WaitUntil([&] { return DeviceKnown(*FThread); }, 10000));
        FSim->ClearReceived();
        FThread->TakeLogLines();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // Set before any simulator or thread starts, so both resolve COM names inside the
        // temporary directory.
        qputenv("VZR40_PORT_DIR", FDir.path().toLocal8Bit());
    }

    void init()
    {
        FModels.Clear();
    }

    void cleanup()
    {
        // The thread is destroyed before the simulator, while the simulator's end of the port
        // still exists.
        FThread.reset();
        FSim.reset();
    }

    // A door station that appears is asked its model once and reported once;
    // one that stays is not asked again. Another model is reported as well:
    // refusing it is the main window's business.
    void detection_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("VZR40") << "VZR40";
        // A model other than VZR40 must still be reported; only its name differs.
        QTest::newRow("another model") << "KZ-7";
    }
    void detection()
    {
        QFETCH(QString, model);
        TSimOptions options = Options();
        options.Model = model;
        QVERIFY(StartSim(options));
        StartThread();
        // Detection is asynchronous, so the test polls for the first report instead of checking at
        // once.
        QVERIFY(WaitUntil([&] { return !Models().isEmpty(); }, 10000));
        QCOMPARE(Models(), QStringList {model});
        QCOMPARE(FThread->DeviceType(), model);
        QVERIFY(FThread->Connected());

        // Three link-check periods later: still linked, never asked again.
        QThread::msleep(1600);
        QVERIFY(FThread->DeviceLinked());
        QCOMPARE(Models().size(), 1);
        // Both counts staying at one after the wait shows the linked device is not re-queried or
        // re-acknowledged.
        QCOMPARE(CountOf(FSim->ReceivedFrames(), 0x37), 1);
        QCOMPARE(FSim->HostAckCount(), 1);
    }

    void commands_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("stuff");
        QTest::newRow("read with a reply") << "read" << false;
        QTest::newRow("write without a reply") << "write" << false;
        QTest::newRow("card frame") << "cards" << false;
        QTest::newRow("card frame full of doubled markers") << "cards" << true;
    }
    void commands()
    {
        QFETCH(QString, kind);
        QFETCH(bool, stuff);
        TSimOptions options = Options();
        // With 40 cards, frame 1 (cards 15 to 29) is fully populated, so the reply must carry at
        // least one card.
        options.Cards = 40;
        // Stuff makes the simulator fill the frame with doubled markers, so the reply decoding is
        // exercised on escaped bytes.
        options.Faults.Stuff = stuff;
        StartLinked(options);

        TCmdExecuteResult result;
        if (kind == QLatin1String("read")) {
            FThread->ExecuteCommand(*Packed<TDeviceCmd_31_S>(true, 2000), result);
            QVERIFY(result.ExecuteSucc);
            auto *reply = dynamic_cast<TDeviceCmd_31_R *>(result.ReturnCmd.get());
            QVERIFY(reply);
            QCOMPARE(reply->Modal(), QStringLiteral("VZR40"));
            QCOMPARE(reply->Serial(), QStringLiteral("0123456789"));
        } else if (kind == QLatin1String("write")) {
            FThread->ExecuteCommand(*Packed<TDeviceCmd_35_S>(false, 5000), result);
            QVERIFY(result.ExecuteSucc);
            QVERIFY(!result.ReturnCmd);
        } else {
            FThread->ExecuteCommand(*CardFrameRead(1), result);
            QVERIFY(result.ExecuteSucc);
            auto *reply = dynamic_cast<TDeviceCmd_C1_R *>(result.ReturnCmd.get());
            QVERIFY(reply);
            const QList<TSimCard> cards = FSim->State().Cards;
            QCOMPARE(reply->FrameNo(), 1);
            QVERIFY(reply->CardCount() > 0);
            // Frame 1 starts at card index 15, so reply entry i is compared with card 15 + i.
            const int first = 15;
            for (int i = 0; i < reply->CardCount(); ++i) {
                QCOMPARE(reply->CardNoAt(i), cards.at(first + i).CardNo);
                QCOMPARE(reply->RoomNoAt(i), cards.at(first + i).UserCode);
            }
        }
        QVERIFY(!result.ExecuteTimeOut);
        QVERIFY(result.ErrorStr.isEmpty());
        // StartLinked cleared detection traffic, so exactly one received frame means the command
        // went out once, with no retry.
        QCOMPARE(FSim->ReceivedFrames().size(), 1);

        // Every line is "tick:   HEX"; a data reply is followed at once by
        // the host's acknowledgement, and only a data reply gets one.
        const QStringList log = FThread->TakeLogLines();
        // Each line is a decimal tick, a colon and three spaces, then one or more upper-case hex
        // byte pairs.
        static const QRegularExpression form(QStringLiteral("^\\d+:   ([0-9A-F]{2})+$"));
        for (const QString &line : log)
            QVERIFY2(form.match(line).hasMatch(), qPrintable(line));
        const QString hostAck = QStringLiteral("02B13031304403");
        int acks = 0;
        for (int i = 0; i < log.size(); ++i) {
            if (SplitLogLine(log[i]).second != hostAck)
                continue;
            ++acks;
            QVERIFY(i >= 1);
            const QString before = SplitLogLine(log[i - 1]).second;
            // The line before an acknowledgement must be longer than the 14-character
            // acknowledgement itself and must not begin with 02B0. Only a data reply may precede
            // it.
            QVERIFY2(before.size() > 14 && !before.startsWith(QStringLiteral("02B0")), qPrintable(before));
        }
        // The write asked for no reply and gets no acknowledgement. The read and the card frame
        // each get exactly one.
        QCOMPARE(acks, kind == QLatin1String("write") ? 0 : 1);
        // The simulator may not have processed the last acknowledgement yet, so its count is
        // awaited rather than compared at once.
        QVERIFY(WaitUntil([&] { return FSim->HostAckCount() == acks; }, 2000));
    }

    // A device that answers polls but never acknowledges: three writes, each
    // after a poll and at least 100 ms after the previous attempt ended.
    void unacknowledgedWrites()
    {
        StartLinked(Options());
        TSimFaults faults;
        // DropAck is a fraction, as in the faulty-bus test. 1 drops every acknowledgement, so each
        // attempt fails.
        faults.DropAck = 1;
        FSim->SetFaults(faults);
        TCmdExecuteResult result;
        FThread->ExecuteCommand(*Packed<TDeviceCmd_35_S>(false, 5000), result);
        QVERIFY(!result.ExecuteSucc);
        QVERIFY(result.ExecuteTimeOut);
        // Three attempts in all reach the simulator before the command gives up with a time-out.
        QCOMPARE(CountOf(FSim->ReceivedFrames(), 0x35), 3);

        const QStringList log = FThread->TakeLogLines();
        QList<std::uint32_t> writes;
        for (int i = 0; i < log.size(); ++i) {
            const auto [tick, hex] = SplitLogLine(log[i]);
            if (!hex.startsWith(QStringLiteral("0235")))
                continue;
            QVERIFY(i >= 2);
            // The two lines before each write must be 0A then 0B, the exchange the test's own
            // comment calls a poll.
            QCOMPARE(SplitLogLine(log[i - 2]).second, QStringLiteral("0A"));
            QCOMPARE(SplitLogLine(log[i - 1]).second, QStringLiteral("0B"));
            writes << tick;
        }
        QCOMPARE(writes.size(), 3);
        // The ticks of consecutive writes must be at least 100 apart; logs at 812 and 930, for
        // example, are 118 apart.
        QVERIFY(TickDiffAt(writes[0], writes[1]) >= 100);
        QVERIFY(TickDiffAt(writes[1], writes[2]) >= 100);
    }

    // Nothing answers: the command fails after its time-out, and the bus
    // has carried only polls.
    void noDevice_data()
    {
        QTest::addColumn<bool>("port");
        QTest::newRow("silent bus") << true;
        QTest::newRow("no port") << false;
    }
    void noDevice()
    {
        QFETCH(bool, port);
        const QString missing = FDir.filePath(QStringLiteral("COM7"));
        if (port) {
            TSimOptions options = Options();
            options.Faults.Absent = true;
            QVERIFY(StartSim(options));
            StartThread(1);
        } else {
            // A link to a file that does not exist makes COM7 a port that cannot be opened.
            QVERIFY(QFile::link(FDir.filePath(QStringLiteral("gone")), missing));
            StartThread(7);
        }
        QVERIFY(WaitUntil([&] { return FThread->IsRunning(); }, 5000));
        if (port)
            QVERIFY(WaitUntil([&] { return FThread->Connected(); }, 5000));
        else
            QVERIFY(WaitUntil([&] { return FThread->PortError() != TPortError::None; }, 5000));
        QCOMPARE(FThread->Connected(), port);
        if (!port) {
            QCOMPARE(int(FThread->PortError()), int(TPortError::NoSuchPort));
            // The error text names the COM port, then the path it resolves to, then the reason.
            QCOMPARE(FThread->PortErrorText(), QStringLiteral("COM7 (%1): no such port").arg(missing));
        }

        const std::uint32_t start = GetTickCount32();
        TCmdExecuteResult result;
        FThread->ExecuteCommand(*Packed<TDeviceCmd_31_S>(true, 2000), result);
        const std::uint32_t spent = TickDiff(start);
        QVERIFY(!result.ExecuteSucc);
        QVERIFY(result.ExecuteTimeOut);
        QVERIFY(!result.ReturnCmd);
        // 3900 bounds both cases: the 2000 ms limit plus margin, and far more than a missing port
        // should take.
        QVERIFY2(spent < 3900, qPrintable(QString::number(spent)));
        QVERIFY(!FThread->DeviceLinked());
        // An open port waits for the device up to the command's limit; a
        // missing port can bring no reply, so the command fails at once.
        if (port)
            QVERIFY(spent >= 2000);

        const QStringList log = FThread->TakeLogLines();
        for (const QString &line : log)
            QCOMPARE(SplitLogLine(line).second, QStringLiteral("0A"));
        // A missing port sends nothing, so its log is empty. An open silent port logs its polls,
        // and only polls.
        QCOMPARE(log.isEmpty(), !port);
        if (port)
            QVERIFY(FSim->ReceivedFrames().isEmpty());
        else
            QFile::remove(missing);
    }

    // While tracing, the device's records are queued and not acknowledged.
    void tracing()
    {
        StartLinked(Options());
        FThread->SetTracing(true);
        TCmdExecuteResult result;
        FThread->ExecuteCommand(*Packed<TDeviceCmd_90_S>(false, 2000), result);
        QVERIFY(result.ExecuteSucc);
        // Taken after tracing began. The count must stay the same after five records arrive,
        // showing none were acknowledged.
        const int acks = FSim->HostAckCount();
        FSim->SendTrace(5);
        std::vector<std::unique_ptr<TDeviceCmd_91_R>> records;
        // TakeTraceRecords hands over what is queued so far, so records are gathered across polls
        // until five have arrived.
        QVERIFY(WaitUntil([&] {
            for (auto &r : FThread->TakeTraceRecords())
                records.push_back(std::move(r));
            return records.size() >= 5;
        }, 10000));
        QCOMPARE(int(records.size()), 5);
        QCOMPARE(FSim->HostAckCount(), acks);
        QVERIFY(FThread->DeviceLinked());

        // The thread stays linked while tracing, so the closing command still succeeds.
        FThread->ExecuteCommand(*Packed<TDeviceCmd_92_S>(false, 500), result);
        QVERIFY(result.ExecuteSucc);
        FThread->SetTracing(false);
    }

    // Two threads on two door stations in one process, driven at the same
    // time: each command is answered by its own thread's station.
    void twoThreadsTwoStations()
    {
        TSimOptions second = Options();
        second.Port = 2;
        // A distinct serial lets each reply show which station answered it.
        second.Serial = QStringLiteral("2222222222");
        auto other = std::make_unique<TDoorStationSim>(second);
        QVERIFY(other->Start());
        StartLinked(Options());
        std::unique_ptr<TRS485CommThread> otherThread;
        // The second thread gets its own model log, so its reports do not mix with FModels.
        TModelLog otherModels;
        otherModels.StartThread(otherThread, 2);
        QVERIFY(WaitUntil([&] { return DeviceKnown(*otherThread); }, 10000));

        const auto ask = [](TRS485CommThread &Thread, QStringList &Serials) {
            for (int i = 0; i < 20; ++i) {
                TCmdExecuteResult result;
                Thread.ExecuteCommand(*Packed<TDeviceCmd_31_S>(true, 2000), result);
                const auto *reply = dynamic_cast<TDeviceCmd_31_R *>(result.ReturnCmd.get());
                Serials << (reply ? reply->Serial() : QStringLiteral("failed"));
            }
        };
        QStringList firstSerials;
        QStringList otherSerials;
        // Twenty requests run on each thread at the same time, one set from a std::thread. A reply
        // crossing over shows up as the wrong serial, and a failure as "failed".
        std::thread caller([&] { ask(*otherThread, otherSerials); });
        ask(*FThread, firstSerials);
        caller.join();
        QCOMPARE(firstSerials, QStringList(20, QStringLiteral("0123456789")));
        QCOMPARE(otherSerials, QStringList(20, QStringLiteral("2222222222")));
        otherThread.reset();
    }

    // Pulling the converter closes the port at once and loses the device;
    // once it is back, the thread opens it again and finds the device as a
    // new one, asking its model again.
    void unplugAndPlug()
    {
        StartLinked(Options());
        QCOMPARE(Models().size(), 1);
        FSim->Unplug();
        QVERIFY(WaitUntil([&] { return !FThread->Connected(); }, 2000));
        QVERIFY(WaitUntil([&] { return !FThread->DeviceLinked(); }, 2000));
        QVERIFY(FThread->DeviceType().isEmpty());
        QVERIFY(FThread->PortError() == TPortError::Lost || FThread->PortError() == TPortError::NoSuchPort);
        // After 300 ms the thread still has not reopened the port while the converter is gone.
        QThread::msleep(300);
        QVERIFY(!FThread->Connected());

        QVERIFY(FSim->Plug());
        QVERIFY(WaitUntil([&] { return FThread->Connected(); }, 5000));
        QCOMPARE(int(FThread->PortError()), int(TPortError::None));
        QVERIFY(WaitUntil([&] { return FThread->DeviceLinked(); }, 5000));
        // Re-detection adds a second report to the model log, which already held one from
        // StartLinked.
        QVERIFY(WaitUntil([&] { return Models().size() == 2; }, 5000));
        QCOMPARE(FThread->DeviceType(), QStringLiteral("VZR40"));
        TCmdExecuteResult result;
        FThread->ExecuteCommand(*Packed<TDeviceCmd_31_S>(true, 2000), result);
        QVERIFY(result.ExecuteSucc);
        QVERIFY(dynamic_cast<TDeviceCmd_31_R *>(result.ReturnCmd.get()));
    }

    // The thread holds the port: anyone else is told it is busy.
    void secondOpenIsBusy()
    {
        StartLinked(Options());
        TMy485Comm other;
        other.SetComPort(1);
        // The thread already holds COM1, so a direct open fails with Busy. The text names the
        // simulator's link path.
        QVERIFY(!other.Open());
        QCOMPARE(int(other.LastError()), int(TPortError::Busy));
        QCOMPARE(other.LastErrorText(), QStringLiteral("COM1 (%1): busy (held by another program)").arg(FSim->LinkPath()));

        TRS485CommThread second;
        second.SetComPort(1);
        second.Start();
        // A second thread on the same port keeps seeing Busy, and the first thread stays connected
        // throughout.
        QVERIFY(WaitUntil([&] { return second.PortError() == TPortError::Busy; }, 5000));
        QVERIFY(!second.Connected());
        QVERIFY(FThread->Connected());
    }

    // Noise, bad checksums and dropped acknowledgements on the bus: every
    // command either fails or returns exactly the frame it asked for.
    void faultyBusNeverGivesAWrongReply()
    {
        TSimOptions options = Options();
        // 300 cards fill all 20 frames read below: 20 frames of 15 cards each.
        options.Cards = 300;
        StartLinked(options);
        TSimFaults faults;
        // Noise, BadChecksum and DropAck are fractions of traffic affected. Stuff adds doubled
        // markers on top.
        faults.Noise = 0.3;
        faults.BadChecksum = 0.2;
        faults.DropAck = 0.1;
        faults.Stuff = true;
        FSim->SetFaults(faults);
        const QList<TSimCard> cards = FSim->State().Cards;
        int good = 0;
        for (int frame = 0; frame < 20; ++frame) {
            auto cmd = CardFrameRead(frame);
            // A short limit keeps twenty frames on a noisy bus within test time. A lost exchange
            // just counts as a failure.
            cmd->SetTimeOutLen(600);
            TCmdExecuteResult result;
            FThread->ExecuteCommand(*cmd, result);
            // Exactly one of success or time-out must be set; any other combination fails the
            // test.
            QVERIFY(result.ExecuteSucc != result.ExecuteTimeOut);
            if (!result.ExecuteSucc)
                continue;
            auto *reply = dynamic_cast<TDeviceCmd_C1_R *>(result.ReturnCmd.get());
            QVERIFY(reply);
            QCOMPARE(reply->FrameNo(), frame);
            // The first card of frame n is card n*15; frame 3, for example, must start with card
            // 45.
            QCOMPARE(reply->CardNoAt(0), cards.at(frame * 15).CardNo);
            ++good;
        }
        // At least one frame must get through despite the faults.
        QVERIFY(good > 0);
        QVERIFY(FThread->Connected());
    }
};

QTEST_GUILESS_MAIN(TestLinkSim)
#include "tst_link_sim.moc"
