/*
 * Checks the card commands against fixed byte strings. It covers the codec for card and room
 * numbers in both directions and what each direction refuses, the payload each send command packs,
 * and what each reply parses or refuses. It also covers the cap of 21 cards per command. The
 * helpers at the top turn "cardno:userno" strings into commands and build card-list frames
 * together with the card strings those frames should read back as. Each data row pairs an input
 * with its expected bytes or values. Commands travel in rows as TCmdPtr, so every command object
 * is built in the data function before its slot packs or parses it.
 */
#include <memory>
#include <stdexcept>

#include <QtTest>

#include "common/errors.h"
#include "protocol/commands_card.h"
#include "support/cmd_checks.h"

namespace {

// Cards written as "cardno:userno", e.g. "1234:0".
template <class T>
TCmdPtr WithCards(const QStringList &Cards)
{
    // T must be default-constructible and offer AddCard; the shared_ptr<T> converts to TCmdPtr on
    // return.
    auto cmd = std::make_shared<T>();
    for (const QString &card : Cards) {
        // A card with no colon splits into one part, and parts.value(1) then yields an empty
        // string rather than reading past the list. "1234:" also gives an empty user code, and
        // that is what the C7 row in packingRefused relies on.
        const QStringList parts = card.split(QLatin1Char(':'));
        // C3 takes card numbers only, while C4 and C7 also take a user code. if constexpr keeps
        // the two-argument call from being compiled for C3.
        if constexpr (std::is_same_v<T, TDeviceCmd_C3_S>)
            cmd->AddCard(parts[0]);
        else
            cmd->AddCard(parts[0], parts.value(1));
    }
    return cmd;
}

// Only the version byte is set. In packing_data the payloads for C0, C2, C8 and C9 are that single
// byte: '0' by default, or "1" when '1' is passed.
template <class T>
TCmdPtr Plain(std::uint8_t ParamVer = '0')
{
    auto cmd = std::make_shared<T>();
    cmd->SetParamVer(ParamVer);
    return cmd;
}

// Reads each slot the reply parsed back as "cardno:roomno", so a parse compares against one
// QStringList. This also exercises CardCount, CardNoAt and RoomNoAt together.
QStringList Cards(const TDeviceCmd_C1_R &Reply)
{
    QStringList list;
    for (int i = 0; i < Reply.CardCount(); ++i)
        list << Reply.CardNoAt(i) + QLatin1Char(':') + Reply.RoomNoAt(i);
    return list;
}

// A card-list frame: version, unread byte, frame number, then the slots.
QByteArray CardFrame(int FrameNo, const QByteArray &Slots)
{
    // The frame number goes in as 0x30 plus its value. Frame 3 ends the header with 0x33, and
    // frame 66 with 0x72, the same byte the C1 packing row expects for frame 66.
    return QByteArray("0") + '0' + char(0x30 + FrameNo) + Slots;
}

// Slots holding cards 1, 2, ... with user code 5.
QByteArray NumberedSlots(int Count)
{
    // Each slot is six bytes: three 0x30 bytes, one byte for the card number, and then 0x30 0x35.
    QByteArray bytes;
    for (int i = 1; i <= Count; ++i)
        bytes += QByteArray::fromHex("303030") + char(0x30 + (i / 10) * 16 + i % 10) + QByteArray::fromHex("3035");
    return bytes;
}

QStringList NumberedCards(int Count)
{
    QStringList list;
    // Pads each number to eight digits with the user code 05, so 12 becomes "00000012:05". This
    // matches what NumberedSlots(12) should parse back to.
    for (int i = 1; i <= Count; ++i)
        list << QStringLiteral("%1:05").arg(i, 8, 10, QLatin1Char('0'));
    return list;
}

} // namespace

class TestCardCmds : public QObject {
    Q_OBJECT
private slots:
    // Each row gives an input, its four packed bytes, and what those bytes decode back to.
    // Decoding always yields eight digits, so "1234" and "0" come back zero-padded.
    void cardNoEncoding_data()
    {
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("eight digits") << "12345678" << QByteArray::fromHex("426486A8") << "12345678";
        QTest::newRow("four digits") << "1234" << QByteArray::fromHex("30304264") << "00001234";
        QTest::newRow("no card") << "16777215" << QByteArray::fromHex("46A7A245") << "16777215";
        QTest::newRow("zero") << "0" << QByteArray::fromHex("30303030") << "00000000";
        QTest::newRow("all nines") << "99999999" << QByteArray::fromHex("C9C9C9C9") << "99999999";
    }
    void cardNoEncoding()
    {
        QFETCH(QString, cardNo);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, decoded);
        // Both sides are shown as spaced hex, so a failing compare points at the byte that
        // differs.
        QCOMPARE(CardCodec::CardNoToBytes(cardNo).toHex(' '), bytes.toHex(' '));
        QCOMPARE(CardCodec::BytesToCardNo(bytes), decoded);
    }

    // Anything other than one to eight plain decimal digits is refused with EConvertError. That
    // includes a sign and a leading blank.
    void cardNoRefused_data()
    {
        QTest::addColumn<QString>("cardNo");
        QTest::newRow("empty") << "";
        QTest::newRow("letter") << "12a4";
        QTest::newRow("nine digits") << "123456789";
        QTest::newRow("negative") << "-1";
        QTest::newRow("blank") << " 1234";
    }
    void cardNoRefused()
    {
        QFETCH(QString, cardNo);
        QVERIFY_THROWS_EXCEPTION(EConvertError, CardCodec::CardNoToBytes(cardNo));
    }

    // Decoding refuses any byte whose nibbles are not both decimal once 0x30 is taken into
    // account. Parsing C0 and C8 instead lets such bytes through.
    void cardNoBytesRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nibble A") << QByteArray::fromHex("3030303A");
        QTest::newRow("high nibble A") << QByteArray::fromHex("D0303030");
        QTest::newRow("below 0x30") << QByteArray::fromHex("2F303030");
        QTest::newRow("FF") << QByteArray::fromHex("FFFFFFFF");
    }
    void cardNoBytesRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(EConvertError, CardCodec::BytesToCardNo(bytes));
    }

    // "5" and "05" pack to the same bytes and both decode as "05", so decoding pads to two digits.
    // Three-digit numbers such as "300" come back as given.
    void roomNoEncoding_data()
    {
        QTest::addColumn<QString>("roomNo");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("5") << "5" << QByteArray::fromHex("3035") << "05";
        QTest::newRow("05") << "05" << QByteArray::fromHex("3035") << "05";
        QTest::newRow("31") << "31" << QByteArray::fromHex("304F") << "31";
        QTest::newRow("32 travels as 0") << "32" << QByteArray::fromHex("3030") << "32";
        QTest::newRow("0 travels as 0x99") << "0" << QByteArray::fromHex("30C9") << "00";
        QTest::newRow("00") << "00" << QByteArray::fromHex("30C9") << "00";
        QTest::newRow("high byte wraps") << "300" << QByteArray::fromHex("315C") << "300";
    }
    void roomNoEncoding()
    {
        QFETCH(QString, roomNo);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, decoded);
        QCOMPARE(CardCodec::RoomNoToBytes(roomNo).toHex(' '), bytes.toHex(' '));
        QCOMPARE(CardCodec::BytesToRoomNo(bytes), decoded);
    }

    // Room numbers must be plain decimal with no blanks, and must fit in 16 bits: "70000" is
    // refused.
    void roomNoRefused_data()
    {
        QTest::addColumn<QString>("roomNo");
        QTest::newRow("empty") << "";
        QTest::newRow("letter") << "x";
        QTest::newRow("trailing blank") << "3 ";
        QTest::newRow("beyond 16 bits") << "70000";
    }
    void roomNoRefused()
    {
        QFETCH(QString, roomNo);
        QVERIFY_THROWS_EXCEPTION(EConvertError, CardCodec::RoomNoToBytes(roomNo));
    }

    // Every payload begins with the version byte '0'. Commands that carry cards follow it with a
    // count byte of 0x30 plus the number of cards.
    void packing_data()
    {
        QTest::addColumn<TCmdPtr>("cmd");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("C0") << Plain<TDeviceCmd_C0_S>() << QByteArray("0");
        QTest::newRow("C2") << Plain<TDeviceCmd_C2_S>() << QByteArray("0");
        QTest::newRow("C8") << Plain<TDeviceCmd_C8_S>() << QByteArray("0");
        QTest::newRow("C9") << Plain<TDeviceCmd_C9_S>() << QByteArray("0");
        QTest::newRow("C9 version 1") << Plain<TDeviceCmd_C9_S>('1') << QByteArray("1");

        // A C1 that never had SetFrameNo called packs frame 0.
        auto frame0 = std::make_shared<TDeviceCmd_C1_S>();
        QTest::newRow("C1 frame 0") << TCmdPtr(frame0) << QByteArray::fromHex("3030");
        auto frame66 = std::make_shared<TDeviceCmd_C1_S>();
        frame66->SetFrameNo(66);
        QTest::newRow("C1 frame 66") << TCmdPtr(frame66) << QByteArray::fromHex("3072");

        QTest::newRow("C3 one card") << WithCards<TDeviceCmd_C3_S>({"12345678"})
                                     << QByteArray::fromHex("30" "31" "426486A8");
        QTest::newRow("C3 two cards") << WithCards<TDeviceCmd_C3_S>({"1234", "16777215"})
                                      << QByteArray::fromHex("30" "32" "30304264" "46A7A245");
        // With no cards, C3 still packs the version byte and a count byte of 0x30.
        QTest::newRow("C3 none") << WithCards<TDeviceCmd_C3_S>({}) << QByteArray::fromHex("3030");
        QTest::newRow("C7 card 1234 user 0") << WithCards<TDeviceCmd_C7_S>({"1234:0"})
                                             << QByteArray::fromHex("30" "31" "30304264" "30C9");
        QTest::newRow("C4 three cards")
            << WithCards<TDeviceCmd_C4_S>({"12345678:5", "1:32", "99999999:31"})
            << QByteArray::fromHex("30" "33" "426486A8" "3035" "30303031" "3030" "C9C9C9C9" "304F");
        // The count byte is 0x30 + 21 = 0x45. It is followed by 21 six-byte entries, built the
        // same way NumberedSlots builds reply slots.
        QTest::newRow("C4 21 cards")
            << WithCards<TDeviceCmd_C4_S>(NumberedCards(21))
            << QByteArray("0") + char(0x30 + 21) + NumberedSlots(21);

        auto addMaster = std::make_shared<TDeviceCmd_C5_S>();
        addMaster->SetMCard_Add("16777215");
        QTest::newRow("C5 no card") << TCmdPtr(addMaster) << QByteArray::fromHex("30" "46A7A245");
        auto delMaster = std::make_shared<TDeviceCmd_C6_S>();
        delMaster->SetMCard_Del("12345678");
        QTest::newRow("C6") << TCmdPtr(delMaster) << QByteArray::fromHex("30" "426486A8");
    }
    void packing()
    {
        QFETCH(TCmdPtr, cmd);
        QFETCH(QByteArray, payload);
        CheckPacking(*cmd, payload);
    }

    // These commands are all built without an exception: AddCard and SetMCard_Del accept bad
    // numbers. The refusal only comes when DoPacking runs in the slot.
    void packingRefused_data()
    {
        QTest::addColumn<TCmdPtr>("cmd");
        QTest::newRow("C3 letter in card") << WithCards<TDeviceCmd_C3_S>({"1234", "12a4"});
        QTest::newRow("C4 nine digits") << WithCards<TDeviceCmd_C4_S>({"123456789:1"});
        QTest::newRow("C4 user code not decimal") << WithCards<TDeviceCmd_C4_S>({"1234:x"});
        QTest::newRow("C7 empty user code") << WithCards<TDeviceCmd_C7_S>({"1234:"});
        // A C5 whose add master card was never set is refused at packing.
        QTest::newRow("C5 empty master card") << Plain<TDeviceCmd_C5_S>();
        auto delMaster = std::make_shared<TDeviceCmd_C6_S>();
        delMaster->SetMCard_Del("1234 5678");
        QTest::newRow("C6 blank inside") << TCmdPtr(delMaster);
    }
    void packingRefused()
    {
        QFETCH(TCmdPtr, cmd);
        QVERIFY_THROWS_EXCEPTION(EConvertError, cmd->DoPacking());
    }

    // A 22nd card would be written past the arrays.
    void addCardBeyond21()
    {
        // Each command is filled to 21 cards first. The 22nd add then throws length_error, and the
        // count stays at 21.
        TDeviceCmd_C3_S del;
        TDeviceCmd_C4_S write;
        TDeviceCmd_C7_S add;
        for (int i = 0; i < 21; ++i) {
            del.AddCard("1");
            write.AddCard("1", "1");
            add.AddCard("1", "1");
        }
        QVERIFY_THROWS_EXCEPTION(std::length_error, del.AddCard("2"));
        QVERIFY_THROWS_EXCEPTION(std::length_error, write.AddCard("2", "2"));
        QVERIFY_THROWS_EXCEPTION(std::length_error, add.AddCard("2", "2"));
        QCOMPARE(del.CardCount(), 21);
        QCOMPARE(write.CardCount(), 21);
        QCOMPARE(add.CardCount(), 21);
        // A full command still packs after the refused add: 2 header bytes + 21 × 4 card bytes =
        // 86 for C3.
        del.DoPacking();
        QCOMPARE(del.CmdData().size(), 2 + 21 * 4);
    }

    // The rows lay out a C0 reply as version, access byte, two-byte count, add master and delete
    // master. The no-card bytes read back here as "00000000", not as the empty string C8 gives.
    void parseC0_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("access");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("addMaster");
        QTest::addColumn<QString>("delMaster");
        QTest::newRow("access on, no add master")
            << QByteArray::fromHex("30" "31" "3035" "46A7A245" "426486A8") << true << 5 << "00000000" << "12345678";
        QTest::newRow("access off, no masters")
            << QByteArray::fromHex("30" "30" "3030" "46A7A245" "46A7A245") << false << 0 << "00000000" << "00000000";
        QTest::newRow("1000 cards")
            << QByteArray::fromHex("30" "31" "4030" "30304264" "30303031") << true << 1000 << "00001234" << "00000001";
        // Unlike BytesToCardNo, C0 parsing keeps non-decimal nibbles as hexadecimal letters. A
        // byte below 0x30 wraps around to "FF" instead of being refused.
        QTest::newRow("masters of hexadecimal digits")
            << QByteArray::fromHex("30" "31" "3035" "46A7A2FF" "3030DBE9") << true << 5 << "167772CF" << "0000ABB9";
        QTest::newRow("a byte below 0x30 wraps")
            << QByteArray::fromHex("30" "31" "3035" "2F303030" "30303031") << true << 5 << "FF000000" << "00000001";
    }
    void parseC0()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, access);
        QFETCH(int, count);
        QFETCH(QString, addMaster);
        QFETCH(QString, delMaster);
        const auto reply = Parsed<TDeviceCmd_C0_R>(payload);
        QCOMPARE(reply->HavAccess(), access);
        QCOMPARE(reply->CardCount(), count);
        QCOMPARE(reply->MCard_Add(), addMaster);
        QCOMPARE(reply->MCard_Del(), delMaster);
    }

    // After the three header bytes come six-byte slots. Slots holding the no-card number or the
    // empty markers are skipped, whatever their card bytes are, and a trailing partial slot is
    // ignored.
    void parseC1_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("frameNo");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("frame 3, second slot no card")
            << CardFrame(3, QByteArray::fromHex("426486A8" "3035" "46A7A245" "3035")) << 3
            << QStringList{"12345678:05"};
        QTest::newRow("user codes 32 and 0")
            << CardFrame(0, QByteArray::fromHex("30303031" "3030" "30303032" "30C9")) << 0
            << QStringList{"00000001:32", "00000002:00"};
        QTest::newRow("empty-slot markers skip any card bytes")
            << CardFrame(1, QByteArray::fromHex("FFFFFFFF" "FFFE" "30303031" "3031" "3A3A3A3A" "FFFF")) << 1
            << QStringList{"00000001:01"};
        QTest::newRow("header only") << CardFrame(0, QByteArray()) << 0 << QStringList();
        QTest::newRow("partial slot ignored")
            << CardFrame(2, QByteArray::fromHex("30303031" "3035" "3030")) << 2 << QStringList{"00000001:05"};
        // Frame 66 yields only the first 10 of 12 full slots, while frame 65 yields all 12.
        QTest::newRow("frame 66 reads 10 of 12 slots") << CardFrame(66, NumberedSlots(12)) << 66 << NumberedCards(10);
        QTest::newRow("frame 65 reads all 12") << CardFrame(65, NumberedSlots(12)) << 65 << NumberedCards(12);
        QTest::newRow("21 cards") << CardFrame(5, NumberedSlots(21)) << 5 << NumberedCards(21);
        // A 22nd slot is accepted when it is empty. Twenty-two real cards are refused in
        // parseRefused.
        QTest::newRow("22 slots, one empty")
            << CardFrame(5, NumberedSlots(21) + QByteArray::fromHex("30303030" "FFFF")) << 5 << NumberedCards(21);
    }
    void parseC1()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, frameNo);
        QFETCH(QStringList, cards);
        const auto reply = Parsed<TDeviceCmd_C1_R>(payload);
        QCOMPARE(reply->FrameNo(), frameNo);
        QCOMPARE(Cards(*reply), cards);
        // Asking for the index one past the last card throws out_of_range, so CardNoAt checks its
        // bound against CardCount.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, reply->CardNoAt(reply->CardCount()));
    }

    // The no-card number reads as an empty string. Non-decimal nibbles read as letters rather than
    // being refused, as the hexadecimal and all-FF rows show.
    void parseC8_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("cardNo");
        QTest::newRow("card") << QByteArray::fromHex("30" "426486A8") << "12345678";
        QTest::newRow("short number") << QByteArray::fromHex("30" "30304264") << "00001234";
        QTest::newRow("none presented") << QByteArray::fromHex("30" "46A7A245") << "";
        QTest::newRow("hexadecimal digits") << QByteArray::fromHex("30" "4264863A") << "1234560A";
        QTest::newRow("all bytes FF") << QByteArray::fromHex("30" "FFFFFFFF") << "CFCFCFCF";
    }
    void parseC8()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, cardNo);
        QCOMPARE(Parsed<TDeviceCmd_C8_R>(payload)->CardNo(), cardNo);
    }

    // Each of these yields no reply object: the caller reports its read failure.
    void parseRefused_data()
    {
        QTest::addColumn<TCmdPtr>("reply");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("C0 delete master cut short")
            << TCmdPtr(new TDeviceCmd_C0_R) << QByteArray::fromHex("30" "31" "3035" "46A7A245" "426486");
        QTest::newRow("C0 count not decimal")
            << TCmdPtr(new TDeviceCmd_C0_R) << QByteArray::fromHex("30" "31" "303A" "46A7A245" "426486A8");
        QTest::newRow("C1 no frame number") << TCmdPtr(new TDeviceCmd_C1_R) << QByteArray("00");
        QTest::newRow("C1 card not decimal")
            << TCmdPtr(new TDeviceCmd_C1_R) << CardFrame(0, QByteArray::fromHex("3030303A" "3035"));
        QTest::newRow("C1 22 cards") << TCmdPtr(new TDeviceCmd_C1_R) << CardFrame(0, NumberedSlots(22));
        QTest::newRow("C8 short") << TCmdPtr(new TDeviceCmd_C8_R) << QByteArray::fromHex("30" "426486");
        QTest::newRow("C4 status missing") << TCmdPtr(new TDeviceCmd_C4_R) << QByteArray("0");
    }
    void parseRefused()
    {
        QFETCH(TCmdPtr, reply);
        QFETCH(QByteArray, payload);
        // DoParse is called directly so the EConvertError reaches QVERIFY_THROWS_EXCEPTION.
        reply->SetCmdData(payload);
        QVERIFY_THROWS_EXCEPTION(EConvertError, reply->DoParse());
    }

    // Every shortened reply either parses or is refused; none reads past its end.
    void truncatedReplies_data()
    {
        QTest::addColumn<TCmdPtr>("reply");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("C0") << TCmdPtr(new TDeviceCmd_C0_R)
                            << QByteArray::fromHex("30" "31" "3035" "46A7A245" "426486A8");
        QTest::newRow("C1") << TCmdPtr(new TDeviceCmd_C1_R) << CardFrame(66, NumberedSlots(12));
        QTest::newRow("C8") << TCmdPtr(new TDeviceCmd_C8_R) << QByteArray::fromHex("30" "426486A8");
        QTest::newRow("C9") << TCmdPtr(new TDeviceCmd_C9_R) << QByteArray("01");
    }
    void truncatedReplies()
    {
        QFETCH(TCmdPtr, reply);
        QFETCH(QByteArray, payload);
        CheckShortenedReplies(*reply, payload);
    }

    // Each listed reply is expected to be a status-only reply built on TDeviceCmd_Ret.
    void statusReplies_data()
    {
        QTest::addColumn<TCmdPtr>("reply");
        QTest::newRow("C2") << TCmdPtr(new TDeviceCmd_C2_R);
        QTest::newRow("C3") << TCmdPtr(new TDeviceCmd_C3_R);
        QTest::newRow("C4") << TCmdPtr(new TDeviceCmd_C4_R);
        QTest::newRow("C5") << TCmdPtr(new TDeviceCmd_C5_R);
        QTest::newRow("C6") << TCmdPtr(new TDeviceCmd_C6_R);
        QTest::newRow("C7") << TCmdPtr(new TDeviceCmd_C7_R);
        QTest::newRow("C9") << TCmdPtr(new TDeviceCmd_C9_R);
    }
    void statusReplies()
    {
        QFETCH(TCmdPtr, reply);
        auto *ret = dynamic_cast<TDeviceCmd_Ret *>(reply.get());
        QVERIFY(ret);
        // This fails if a row's ClassType reports the base class itself rather than its own class.
        QVERIFY(ret->ClassType() != TDeviceCmd_Ret::StaticClass());
        // The two bytes "01" parse as version '0' and success code '1'.
        ret->SetCmdData("01");
        ret->DoParse();
        QCOMPARE(ret->ParamVer(), std::uint8_t('0'));
        QCOMPARE(ret->SuccCode(), std::uint8_t('1'));
    }
};

QTEST_GUILESS_MAIN(TestCardCmds)
#include "tst_cmd_card.moc"
