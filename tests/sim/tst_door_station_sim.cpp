/*
 * Exercises the door-station simulator end to end through its terminal link with TSimHost, one
 * simulator per test. init makes a fresh port folder, StartSim points the simulator at it, loads a
 * state, starts it and opens the host end, and cleanup closes host, simulator and folder in that
 * order. Data-driven tests send one command and compare the payload of the cleaned reply byte for
 * byte, then compare State() to show what the command did or did not change. The rest cover the
 * frame handshake and byte counts, the fault options, tracing and the card reader, unplugging the
 * link, pacing and USB latency, and the JSON state files.
 */
#include <QtTest>

#include <memory>

#include "common/tick.h"
#include "protocol/commands_card.h"
#include "protocol/commands_param.h"
#include "protocol/device_cmd.h"
#include "protocol/frame_codec.h"
#include "sim/door_station_sim.h"
#include "sim/sim_device.h"
#include "sim_host.h"

namespace {

// Spaces only group bytes for reading and are removed before decoding, so "3060" and "30 60" give
// the same two bytes.
QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(QByteArray(Text).replace(' ', ""));
}

// The simulator's acceptance and refusal frames as ReadFrame returns them. They differ in one
// payload byte and in the checksum.
const QByteArray Ack = Hex("02 B0 30 31 30 43 03");
const QByteArray Refused = Hex("02 B0 30 31 31 44 03");

// Names at 1, 29 and 32; eight room-table entries; three cards; monitors
// 1, 2 and 32 online.
TSimState Fixture()
{
    // Names is indexed from 0, so slot 28 holds address 29 and slot 31 holds address 32. Seven
    // generated room entries plus one more make the eight that the 84 count, dropAck and
    // saveStateAtStop expect.
    TSimState s;
    s.Names[0] = "[1A]Smith";
    s.Names[28] = "[29]Lee";
    s.Names[31] = "[32]Jones";
    // Entry i gets room 100 + i and a two-digit address, e.g. i = 3 gives "103" and "03".
    for (int i = 1; i <= 7; ++i)
        s.RoomTable.append(qMakePair(QByteArray::number(100 + i), QByteArray("0") + QByteArray::number(i)));
    s.RoomTable.append(qMakePair(QByteArray("12345678"), QByteArray("32")));
    s.Cards = {{"00001234", "05"}, {"12345678", "32"}, {"00000001", "00"}};
    s.MCardAdd = QStringLiteral("00000042");
    s.Online = {1, 2, 32};
    s.ProjectName = "Park";
    s.DeviceName = "Block A";
    return s;
}

// 0x31 reply after the basic parameters: versions, model, serial, voltage
// codes 512 and 384, ring count 1.
const char *const DeviceInfoTail =
    "56 5A 52 34 30 2D 48 57 2D 31 2E 32 20 20 20"   // VZR40-HW-1.2
    "56 32 2E 30 35 20 20 20"                        // V2.05
    "56 5A 52 34 30 20 20 20 20 20"                  // VZR40
    "31 47 34 35 36 37 38 39"                        // 0123456789
    "04 00 03 00 31";

// Filler for an unused card slot. A C1 frame holds 15 six-byte slots, so frame 0 is the fixture's
// three cards plus 12 fillers, and frame 1 is 15 fillers.
const char *const EmptySlot = "46 A7 A2 45 FF FF";

// Concatenates Count copies of the decoded bytes.
QByteArray Repeat(const char *Text, int Count)
{
    QByteArray r;
    for (int i = 0; i < Count; ++i)
        r += Hex(Text);
    return r;
}

} // namespace

class TestDoorStationSim : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TDoorStationSim> FSim;
    std::unique_ptr<TSimHost> FHost;

    // Options is taken by value so the port folder can be forced to this test's temporary one,
    // which makes LinkPath FDir/COM1. The state is set before Start, and the host end is opened
    // only after Start succeeds.
    void StartSim(const TSimState &State, TSimOptions Options = {})
    {
        Options.PortDir = FDir->path();
        FSim = std::make_unique<TDoorStationSim>(Options);
        FSim->SetState(State);
        QString error;
        QVERIFY2(FSim->Start(&error), qPrintable(error));
        FHost = std::make_unique<TSimHost>(FSim->LinkPath());
        QVERIFY2(FHost->IsOpen(), qPrintable(FHost->Error()));
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
    }
    // The host end closes before the simulator stops, and the folder holding the link goes last.
    void cleanup()
    {
        FHost.reset();
        FSim.reset();
        FDir.reset();
    }

    // ---- what every command reads back from the fixture

    void reads_data()
    {
        // Each row is a command code, its request payload and the whole payload the reply must
        // carry. All rows run against an unchanged Fixture.
        QTest::addColumn<quint8>("code");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");

        QTest::newRow("31 device info, version 1")
            << quint8(0x31) << Hex("30")
            << Hex("31 3060 3070 3060 30C0 35 31 31 30") + Hex(DeviceInfoTail);
        QTest::newRow("37 model") << quint8(0x37) << Hex("30") << Hex("30 56 5A 52 34 30 20 20 20 20 20");
        QTest::newRow("39 advanced parameters")
            << quint8(0x39) << Hex("30")
            << Hex("30 30 30 30 30 33 38 30 30 30 30 30 34 31 31323334 3232323332323232 30 35363738"
                   "30303030 30303030 30303030");
        QTest::newRow("34 slots 1, 29 and 32 at index 0") << quint8(0x34) << Hex("30") << Hex("30 03 00 00 00 02");
        QTest::newRow("36 project name") << quint8(0x36) << Hex("30 30 D1") << Hex("30 30 5061726B");
        QTest::newRow("36 device name") << quint8(0x36) << Hex("30 31 D1") << Hex("30 31 426C6F636B2041");
        QTest::newRow("36 name 1") << quint8(0x36) << Hex("30 33 31") << Hex("30 33 31 5B31415D536D697468");
        // Address 32 is sent as index 0 here and in the 95 and 97 rows; the write side is checked
        // in writes_data.
        QTest::newRow("36 name 32 asked as 0") << quint8(0x36) << Hex("30 33 30") << Hex("30 33 30 5B33325D4A6F6E6573");
        QTest::newRow("36 empty slot") << quint8(0x36) << Hex("30 33 35") << Hex("30 33 35");
        // The map reply is a 10-byte part then a 34-byte part, 44 bytes in all.
        QTest::newRow("36 map") << quint8(0x36) << Hex("30 32 D1")
                                << Hex("30 32") + QByteArray(10, '#') + QByteArray(34, char(0xFF));

        QTest::newRow("84 count") << quint8(0x84) << Hex("30") << Hex("30 30 38");
        // Built like Fixture's room table: each of the seven entries repeats i in three places, so
        // changing Fixture's room numbers means changing this loop too.
        QByteArray chunk = Hex("30 3030 37");
        for (int i = 1; i <= 7; ++i)
            chunk += Hex("20 20 20 20 20 31 30") + char('0' + i) + '0' + char(0x30 + i) + char(0xFF);
        // Chunks are read by start index: from 0 gives the seven generated entries, from 7 the
        // eighth, and from 8 nothing is left.
        QTest::newRow("83 from 0") << quint8(0x83) << Hex("30 3030") << chunk;
        QTest::newRow("83 from 7, address 32") << quint8(0x83) << Hex("30 3037")
                                               << Hex("30 3037 31 3132333435363738 30 62 FF");
        QTest::newRow("83 past the end") << quint8(0x83) << Hex("30 3038") << Hex("30 3038 30");

        QTest::newRow("95 online") << quint8(0x95) << Hex("30 31") << Hex("30 31 30");
        QTest::newRow("95 offline") << quint8(0x95) << Hex("30 35") << Hex("30 35 31");
        QTest::newRow("95 address 32 as 0") << quint8(0x95) << Hex("30 30") << Hex("30 30 30");
        QTest::newRow("97 online, codes 798 and 696") << quint8(0x97) << Hex("30 32") << Hex("30 32 06 1E 05 38");
        QTest::newRow("97 absent") << quint8(0x97) << Hex("30 35") << Hex("30 35 80 80 80 80");
        QTest::newRow("97 address 32 as 0") << quint8(0x97) << Hex("30 30") << Hex("30 30 06 00 04 7C");
        QTest::newRow("96 all") << quint8(0x96) << Hex("30")
                                << Hex("30 30 30") + QByteArray(29, '1') + Hex("30");

        QTest::newRow("C0 summary") << quint8(0xC0) << Hex("30") << Hex("30 31 3033 30303072 46A7A245");
        QTest::newRow("C1 frame 0")
            << quint8(0xC1) << Hex("30 30")
            << Hex("30 30 30 30304264 3035 426486A8 3030 30303031 30C9") + Repeat(EmptySlot, 12);
        QTest::newRow("C1 frame 1, empty") << quint8(0xC1) << Hex("30 31") << Hex("30 30 31") + Repeat(EmptySlot, 15);
        // Frames 0 to 65 hold 15 slots each, 990 in all, and frame 66 holds the last 10, for a
        // total of 1000. That is the bound the C4 refusal row runs into.
        QTest::newRow("C1 frame 66 has 10 slots") << quint8(0xC1) << Hex("30 72")
                                                  << Hex("30 30 72") + Repeat(EmptySlot, 10);
        QTest::newRow("C8 no card presented") << quint8(0xC8) << Hex("30") << Hex("30 46A7A245");
    }
    // Sends one command wanting a reply and checks four things: the plain acceptance, the reply
    // payload, that the reply carries the request's code, and that reading left the state as
    // Fixture built it.
    void reads()
    {
        QFETCH(quint8, code);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        StartSim(Fixture());
        const TSimHost::TExchange x = FHost->Command(code, request, true);
        QCOMPARE(x.Ack, Ack);
        QCOMPARE(FrameData(x.Reply).toHex(' '), reply.toHex(' '));
        QCOMPARE(quint8(x.Reply[1]), code);
        QCOMPARE(FSim->State(), Fixture());
    }

    // The host's own reply classes take every reply, none refused as short.
    void hostParsesEveryReply_data() { reads_data(); }
    // Runs every reads_data row through the host's own parser, since the data function simply
    // calls reads_data.
    void hostParsesEveryReply()
    {
        QFETCH(quint8, code);
        QFETCH(QByteArray, request);
        StartSim(Fixture());
        // FrameToReplyCmd must build an object, and its class must be the one the command manager
        // registers for replies ("R") with this code.
        const std::unique_ptr<TBaseDeviceCmd> reply = FrameToReplyCmd(FHost->Command(code, request, true).Reply);
        QVERIFY(reply);
        QCOMPARE(reply->ClassType(), DeviceCmdManager().GetCmdClass(QStringLiteral("R"), code));
    }

    // Decodes two replies with the host's classes: the fixture's voltage codes and serial as
    // TDeviceCmd_31_R reads them, and the cards of C1 frame 0. Cards are indexed from 0, so index
    // 2 is the third card, whose user code is "00".
    void hostReadsDeviceInfoAndCards()
    {
        StartSim(Fixture());
        const auto info = FrameToReplyCmd(FHost->Command(0x31, "0", true).Reply);
        const auto *r31 = dynamic_cast<const TDeviceCmd_31_R *>(info.get());
        QVERIFY(r31);
        QCOMPARE(r31->StandbyVoltage(), 18.65);
        QCOMPARE(r31->WorkVoltage(), 15.9875);
        QCOMPARE(r31->Serial(), QStringLiteral("0123456789"));
        QCOMPARE(r31->Modal(), QStringLiteral("VZR40"));
        QCOMPARE(r31->RingNum(), 1);
        const auto cards = FrameToReplyCmd(FHost->Command(0xC1, Hex("30 30"), true).Reply);
        const auto *c1 = dynamic_cast<const TDeviceCmd_C1_R *>(cards.get());
        QVERIFY(c1);
        QCOMPARE(c1->CardCount(), 3);
        QCOMPARE(c1->CardNoAt(1), QStringLiteral("12345678"));
        QCOMPARE(c1->RoomNoAt(1), QStringLiteral("32"));
        QCOMPARE(c1->RoomNoAt(2), QStringLiteral("00"));
    }

    // ---- a write, then a read that shows it

    void writes_data()
    {
        // Each row writes with code and request, then reads with readCode and readRequest and
        // expects readReply. status is the payload of the write's own reply; when it is empty, the
        // write is sent without waiting for one.
        QTest::addColumn<quint8>("code");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");   // empty: acknowledgement only
        QTest::addColumn<quint8>("readCode");
        QTest::addColumn<QByteArray>("readRequest");
        QTest::addColumn<QByteArray>("readReply");

        QTest::newRow("30 basic parameters")
            << quint8(0x30) << Hex("31 3090 3070 3060 3090 31 31 31 30 31") << QByteArray()
            << quint8(0x31) << Hex("30") << Hex("31 3090 3070 3060 3090 31 31 31 30") + Hex(DeviceInfoTail);
        QTest::newRow("40 advanced parameters")
            << quint8(0x40)
            << Hex("31 31 31 30 30 3C 3F 31 31 30 30 31 54 33 39 37 35 36 34333231 3131313132323232 31 38373635")
            << QByteArray() << quint8(0x39) << Hex("30")
            << Hex("30 31 31 30 30 3C 3F 31 31 30 30 31 34 31 34333231 3131313132323232 31 38373635"
                   "30303030 30303030 30303030");
        QTest::newRow("40 without unlock codes")
            << quint8(0x40) << Hex("31 30 30 30 30 33 38 30 30 30 30 30 54 33 39 37 35 36 3232323332323232 30")
            << QByteArray() << quint8(0x39) << Hex("30")
            << Hex("30 30 30 30 30 33 38 30 30 30 30 30 34 31 20202020 3232323332323232 30 20202020"
                   "30303030 30303030 30303030");
        QTest::newRow("33 project name") << quint8(0x33) << Hex("30 30 4E6577") << QByteArray()
                                         << quint8(0x36) << Hex("30 30 D1") << Hex("30 30 4E6577");
        // The eleven bytes written after the selector fill the 10-byte part and the first byte of
        // the 34-byte part. The other 33 read back as 0xFF, 44 bytes as before.
        QTest::newRow("33 map kept in 10 + 34 bytes")
            << quint8(0x33) << Hex("30 32 4142232323232323232358") << QByteArray() << quint8(0x36) << Hex("30 32 D1")
            << Hex("30 32 41422323232323232323 58") + QByteArray(33, char(0xFF));
        QTest::newRow("33 name 32 sent as 0") << quint8(0x33) << Hex("30 33 30 5B5D58") << QByteArray()
                                              << quint8(0x36) << Hex("30 33 30") << Hex("30 33 30 5B5D58");
        QTest::newRow("35 clears the names") << quint8(0x35) << Hex("30") << QByteArray()
                                             << quint8(0x34) << Hex("30") << Hex("30 00 00 00 00 00");
        QTest::newRow("85 clears the room table") << quint8(0x85) << Hex("30") << QByteArray()
                                                  << quint8(0x84) << Hex("30") << Hex("30 3030");
        QTest::newRow("82 from 8 replaces one and appends one")
            << quint8(0x82) << Hex("30 3038 32 2020202020203535 30 42 FF 2020202020203332 30 62 FF") << QByteArray()
            << quint8(0x83) << Hex("30 3037")
            << Hex("30 3037 32 2020202020203535 30 42 FF 2020202020203332 30 62 FF");
        // Of the two cards in the request only one is new, so the C0 summary shows one more card
        // than the fixture's three.
        QTest::newRow("C4 adds one, updates one")
            << quint8(0xC4) << Hex("30 32 303030C9 303C 30304264 3037") << Hex("30 31")
            << quint8(0xC0) << Hex("30") << Hex("30 31 3034 30303072 46A7A245");
        QTest::newRow("C7 user code 0 travels as 0x99")
            << quint8(0xC7) << Hex("30 31 30304264 30C9") << Hex("30 31") << quint8(0xC1) << Hex("30 30")
            << Hex("30 30 30 30304264 30C9 426486A8 3030 30303031 30C9") + Repeat(EmptySlot, 12);
        QTest::newRow("C2 clears the cards") << quint8(0xC2) << Hex("30") << Hex("30 31")
                                             << quint8(0xC0) << Hex("30") << Hex("30 31 3030 30303072 46A7A245");
        QTest::newRow("C3 deletes") << quint8(0xC3) << Hex("30 31 426486A8") << Hex("30 31")
                                    << quint8(0xC0) << Hex("30") << Hex("30 31 3032 30303072 46A7A245");
        QTest::newRow("C5 master card for adding") << quint8(0xC5) << Hex("30 426486A8") << Hex("30 31")
                                                   << quint8(0xC0) << Hex("30") << Hex("30 31 3033 426486A8 46A7A245");
        QTest::newRow("C6 master card for deleting") << quint8(0xC6) << Hex("30 30303037") << Hex("30 31")
                                                     << quint8(0xC0) << Hex("30") << Hex("30 31 3033 30303072 30303037");
    }
    // For a write that expects no reply, 100 ms of silence shows nothing follows the acceptance.
    // The read afterwards proves the write took effect.
    void writes()
    {
        QFETCH(quint8, code);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        QFETCH(quint8, readCode);
        QFETCH(QByteArray, readRequest);
        QFETCH(QByteArray, readReply);
        StartSim(Fixture());
        const TSimHost::TExchange w = FHost->Command(code, request, !status.isEmpty());
        QCOMPARE(w.Ack, Ack);
        QCOMPARE(FrameData(w.Reply), status);
        if (status.isEmpty())
            QCOMPARE(FHost->ReadFor(100), QByteArray());
        const TSimHost::TExchange r = FHost->Command(readCode, readRequest, true);
        QCOMPARE(FrameData(r.Reply).toHex(' '), readReply.toHex(' '));
    }

    // Checks the state directly rather than through a read reply: the 40 write sets Clock and
    // ClockWeekDay, and the 32 write sets Serial.
    void clockAndSerialWrites()
    {
        StartSim(Fixture());
        QCOMPARE(FHost->Command(0x40, Hex("31 3030303033383030303030 54 33 39 37 35 36 31323334 3232323332323232 30 35363738"),
                                false).Ack,
                 Ack);
        QCOMPARE(FSim->State().Clock, QDateTime(QDate(2024, 3, 9), QTime(7, 5)));
        QCOMPARE(FSim->State().ClockWeekDay, 6);
        QCOMPARE(FHost->Command(0x32, Hex("30 92 7C 353433323130"), false).Ack, Ack);
        QCOMPARE(FSim->State().Serial, QStringLiteral("9876543210"));
    }

    // ---- requests the door station refuses

    void refusals_data()
    {
        // access sets HaveAccess, and cards replaces the fixture's cards with
        // GeneratedCards(cards) when it is 0 or more. ack is the expected acknowledgement frame,
        // and reply the expected reply payload, empty when none comes.
        QTest::addColumn<bool>("access");
        QTest::addColumn<int>("cards");   // -1: the fixture's three
        QTest::addColumn<quint8>("code");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("ack");
        QTest::addColumn<QByteArray>("reply");

        // Frame-level refusals get the refusal frame and no reply at all.
        QTest::newRow("unknown code") << true << -1 << quint8(0x99) << Hex("30") << Refused << QByteArray();
        QTest::newRow("30 short") << true << -1 << quint8(0x30) << Hex("31 3090 3070") << Refused << QByteArray();
        QTest::newRow("30 non-decimal time") << true << -1 << quint8(0x30) << Hex("31 3A90 3070 3060 3090 31 31 31 30 31")
                                             << Refused << QByteArray();
        QTest::newRow("40 of 29 bytes") << true << -1 << quint8(0x40)
                                        << Hex("31 3030303033383030303030 54 33 39 37 35 36 323232333232323230 3132")
                                        << Refused << QByteArray();
        QTest::newRow("40 on 31 February") << true << -1 << quint8(0x40)
                                           << Hex("31 3030303033383030303030 54 32 61 37 35 36 31323334 3232323332323232 30 35363738")
                                           << Refused << QByteArray();
        QTest::newRow("33 name for address 40") << true << -1 << quint8(0x33) << Hex("30 33 58 41") << Refused << QByteArray();
        QTest::newRow("82 leaves a gap") << true << -1 << quint8(0x82) << Hex("30 3050 31 2020202020203535 30 42 FF")
                                         << Refused << QByteArray();
        QTest::newRow("82 count beyond payload") << true << -1 << quint8(0x82) << Hex("30 3031 32 2020202020203535 30 42 FF")
                                                 << Refused << QByteArray();
        // Card commands are accepted as frames and refused in their reply, whose status differs
        // from the success status used in writes_data.
        QTest::newRow("C4 sixteen cards") << true << -1 << quint8(0xC4) << Hex("30 40") + Repeat("30304264 3035", 16)
                                          << Ack << Hex("30 30");
        // 995 cards plus the six in this request make 1001, past the 1000 the C1 frames can hold.
        // The state check then shows that none of the six was added.
        QTest::newRow("C4 beyond 1000 cards") << true << 995 << quint8(0xC4)
                                              << Hex("30 36 30303031 3031 30303032 3031 30303033 3031 30303034 3031"
                                                     "30303035 3031 30303036 3031")
                                              << Ack << Hex("30 30");
        QTest::newRow("C7 user code 40") << true << -1 << quint8(0xC7) << Hex("30 31 30304264 3058") << Ack << Hex("30 30");
        QTest::newRow("C7 card 16777215") << true << -1 << quint8(0xC7) << Hex("30 31 46A7A245 3035") << Ack << Hex("30 30");
        QTest::newRow("C3 non-decimal card") << true << -1 << quint8(0xC3) << Hex("30 31 3A304264") << Ack << Hex("30 30");
        // Without access the card commands get the same refusal status; the C0 and C1 rows show
        // what a read returns instead of the fixture's data.
        QTest::newRow("C7 without access") << false << -1 << quint8(0xC7) << Hex("30 31 30304264 3035") << Ack << Hex("30 30");
        QTest::newRow("C9 without access") << false << -1 << quint8(0xC9) << Hex("30") << Ack << Hex("30 30");
        QTest::newRow("C0 without access") << false << -1 << quint8(0xC0) << Hex("30") << Ack
                                           << Hex("30 30 3030 46A7A245 46A7A245");
        QTest::newRow("C1 without access") << false << -1 << quint8(0xC1) << Hex("30 30") << Ack << Hex("30 30 30");
    }
    void refusals()
    {
        QFETCH(bool, access);
        QFETCH(int, cards);
        QFETCH(quint8, code);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, ack);
        QFETCH(QByteArray, reply);
        // The state after the exchange must equal the one given to StartSim, so a refusal may not
        // apply part of a request.
        TSimState s = Fixture();
        s.HaveAccess = access;
        if (cards >= 0)
            s.Cards = GeneratedCards(cards);
        StartSim(s);
        const TSimHost::TExchange x = FHost->Command(code, request, true);
        QCOMPARE(x.Ack.toHex(' '), ack.toHex(' '));
        QCOMPARE(FrameData(x.Reply).toHex(' '), reply.toHex(' '));
        QCOMPARE(FSim->State(), s);
    }

    // ---- handshakes

    void pollAndFrameTiming()
    {
        // The first Poll shows the device is ready before anything else is sent.
        StartSim(Fixture());
        QVERIFY(FHost->Poll());
        // Nothing before the last byte of a frame.
        const QByteArray frame = PackFrameBytes(0x37, "0");
        // All but the last byte of a frame go out, and 150 ms of silence shows the simulator waits
        // for the end marker before answering.
        FHost->Write(frame.left(frame.size() - 1));
        QCOMPARE(FHost->ReadFor(150), QByteArray());
        FHost->Write(frame.right(1));
        // The acceptance comes first, then the reply, each as a frame of its own.
        QCOMPARE(FHost->ReadFrame(500), Ack);
        QCOMPARE(FHost->ReadFrame(500), PackFrameBytes(0x37, Hex("30 56 5A 52 34 30 20 20 20 20 20")));
        // Acknowledging the reply ends the exchange; the later Poll shows the device ready again
        // and HostAckCount shows this one acknowledgement.
        FHost->Write(HostAckFrame());
        // The device never resends on its own.
        QCOMPARE(FHost->ReadFor(300), QByteArray());
        QVERIFY(FHost->Poll());
        QCOMPARE(FSim->HostAckCount(), 1);
    }

    void badFramesAreNotAcknowledged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Raises the byte before the end marker, the checksum, by one, so only the sum is wrong.
        QByteArray badSum = PackFrameBytes(0x85, "0");
        badSum[badSum.size() - 2] = char(badSum[badSum.size() - 2] + 1);
        QTest::newRow("checksum") << badSum;
        QTest::newRow("length below 0x30") << Hex("02 85 30 2F 30 30 03");
        QTest::newRow("length beyond data") << Hex("02 85 30 35 30 E9 03");
        // Four bytes with no end marker: the simulator must wait for more, then give them up.
        QTest::newRow("unfinished, then silence") << Hex("02 85 30 31");
    }
    void badFramesAreNotAcknowledged()
    {
        QFETCH(QByteArray, bytes);
        StartSim(Fixture());
        FHost->Write(bytes);
        // 200 ms of silence, nothing recorded as received, and the state untouched.
        QCOMPARE(FHost->ReadFor(200), QByteArray());
        QVERIFY(FSim->ReceivedFrames().isEmpty());
        QCOMPARE(FSim->State(), Fixture());
        // An unfinished frame is given up after 500 ms; the next poll is served.
        QTest::qWait(450);
        // The 200 ms above plus the 450 ms wait make 650 ms, past the 500 ms after which an
        // unfinished frame is dropped, so the poll byte is not taken as part of it.
        QVERIFY(FHost->Poll());
        // A full exchange after the bad bytes still works, and the room count is the fixture's.
        QCOMPARE(FHost->Command(0x84, "0", true).Reply, PackFrameBytes(0x84, Hex("30 3038")));
    }

    void recordsFramesAndCountsBytes()
    {
        StartSim(Fixture());
        // Ticks taken around the traffic bound each recorded Tick. The unsigned subtraction stays
        // correct if the 32-bit counter wraps.
        const quint32 before = GetTickCount32();
        QVERIFY(FHost->Poll());
        FHost->Command(0x31, "0", true);
        FHost->Command(0x95, Hex("30 31"), true);
        FHost->Command(0x85, "0", false);
        const QList<TDoorStationSim::TReceived> got = FSim->ReceivedFrames();
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0].Code, quint8(0x31));
        QCOMPARE(got[1].Code, quint8(0x95));
        QCOMPARE(got[1].Data, Hex("30 31"));
        QCOMPARE(got[2].Code, quint8(0x85));
        QVERIFY(got[0].Tick - before < 5000);
        QVERIFY(got[2].Tick - got[0].Tick < 5000);
        // The 85 command wants no reply, so the host acknowledged only the 31 and 95 replies.
        QCOMPARE(FSim->HostAckCount(), 2);
        // poll + three command frames + two host acknowledgements
        QCOMPARE(FSim->BytesRead(), quint64(1 + 7 + 8 + 7 + 2 * 7));
        // ready byte, three acknowledgements, the 59-byte reply with one marker
        // doubled, the 3-byte reply
        QCOMPARE(FSim->BytesWritten(), quint64(1 + 3 * 7 + (59 + 6 + 1) + (3 + 6)));
        // Clearing also resets the acknowledgement count.
        FSim->ClearReceived();
        QVERIFY(FSim->ReceivedFrames().isEmpty());
        QCOMPARE(FSim->HostAckCount(), 0);
    }

    // Counts include what the host wrote just before asking, and a clear is
    // never followed by a late count of bytes written before it.
    void countsIncludeBytesJustWritten()
    {
        StartSim(Fixture());
        FHost->Write(PackFrameBytes(0x85, "0") + HostAckFrame() + HostAckFrame());
        // One frame and two acknowledgements sent in a single write are all counted, though the
        // test does not wait before asking.
        QCOMPARE(FSim->ReceivedFrames().size(), 1);
        QCOMPARE(FSim->HostAckCount(), 2);
        // One acknowledgement and one frame, then an immediate clear. After 50 ms neither may show
        // up, since both were written before the clear.
        FHost->Write(HostAckFrame() + PackFrameBytes(0x84, "0"));
        FSim->ClearReceived();
        QTest::qWait(50);
        QCOMPARE(FSim->HostAckCount(), 0);
        QVERIFY(FSim->ReceivedFrames().isEmpty());
    }

    // Markers inside reply data go out doubled with the checksum raised.
    void replyStuffing()
    {
        StartSim(Fixture());
        FHost->Write(PackFrameBytes(0x34, "0"));
        QCOMPARE(FHost->ReadFrame(500), Ack);
        QByteArray raw;
        // raw receives every byte after the acceptance, doubled markers included.
        const QByteArray frame = FHost->ReadFrame(500, &raw);
        // 14 raw bytes against the 12 of the cleaned frame: two markers in the payload are each
        // sent twice.
        QCOMPARE(raw.toHex(' '), Hex("02 34 30 36 30 03 03 00 00 00 02 02 D6 03").toHex(' '));
        QCOMPARE(frame, PackFrameBytes(0x34, Hex("30 03 00 00 00 02")));
    }

    void stuffFault_data()
    {
        // With Faults.Stuff set, each row's expected reply payload holds marker bytes.
        QTest::addColumn<quint8>("code");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("C1 unread byte and empty slots")
            << quint8(0xC1) << Hex("30 31") << Hex("30 02 31") + Repeat("02030203 FF FF", 15);
        QTest::newRow("83 bytes 8 and 10") << quint8(0x83) << Hex("30 3037") << Hex("30 3037 31 3132333435363738 02 62 03");
        QTest::newRow("95 offline mark") << quint8(0x95) << Hex("30 35") << Hex("30 35 03");
    }
    void stuffFault()
    {
        QFETCH(quint8, code);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        TSimOptions o;
        o.Faults.Stuff = true;
        StartSim(Fixture(), o);
        FHost->Write(PackFrameBytes(code, request));
        QCOMPARE(FHost->ReadFrame(500), Ack);
        QByteArray raw;
        const QByteArray frame = FHost->ReadFrame(500, &raw);
        QCOMPARE(FrameData(frame).toHex(' '), reply.toHex(' '));
        // Counts both marker values in the payload. Each arrives doubled, so raw is longer than
        // the cleaned frame by that count.
        const int markers = int(reply.count(char(2)) + reply.count(char(3)));
        QCOMPARE(raw.size(), frame.size() + markers);
    }

    // ---- faults

    void dropAck()
    {
        // A drop rate of 1 loses the acceptance. The frame is still recorded, yet the 85 clear is
        // not carried out and the room table keeps its eight entries.
        TSimOptions o;
        o.Faults.DropAck = 1;
        StartSim(Fixture(), o);
        QVERIFY(FHost->Poll());
        FHost->Write(PackFrameBytes(0x85, "0"));
        QCOMPARE(FHost->ReadFor(300), QByteArray());
        QCOMPARE(FSim->ReceivedFrames().size(), 1);
        QCOMPARE(FSim->State().RoomTable.size(), 8);
    }

    void badChecksum()
    {
        TSimOptions o;
        o.Faults.BadChecksum = 1;
        StartSim(Fixture(), o);
        FHost->Write(PackFrameBytes(0x85, "0"));
        const QByteArray got = FHost->ReadFor(200);
        // A frame of the acceptance's length arrives, but IsValidFrame rejects it.
        QCOMPARE(got.size(), 7);
        QVERIFY(got != Ack);
        QVERIFY(!IsValidFrame(got));
    }

    void noReply()
    {
        TSimOptions o;
        o.Faults.NoReply = 1;
        StartSim(Fixture(), o);
        // A 300 ms reply timeout keeps the test short; the acceptance still arrives.
        const TSimHost::TExchange x = FHost->Command(0xC2, "0", true, 300);
        QCOMPARE(x.Ack, Ack);
        QCOMPARE(x.Reply, QByteArray());
        QVERIFY(FSim->State().Cards.isEmpty());   // carried out all the same
    }

    void noise()
    {
        TSimOptions o;
        o.Faults.Noise = 1;
        StartSim(Fixture(), o);
        FHost->Write(PackFrameBytes(0x85, "0"));
        QByteArray raw;
        QCOMPARE(FHost->ReadFrame(500, &raw), Ack);
        // The bytes before the acceptance are the noise: one to three of them, none equal to byte
        // 2, so ReadFrame's search for a start marker passes over them.
        const QByteArray before = raw.left(raw.size() - Ack.size());
        QVERIFY2(before.size() >= 1 && before.size() <= 3, before.toHex(' ').constData());
        QVERIFY(!before.contains(char(2)));
    }

    // SlowReplyMs delays the reply but not the acceptance.
    void slowReplyKeepsTheDeviceBusy()
    {
        TSimOptions o;
        o.Faults.SlowReplyMs = 400;
        StartSim(Fixture(), o);
        QElapsedTimer t;
        t.start();
        FHost->Write(PackFrameBytes(0x84, "0"));
        QCOMPARE(FHost->ReadFrame(500), Ack);
        QVERIFY(!FHost->Poll(100));   // busy: no ready byte
        QCOMPARE(FHost->ReadFrame(2000), PackFrameBytes(0x84, Hex("30 3038")));
        // 10 ms below the configured delay, as slack for timer granularity.
        QVERIFY(t.elapsed() >= 390);
        FHost->Write(HostAckFrame());
        // After the host acknowledges the slow reply, the device is ready again.
        QVERIFY(FHost->Poll());
    }

    void absentStillAnswersFrames()
    {
        TSimOptions o;
        o.Faults.Absent = true;
        StartSim(Fixture(), o);
        // Absent stops the answer to a poll while frames are still served; clearing the faults
        // brings the poll back.
        QVERIFY(!FHost->Poll(150));
        QCOMPARE(FHost->Command(0x84, "0", true).Reply, PackFrameBytes(0x84, Hex("30 3038")));
        FSim->SetFaults({});
        QVERIFY(FHost->Poll());
    }

    // The same seed gives the same faults for the same traffic.
    void seedRepeats()
    {
        // Starts its own simulator with the given seed and a drop rate of 0.5, and tears it down
        // at the end, so the second call starts from scratch.
        auto pattern = [this](quint32 Seed) {
            TSimOptions o;
            o.Seed = Seed;
            o.Faults.DropAck = 0.5;
            StartSim(Fixture(), o);
            QString p;
            // A poll behind each frame marks the end of its answer, so a
            // dropped acknowledgement is told without a short wait.
            for (int i = 0; i < 16; ++i) {
                FHost->Write(PackFrameBytes(0x85, "0") + QByteArray(1, char(Frame::PollByte)));
                QByteArray got;
                int b = 0;
                // Everything up to the ready byte is this frame's answer; the 5000 ms only guards
                // against a hang.
                while ((b = FHost->ReadByte(5000)) >= 0 && b != Frame::ReadyByte)
                    got += char(b);
                // 'A' when the acceptance was among the bytes, '-' when it was dropped.
                p += got.contains(Ack) ? QLatin1Char('A') : QLatin1Char('-');
            }
            FHost.reset();
            FSim.reset();
            return p;
        };
        const QString a = pattern(7);
        QCOMPARE(pattern(7), a);
        // With 16 tries at 0.5, seed 7 must give both outcomes, so the comparison shows faults
        // repeating rather than being absent or total.
        QVERIFY(a.contains(QLatin1Char('-')) && a.contains(QLatin1Char('A')));
    }

    // ---- reader, trace, monitors

    void readerTakesCardsOnlyWhenArmed()
    {
        // While the reader is not armed it ignores a card, so C8 reports none. C9 arms it, but the
        // card shown earlier is not kept: C8 still reports none until a card is shown again.
        StartSim(Fixture());
        FSim->PresentCard(QStringLiteral("00005555"));
        QCOMPARE(FrameData(FHost->Command(0xC8, "0", true).Reply), Hex("30 46A7A245"));
        QCOMPARE(FrameData(FHost->Command(0xC9, "0", true).Reply), Hex("30 31"));
        QCOMPARE(FrameData(FHost->Command(0xC8, "0", true).Reply), Hex("30 46A7A245"));
        FSim->PresentCard(QStringLiteral("00005555"));
        QCOMPARE(FrameData(FHost->Command(0xC8, "0", true).Reply), Hex("30 30308585"));
        // After a further C9, C8 reports no card again.
        FHost->Command(0xC9, "0", true);
        QCOMPARE(FrameData(FHost->Command(0xC8, "0", true).Reply), Hex("30 46A7A245"));
    }

    void traceFramesOnlyWhileTracing()
    {
        StartSim(Fixture());
        // Trace frames asked for before 90 starts tracing are not sent at all.
        FSim->SendTrace(2);
        QCOMPARE(FHost->ReadFor(150), QByteArray());
        // 90 starts tracing; the three records that follow are numbered from 0, as TraceRecordData
        // builds them.
        QCOMPARE(FHost->Command(0x90, "0", false).Ack, Ack);
        FSim->SendTrace(3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(FHost->ReadFrame(500), PackFrameBytes(0x91, TraceRecordData(i, false)));
        // 92 stops tracing, after which a request for one record sends nothing.
        QCOMPARE(FHost->Command(0x92, "0", false).Ack, Ack);
        FSim->SendTrace(1);
        QCOMPARE(FHost->ReadFor(150), QByteArray());
        // Pins the record layout for one index, so a change in TraceRecordData shows here.
        QCOMPARE(TraceRecordData(11, false).toHex(' '), Hex("30 31 12 00 31 00 0B").toHex(' '));
    }

    // Frames with the data a test gives, in order, only while tracing.
    void givenTraceData()
    {
        StartSim(Fixture());
        // Given before tracing, this data is dropped, not queued: the first frame after 90 is the
        // second call's first item.
        FSim->SendTraceData({Hex("30")});
        QCOMPARE(FHost->ReadFor(150), QByteArray());
        FHost->Command(0x90, "0", false);
        FSim->SendTraceData({Hex("30"), Hex("30 30 01 02")});
        FSim->SendTrace(1);
        QCOMPARE(FHost->ReadFrame(500), PackFrameBytes(0x91, Hex("30")));
        QCOMPARE(FHost->ReadFrame(500), PackFrameBytes(0x91, Hex("30 30 01 02")));
        // Given data goes out before generated records, and the generated numbering starts at 0.
        QCOMPARE(FHost->ReadFrame(500), PackFrameBytes(0x91, TraceRecordData(0, false)));
    }

    // A garbled monitor's reply is one byte whatever it is asked; the others
    // answer as before.
    void garbledMonitor()
    {
        TSimOptions o;
        // Addresses 5 and 32 are garbled, and 5 is set online, so its normal reply would differ.
        o.Faults.Garbled = {5, 32};
        StartSim(Fixture(), o);
        FSim->SetOnline({5}, true);
        QCOMPARE(FrameData(FHost->Command(0x95, Hex("30 35"), true).Reply), Hex("30"));
        QCOMPARE(FrameData(FHost->Command(0x97, Hex("30 35"), true).Reply), Hex("30"));
        // Address 32 asked as index 0 is garbled too, while address 1 answers normally.
        QCOMPARE(FrameData(FHost->Command(0x95, Hex("30 30"), true).Reply), Hex("30"));
        QCOMPARE(FrameData(FHost->Command(0x95, Hex("30 31"), true).Reply), Hex("30 31 30"));
    }

    void setOnline()
    {
        StartSim(Fixture());
        // Online and offline can be changed while running; the 95 replies for 5 and 1 show the new
        // states.
        FSim->SetOnline({5, 6}, true);
        FSim->SetOnline({1}, false);
        QCOMPARE(FrameData(FHost->Command(0x95, Hex("30 35"), true).Reply), Hex("30 35 30"));
        QCOMPARE(FrameData(FHost->Command(0x95, Hex("30 31"), true).Reply), Hex("30 31 31"));
    }

    // ---- link

    void unplugAndPlug()
    {
        StartSim(Fixture());
        const QString link = FSim->LinkPath();
        // The link is a symlink named COM1 in the port folder, pointing into /dev/pts.
        QCOMPARE(link, FDir->path() + QStringLiteral("/COM1"));
        const QString firstTarget = QFileInfo(link).symLinkTarget();
        QVERIFY(firstTarget.startsWith(QLatin1String("/dev/pts/")));
        // Clears the room table so the read after replugging can show that the state survived.
        FHost->Command(0x85, "0", false);

        FSim->Unplug();
        // Unplugging hangs up the host's open end and removes the link itself, not just its
        // target.
        QVERIFY(FHost->HungUp(500));
        QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
        QVERIFY(!FSim->Plugged());

        QString error;
        QVERIFY2(FSim->Plug(&error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        // The old host end is dead, so a new one is opened on the recreated link.
        FHost = std::make_unique<TSimHost>(link);
        QVERIFY(FHost->IsOpen());
        QVERIFY(FHost->Poll());
        QCOMPARE(FrameData(FHost->Command(0x84, "0", true).Reply), Hex("30 3030"));   // state kept

        // Stop removes the link as well.
        FSim->Stop();
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void replacesAStaleLink()
    {
        // A dangling COM1 left in the folder must be replaced by Start, not make it fail.
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/pts"), FDir->path() + QStringLiteral("/COM1")));
        StartSim(Fixture());
        QVERIFY(FHost->Poll());
    }

    // ---- pace

    void paceIsAtMostTheBaudRate()
    {
        TSimOptions o;
        o.Pace = true;
        StartSim(Fixture(), o);
        QElapsedTimer t;
        t.start();
        // Timed from before the write, so the acceptance and the whole reply fall inside the
        // measurement.
        const TSimHost::TExchange x = FHost->Command(0xC1, Hex("30 30"), true);
        const qint64 ms = t.elapsed();
        // A three-byte head and 15 six-byte slots, 93 bytes of payload.
        QCOMPARE(FrameData(x.Reply).size(), 3 + 15 * 6);
        // 7 + 99 bytes at 10 bits each and 9615 baud take at least 110 ms.
        QVERIFY2(ms >= 105, qPrintable(QString::number(ms)));
        // The upper bound catches pacing that stalls.
        QVERIFY2(ms < 3000, qPrintable(QString::number(ms)));
    }

    // Through a USB converter the host's frame takes its wire time to reach
    // the door station, and the door station's bytes, sent at line speed,
    // come to the host in packets: the exchange is never faster than the
    // line, and its bytes are those of the bare line.
    void converterModelKeepsTheLineSpeed()
    {
        // A first run without latency gives the reply bytes to compare against.
        StartSim(Fixture());
        const TSimHost::TExchange bare = FHost->Command(0xC1, Hex("30 30"), true);
        QCOMPARE(FrameData(bare.Reply).size(), 3 + 15 * 6);
        FHost.reset();
        FSim.reset();

        TSimOptions o;
        // 16 ms of converter latency may change timing only, not the bytes.
        o.UsbLatencyMs = 16;
        StartSim(Fixture(), o);
        QElapsedTimer t;
        t.start();
        const TSimHost::TExchange x = FHost->Command(0xC1, Hex("30 30"), true);
        const qint64 ms = t.elapsed();
        QCOMPARE(x.Ack, bare.Ack);
        QCOMPARE(x.Reply, bare.Reply);
        // 8 + 7 + 99 bytes at 10 bits each and 9615 baud take at least 118 ms.
        QVERIFY2(ms >= 115, qPrintable(QString::number(ms)));
        // The host's acknowledgement still reaches the simulator through the converter model.
        QVERIFY(FHost->Poll());
        QCOMPARE(FSim->HostAckCount(), 1);
    }

    // ---- state files

    void stateRoundTrip()
    {
        // The changed fields are values easily lost in JSON: bytes outside ASCII and quotes in a
        // name, a full 34-byte map, a clock with its weekday, monitor codes, both flags, a voltage
        // and an empty unlock code.
        TSimState s = Fixture();
        // Given an explicit length of 12 so every byte is kept.
        s.Names[5] = QByteArray("\x01\xFF\x80 \"quoted\"", 12);
        s.MapStr = QByteArray(34, char(0xAB));
        s.Clock = QDateTime(QDate(2024, 3, 9), QTime(7, 5));
        s.ClockWeekDay = 6;
        s.MonitorCodes.insert(7, {1023, 0});
        s.HaveAccess = false;
        s.Tracing = true;
        s.StandbyVoltage = 20.5;
        s.Unlockcode2.clear();
        TSimState back;
        QString error;
        // First a round trip through the JSON functions alone, then through a file with two
        // separate simulators.
        QVERIFY2(SimStateFromJson(SimStateToJson(s), back, &error), qPrintable(error));
        QCOMPARE(back, s);

        const QString file = FDir->filePath(QStringLiteral("state.json"));
        TDoorStationSim sim({});
        sim.SetState(s);
        QVERIFY2(sim.SaveState(file, &error), qPrintable(error));
        TDoorStationSim other({});
        QVERIFY2(other.LoadState(file, &error), qPrintable(error));
        QCOMPARE(other.State(), s);
    }

    void brokenStateFiles_data()
    {
        // Each file must stop Start with an error naming both the file and the offending key, with
        // an index where the fault sits in an array entry.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("not JSON") << QByteArray("{\"MonTime\": ") << QStringLiteral("not valid JSON");
        QTest::newRow("an array") << QByteArray("[1, 2]") << QStringLiteral("JSON object");
        QTest::newRow("text for a number") << QByteArray("{\"MonTime\": \"30\"}") << QStringLiteral("MonTime");
        QTest::newRow("time out of range") << QByteArray("{\"UnlockTime\": 100}") << QStringLiteral("UnlockTime");
        QTest::newRow("serial with a letter") << QByteArray("{\"Serial\": \"01234X6789\"}") << QStringLiteral("Serial");
        QTest::newRow("card 16777215") << QByteArray("{\"Cards\": [{\"CardNo\": \"16777215\", \"UserCode\": \"01\"}]}")
                                       << QStringLiteral("Cards[0].CardNo");
        QTest::newRow("user code 33") << QByteArray("{\"Cards\": [{\"CardNo\": \"00000001\", \"UserCode\": \"33\"}]}")
                                      << QStringLiteral("Cards[0].UserCode");
        QTest::newRow("monitor 33") << QByteArray("{\"Online\": [1, 33]}") << QStringLiteral("Online[1]");
        // 32 entries with a trailing comma plus one more make 33 names, one more than the 32
        // addresses.
        QTest::newRow("33 names") << QByteArray("{\"Names\": [" + QByteArray("\"\",").repeated(32) + "\"\"]}")
                                  << QStringLiteral("Names");
        QTest::newRow("non-Latin-1 name") << QByteArray("{\"Names\": [\"\\u20ac\"]}") << QStringLiteral("Names[0]");
    }
    void brokenStateFiles()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, mentions);
        const QString file = FDir->filePath(QStringLiteral("broken.json"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json);
        f.close();

        TSimOptions o;
        o.PortDir = FDir->path();
        o.StateFile = file;
        TDoorStationSim sim(o);
        QString error;
        QVERIFY(!sim.Start(&error));
        QVERIFY2(error.contains(mentions) && error.contains(file), qPrintable(error));
        // A failed Start must not leave a link behind.
        QVERIFY(!QFileInfo(sim.LinkPath()).isSymLink());
    }

    void missingStateFile()
    {
        TSimOptions o;
        o.PortDir = FDir->path();
        o.StateFile = FDir->filePath(QStringLiteral("none.json"));
        TDoorStationSim sim(o);
        QString error;
        // A missing state file is an error, not an empty state.
        QVERIFY(!sim.Start(&error));
        QVERIFY2(error.contains(QLatin1String("none.json")), qPrintable(error));
    }

    void saveStateAtStop()
    {
        const QString file = FDir->filePath(QStringLiteral("saved.json"));
        TSimOptions o;
        o.SaveStateFile = file;
        StartSim(Fixture(), o);
        // Clears the cards so the saved file differs from the fixture.
        FHost->Command(0xC2, "0", true);
        FHost.reset();
        // The host closes first, and Stop writes SaveStateFile.
        FSim->Stop();
        TSimState back;
        QString error;
        QVERIFY2(LoadSimState(file, back, &error), qPrintable(error));
        QVERIFY(back.Cards.isEmpty());
        // Only the cards were cleared; the room table keeps its eight entries.
        QCOMPARE(back.RoomTable.size(), 8);
    }
};

QTEST_GUILESS_MAIN(TestDoorStationSim)
#include "tst_door_station_sim.moc"
