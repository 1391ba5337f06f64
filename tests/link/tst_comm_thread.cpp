// The communication thread against a scripted door station: the timings and
// byte sequences the simulator does not produce.
#include <QtTest>

#include <atomic>
#include <thread>

#include "common/tick.h"
#include "fake_station.h"
#include "protocol/comm_thread.h"
#include "protocol/commands_card.h"
#include "protocol/commands_param.h"
#include "protocol/commands_roomtable.h"
#include "protocol/frame_codec.h"
#include "support/link_thread.h"
#include "support/test_util.h"

namespace {

std::unique_ptr<TDeviceCmd_34_S> NameSlotsRead(int TimeOut = 2000)
{
    auto cmd = std::make_unique<TDeviceCmd_34_S>();
    cmd->SetWantReturnData(true);
    cmd->SetTimeOutLen(TimeOut);
    cmd->DoPacking();
    return cmd;
}

std::unique_ptr<TDeviceCmd_35_S> NameListBegin()
{
    auto cmd = std::make_unique<TDeviceCmd_35_S>();
    cmd->SetTimeOutLen(5000);
    cmd->DoPacking();
    return cmd;
}

// The five flag bytes of a 0x34 reply as FrameExists reports them.
QByteArray FlagsOf(const TDeviceCmd_34_R &Reply)
{
    QByteArray flags(5, '\0');
    for (int i = 0; i < 35; ++i)
        if (Reply.FrameExists(i))
            flags[i / 7] = char(flags.at(i / 7) | (1 << (i % 7)));
    return flags;
}

QByteArray NameSlotsReply(const QByteArray &Flags, bool Stuffed = false)
{
    return StationFrame(0x34, "0" + Flags, Stuffed);
}

// A port on this computer that reports a device server's way to the line;
// the scripted station takes that time itself.
class TFarPort : public TMy485Comm {
public:
    explicit TFarPort(int DelayMs) : FDelayMs(DelayMs) {}
    int LineDelayMs() const override { return FDelayMs; }

private:
    int FDelayMs;
};

} // namespace

class TestCommThread : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TFakeStation> FStation;
    std::unique_ptr<TRS485CommThread> FThread;
    TModelLog FModels;

    // Waits until no poll has come for a link-check period: a check that
    // had begun before detection or tracing changed has then ended.
    bool LinkChecksSettled()
    {
        const std::uint32_t since = GetTickCount32();
        return WaitUntil([&] {
            std::uint32_t last = since;
            for (const TBusEvent &e : FStation->Events())
                if (e.Kind == TBusEvent::Poll && TickDiffAt(last, e.Tick) < 0x80000000u)
                    last = e.Tick;
            return TickDiff(last) > 600;
        }, 10000);
    }

    void StartLinked(int LineDelayMs = 0)
    {
        FModels.StartThread(FThread, 1, LineDelayMs ? std::make_unique<TFarPort>(LineDelayMs) : nullptr);
        QVERIFY(WaitUntil([&] { return DeviceKnown(*FThread); }, 10000));
        // The model reply is acknowledged before the model is known; that
        // acknowledgement belongs to the start, not to the test.
        QVERIFY(FStation->WaitFrames(0xB1, 1, 5000));
        FStation->ClearEvents();
        FThread->TakeLogLines();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        qputenv("VZR40_PORT_DIR", FDir.path().toLocal8Bit());
    }

    void init()
    {
        FStation = std::make_unique<TFakeStation>(FDir.path() + QStringLiteral("/COM1"));
        QVERIFY(FStation->Plug());
        FModels.Clear();
        StartLinked();
        FThread->ClearTraceRecords();
    }

    void cleanup()
    {
        FThread.reset();
        FStation.reset();
    }

    // A reply with every marker doubled, one of them the last data byte after
    // an earlier one, arrives as the device meant it.
    void stuffedReplyArrivesClean_data()
    {
        QTest::addColumn<QByteArray>("flags");
        QTest::newRow("ETX last after an earlier ETX") << QByteArray::fromHex("0341424303");
        QTest::newRow("STX last after an earlier STX") << QByteArray::fromHex("0241424302");
        QTest::newRow("ETX then STX") << QByteArray::fromHex("0300000002");
        QTest::newRow("all markers") << QByteArray::fromHex("0302030203");
        QTest::newRow("no markers") << QByteArray::fromHex("0141007F00");
    }
    void stuffedReplyArrivesClean()
    {
        QFETCH(QByteArray, flags);
        FStation->SetResponder([&](const QByteArray &Frame) {
            if (std::uint8_t(Frame.at(1)) == 0x34)
                return StationAck() + NameSlotsReply(flags, true);
            return TFakeStation::DefaultReply(Frame);
        });
        auto cmd = NameSlotsRead();
        TCmdExecuteResult result;
        FThread->ExecuteCommand(*cmd, result);
        QVERIFY(result.ExecuteSucc);
        auto *reply = dynamic_cast<TDeviceCmd_34_R *>(result.ReturnCmd.get());
        QVERIFY(reply);
        QCOMPARE(FlagsOf(*reply).toHex(), flags.toHex());
        QCOMPARE(FStation->FrameCount(0x34), 1);
    }

    // Garbage in place of the reply is dropped; it never counts as a reply,
    // and a good reply right after it still does.
    void badInputIsDropped_data()
    {
        QTest::addColumn<QByteArray>("garbage");
        QTest::addColumn<bool>("thenReply");
        const QByteArray good = NameSlotsReply(QByteArray::fromHex("0101010101"));
        QByteArray badSum = good;
        badSum[badSum.size() - 2] = char(badSum.at(badSum.size() - 2) + 1);
        QByteArray shortLen = good;
        shortLen[3] = char(0x33);   // says 3 data bytes, carries 6
        QByteArray hexLen = good;
        hexLen[2] = char(0x3A);     // not decimal
        QByteArray huge = QByteArray::fromHex("02343330");   // 300 data bytes
        huge += QByteArray(300, 'A');
        const QByteArray noise = QByteArray::fromHex("FF0A0B00550D");

        QTest::newRow("noise") << noise << true;
        QTest::newRow("bad checksum") << badSum << true;
        QTest::newRow("wrong length") << shortLen << true;
        QTest::newRow("non-decimal length") << hexLen << true;
        QTest::newRow("length above 255") << huge << true;
        QTest::newRow("truncated") << good.left(8) << false;
        QTest::newRow("bad checksum alone") << badSum << false;
    }
    void badInputIsDropped()
    {
        QFETCH(QByteArray, garbage);
        QFETCH(bool, thenReply);
        const QByteArray good = NameSlotsReply(QByteArray::fromHex("0101010101"));
        FStation->SetResponder([&](const QByteArray &Frame) {
            if (std::uint8_t(Frame.at(1)) == 0x34)
                return StationAck() + garbage + (thenReply ? good : QByteArray());
            return TFakeStation::DefaultReply(Frame);
        });
        auto cmd = NameSlotsRead(1000);
        TCmdExecuteResult result;
        FThread->ExecuteCommand(*cmd, result);
        if (thenReply) {
            QVERIFY(result.ExecuteSucc);
            auto *reply = dynamic_cast<TDeviceCmd_34_R *>(result.ReturnCmd.get());
            QVERIFY(reply);
            QCOMPARE(FlagsOf(*reply).toHex(), QByteArray("0101010101"));
        } else {
            QVERIFY(!result.ExecuteSucc);
            QVERIFY(result.ExecuteTimeOut);
            QVERIFY(!result.ReturnCmd);
        }

        // The link carries on.
        FStation->SetResponder(&TFakeStation::DefaultReply);
        auto write = NameListBegin();
        FThread->ExecuteCommand(*write, result);
        QVERIFY(result.ExecuteSucc);
        QVERIFY(FThread->Connected());
    }

    // An acknowledgement with non-decimal length bytes is not an
    // acknowledgement: the command is written again instead of being stuck
    // until its caller gives up.
    void garbledAckMeansAnotherWrite()
    {
        std::atomic<int> seen {0};
        FStation->SetResponder([&](const QByteArray &Frame) {
            if (std::uint8_t(Frame.at(1)) == 0x35 && seen++ == 0)
                return QByteArray::fromHex("02B03A30304303");
            return TFakeStation::DefaultReply(Frame);
        });
        auto cmd = NameListBegin();
        TCmdExecuteResult result;
        const std::uint32_t start = GetTickCount32();
        FThread->ExecuteCommand(*cmd, result);
        QVERIFY(result.ExecuteSucc);
        QCOMPARE(FStation->FrameCount(0x35), 2);
        QVERIFY(TickDiff(start) < 5000);
    }

    // Two writes go unanswered, the third is acknowledged: its data reply is
    // as good as any and completes the command.
    void thirdAcknowledgedWriteGetsItsReply()
    {
        std::atomic<int> seen {0};
        FStation->SetResponder([&](const QByteArray &Frame) {
            if (std::uint8_t(Frame.at(1)) == 0x34)
                return ++seen < 3 ? QByteArray() : StationAck() + NameSlotsReply(QByteArray::fromHex("0700000000"));
            return TFakeStation::DefaultReply(Frame);
        });
        auto cmd = NameSlotsRead();
        TCmdExecuteResult result;
        FThread->ExecuteCommand(*cmd, result);
        QVERIFY(result.ExecuteSucc);
        auto *reply = dynamic_cast<TDeviceCmd_34_R *>(result.ReturnCmd.get());
        QVERIFY(reply);
        QVERIFY(reply->FrameExists(2));

        QList<std::uint32_t> ticks;
        for (const TBusEvent &e : FStation->Events())
            if (e.Kind == TBusEvent::Frame && std::uint8_t(e.Bytes.at(1)) == 0x34)
                ticks << e.Tick;
        QCOMPARE(ticks.size(), 3);
        QVERIFY(TickDiffAt(ticks[0], ticks[1]) >= 100);
        QVERIFY(TickDiffAt(ticks[1], ticks[2]) >= 100);
    }

    // The caller gives up (its time-out + 2000 ms) while the thread still
    // waits for that command's reply. Whatever ends that wait, a late reply
    // or the wait's own time-out, must not complete the caller's next
    // command, which is then written and answered on its own.
    void lateOutcomeNeverCompletesNextCommand_data()
    {
        QTest::addColumn<bool>("lateReply");
        QTest::newRow("late reply") << true;
        QTest::newRow("late time-out") << false;
    }
    void lateOutcomeNeverCompletesNextCommand()
    {
        QFETCH(bool, lateReply);
        const QByteArray firstFlags = QByteArray::fromHex("0100000000");
        const QByteArray secondFlags = QByteArray::fromHex("0000000040");
        std::atomic<int> seen {0};
        FStation->SetResponder([&](const QByteArray &Frame) {
            if (std::uint8_t(Frame.at(1)) != 0x34)
                return TFakeStation::DefaultReply(Frame);
            // The first is acknowledged and never answered in time.
            return seen++ == 0 ? StationAck() : StationAck() + NameSlotsReply(secondFlags);
        });

        // Silent for 2.5 s: the first write, and so the start of the
        // thread's reply wait, comes more than 2000 ms after placing.
        FStation->SetAnswerPolls(false);
        std::thread wake([&] {
            QThread::msleep(2500);
            FStation->SetAnswerPolls(true);
        });
        auto first = NameSlotsRead(5000);
        TCmdExecuteResult result;
        const std::uint32_t placed = GetTickCount32();
        FThread->ExecuteCommand(*first, result);
        wake.join();
        QVERIFY(result.ExecuteTimeOut);
        QVERIFY(TickDiff(placed) >= 7000);
        QCOMPARE(FStation->FrameCount(0x34), 1);

        std::thread late;
        if (lateReply)
            late = std::thread([&] {
                QThread::msleep(100);
                FStation->Send(NameSlotsReply(firstFlags));
            });
        auto second = NameSlotsRead(5000);
        FThread->ExecuteCommand(*second, result);
        if (late.joinable())
            late.join();
        QVERIFY(result.ExecuteSucc);
        auto *reply = dynamic_cast<TDeviceCmd_34_R *>(result.ReturnCmd.get());
        QVERIFY(reply);
        QCOMPARE(FlagsOf(*reply).toHex(), secondFlags.toHex());
        QCOMPARE(FStation->FrameCount(0x34), 2);
    }

    // The device drops out and comes back while a command waits to be sent:
    // the command goes first, and the new device's type query waits until
    // the command's reply is in instead of taking over that wait.
    void typeQueryWaitsForCommandReply()
    {
        FStation->SetAnswerPolls(false);
        QVERIFY(WaitUntil([&] { return !FThread->DeviceLinked(); }, 5000));
        FStation->SetResponder([&](const QByteArray &Frame) {
            if (std::uint8_t(Frame.at(1)) == 0x34)
                return StationAck();
            return TFakeStation::DefaultReply(Frame);
        });
        std::thread device([&] {
            QThread::msleep(200);
            FStation->SetAnswerPolls(true);
            if (FStation->WaitFrames(0x34, 1, 5000)) {
                QThread::msleep(300);
                FStation->Send(NameSlotsReply(QByteArray::fromHex("0001000000")));
            }
        });
        auto cmd = NameSlotsRead(2000);
        TCmdExecuteResult result;
        FThread->ExecuteCommand(*cmd, result);
        device.join();
        QVERIFY(result.ExecuteSucc);
        auto *reply = dynamic_cast<TDeviceCmd_34_R *>(result.ReturnCmd.get());
        QVERIFY(reply);
        QVERIFY(reply->FrameExists(7));
        QVERIFY(FStation->WaitFrames(0x37, 1, 5000));
        QVERIFY(WaitUntil([&] { return FThread->DeviceType() == QLatin1String("VZR40"); }, 5000));
    }

    void noLinkChecksWhile_data()
    {
        QTest::addColumn<bool>("tracing");
        QTest::addColumn<bool>("detect");
        QTest::newRow("tracing") << true << true;
        QTest::newRow("detection off") << false << false;
    }
    void noLinkChecksWhile()
    {
        QFETCH(bool, tracing);
        QFETCH(bool, detect);
        FThread->SetTracing(tracing);
        FThread->SetDetectDev(detect);
        QVERIFY(LinkChecksSettled());
        FStation->SetAnswerPolls(false);
        FStation->ClearEvents();
        QThread::msleep(1500);
        for (const TBusEvent &e : FStation->Events())
            QVERIFY(e.Kind != TBusEvent::Poll);
        QVERIFY(FThread->DeviceLinked());

        // Back on, the device that stopped answering is lost.
        FThread->SetTracing(false);
        FThread->SetDetectDev(true);
        QVERIFY(WaitUntil([&] { return !FThread->DeviceLinked(); }, 5000));
    }

    // Trace frames are never acknowledged, and are queued only while tracing.
    void traceFrames_data()
    {
        QTest::addColumn<bool>("tracing");
        QTest::newRow("not tracing") << false;
        QTest::newRow("tracing") << true;
    }
    void traceFrames()
    {
        QFETCH(bool, tracing);
        FThread->SetTracing(tracing);
        // A link check's poll would take the record's first byte for its
        // answer; the door station traces only while the host does not poll.
        FThread->SetDetectDev(false);
        QVERIFY(LinkChecksSettled());
        const QByteArray record = StationFrame(0x91, QByteArray::fromHex("3030050131") + "\x30\x35");
        FStation->Send(record + record);
        // The thread has read both records (its log shows them) before the
        // command's poll goes out: the bus carries one thing at a time.
        int seenRecords = 0;
        QVERIFY(WaitUntil([&] {
            for (const QString &line : FThread->TakeLogLines())
                if (line.endsWith(QString::fromLatin1(BytesToHexText(record))))
                    ++seenRecords;
            return seenRecords >= 2;
        }, 5000));
        auto write = NameListBegin();
        TCmdExecuteResult result;
        FThread->ExecuteCommand(*write, result);
        QVERIFY(result.ExecuteSucc);
        QCOMPARE(FStation->FrameCount(0xB1), 0);
        auto records = FThread->TakeTraceRecords();
        QCOMPARE(int(records.size()), tracing ? 2 : 0);
        if (tracing) {
            QCOMPARE(records[0]->SrcAddr(), QStringLiteral("05"));
            QCOMPARE(records[0]->DestAddr(), QStringLiteral("01"));
            QCOMPARE(records[0]->TransCode(), QStringLiteral("31"));
        }
        QVERIFY(FThread->TakeTraceRecords().empty());
    }

    // The door station's answer times run from the end of a frame on the
    // line. A converter takes the frame at once and sends it at line speed,
    // and a device server adds its way there and back: a long frame is
    // acknowledged well after 200 ms from the write, and must not be
    // written again for that.
    void ackWaitCountsFromFrameOnLine_data()
    {
        QTest::addColumn<int>("lineDelayMs");
        QTest::newRow("USB converter") << 0;
        QTest::newRow("device server 60 ms away") << 60;
    }
    void ackWaitCountsFromFrameOnLine()
    {
        QFETCH(int, lineDelayMs);
        if (lineDelayMs) {
            FThread.reset();
            StartLinked(lineDelayMs);
        }
        TDeviceCmd_C4_S cmd;
        for (int i = 0; i < 21; ++i)
            cmd.AddCard(QStringLiteral("%1").arg(10000000 + i * 4111), QStringLiteral("01"));
        cmd.SetTimeOutLen(5000);
        cmd.DoPacking();
        const int wireMs = WireTimeMs(PackFrame(cmd).size(), 9615);
        QVERIFY(wireMs > 100);
        FStation->SetResponder([](const QByteArray &Frame) {
            return std::uint8_t(Frame.at(1)) == 0xC4 ? QByteArray() : TFakeStation::DefaultReply(Frame);
        });
        // The door station acknowledges the frame wire time, the way there
        // and back and 100 ms after it reached it, or at once a copy written
        // again before that.
        std::thread station([&] {
            if (!FStation->WaitFrames(0xC4, 1, 5000))
                return;
            FStation->WaitFrames(0xC4, 2, wireMs + 2 * lineDelayMs + 100);
            FStation->Send(StationAck());
        });
        TCmdExecuteResult result;
        FThread->ExecuteCommand(cmd, result);
        station.join();
        QVERIFY(result.ExecuteSucc);
        QCOMPARE(FStation->FrameCount(0xC4), 1);
    }

    // The port vanishes while the thread waits for a reply: no reply can
    // come through a closed port, so the command fails at once instead of
    // waiting out its long time-out.
    void vanishedPortEndsCommand()
    {
        FStation->SetResponder([&](const QByteArray &Frame) {
            if (std::uint8_t(Frame.at(1)) == 0x34)
                return StationAck();
            return TFakeStation::DefaultReply(Frame);
        });
        std::atomic<std::uint32_t> pulledAt {0};
        std::thread pull([&] {
            if (FStation->WaitFrames(0x34, 1, 5000)) {
                FStation->Unplug();
                pulledAt = GetTickCount32();
            }
        });
        auto cmd = NameSlotsRead(20000);
        TCmdExecuteResult result;
        FThread->ExecuteCommand(*cmd, result);
        pull.join();
        QVERIFY(pulledAt != 0);
        const std::uint32_t spent = TickDiff(pulledAt);
        QVERIFY(result.ExecuteTimeOut);
        QVERIFY(!result.ReturnCmd);
        QVERIFY2(spent < 10000, qPrintable(QString::number(spent)));
        QVERIFY(!FThread->Connected());

        // While the port stays away, a new command fails at once too.
        FThread->ExecuteCommand(*cmd, result);
        QVERIFY(result.ExecuteTimeOut);
    }

    // Ending the thread while a command waits does not wait for the
    // command, and the command fails then rather than by its long limit,
    // whether it was placed before the end or after.
    void terminateWhileCommandPlaced()
    {
        FStation->SetAnswerPolls(false);
        std::atomic<bool> done {false};
        TCmdExecuteResult result;
        std::thread caller([&] {
            auto cmd = NameSlotsRead(20000);
            FThread->ExecuteCommand(*cmd, result);
            done = true;
        });
        FThread->Terminate();
        FThread->WaitFor();
        QVERIFY(WaitUntil([&] { return done.load(); }, 10000));
        caller.join();
        QVERIFY(result.ExecuteTimeOut);
    }
};

QTEST_GUILESS_MAIN(TestCommThread)
#include "tst_comm_thread.moc"
