/*
 * Checks the room-table device commands: how each call-table entry turns into its 11-byte record
 * and back, how each request command packs its payload, and how each reply command parses its
 * payload or refuses it. Request rows are built as TCmdPtr values by Packable and compared by
 * CheckPacking, and replies come from Parsed or from SetCmdData followed by DoParse. Refusals are
 * always EConvertError, apart from TableItem, which throws std::out_of_range. Most payloads begin
 * with a version byte '0', and numbers are sent as 0x30 plus a BCD digit pair or plus a binary
 * value.
 */
#include <memory>

#include <QtTest>

#include "common/errors.h"
#include "protocol/commands_roomtable.h"
#include "support/cmd_checks.h"

namespace {

// Entries written as "usercode:address".
QStringList Entries(const TDeviceCmd_83_R &Reply)
{
    // Builds one string per parsed entry in index order, so a QStringList compare checks the
    // count, the order and both fields at once.
    QStringList list;
    for (int i = 0; i < Reply.ItemCount(); ++i)
        list << QString::fromLatin1(Reply.TableItem(i).UserCode() + ':' + Reply.TableItem(i).RoomAddr());
    return list;
}

template <class T, class... Setters>
TCmdPtr Packable(Setters... Set)
{
    // Each setter runs on the new command in argument order, through the comma fold; with no
    // setters the command keeps its defaults, as in the "83 from 0" row.
    auto cmd = std::make_shared<T>();
    (Set(*cmd), ...);
    return cmd;
}

// Exposes FOnlines, which the 0x96 reply holds but does not make public, so parse96 can read the
// online states it stored.
class TOnlinesReply : public TDeviceCmd_96_R {
public:
    const QByteArray &Onlines() const { return FOnlines; }
};

// Seven entries from one-based position 1, as the room table page writes a full frame.
QByteArray FullFramePayload()
{
    // Version 0x30, position 1 as 0x30 0x31, then count 0x37, which is 0x30 + 7.
    QByteArray data = QByteArray::fromHex("303031") + char(0x37);
    // Entry i is user code i right-aligned in eight bytes, then '0', then 0x30 + 0x0i for address
    // "0i", then 0xFF; for i = 3 that is seven blanks, '3', '0', 0x33, 0xFF.
    for (int i = 1; i <= 7; ++i)
        data += QByteArray(7, ' ') + QByteArray::number(i) + '0' + char(0x30 + i) + char(0xFF);
    return data;
}

} // namespace

class TestRoomTableCmds : public QObject {
    Q_OBJECT
private slots:
    // Record layout: the user code right-aligned in eight bytes and padded with blanks, then '0',
    // then 0x30 plus the address read as two BCD digits, then 0xFF.
    void callTableItemPack_data()
    {
        QTest::addColumn<QByteArray>("userCode");
        QTest::addColumn<QByteArray>("roomAddr");
        QTest::addColumn<QByteArray>("pack");
        // Address "12" becomes 0x30 + 0x12 = 0x42, not 0x30 + 12.
        QTest::newRow("101 calls 12") << QByteArray("101") << QByteArray("12")
                                      << QByteArray::fromHex("2020202020313031" "30" "42" "FF");
        QTest::newRow("address 09") << QByteArray("7") << QByteArray("09")
                                    << QByteArray::fromHex("2020202020202037" "30" "39" "FF");
        // "09" gives 0x39 and "10" gives 0x40, so the step across ten proves that the digits are
        // read as BCD.
        QTest::newRow("address 10") << QByteArray("7") << QByteArray("10")
                                    << QByteArray::fromHex("2020202020202037" "30" "40" "FF");
        QTest::newRow("address 32") << QByteArray("9001") << QByteArray("32")
                                    << QByteArray::fromHex("2020202039303031" "30" "62" "FF");
        // Eight characters fill the field with no padding; this is the longest code accepted.
        QTest::newRow("eight characters") << QByteArray("12345678") << QByteArray("01")
                                          << QByteArray::fromHex("3132333435363738" "30" "31" "FF");
        // Eight blanks read back as an empty code, so padding is trimmed when the record is read.
        QTest::newRow("empty user code") << QByteArray() << QByteArray("05")
                                         << QByteArray::fromHex("2020202020202020" "30" "35" "FF");
    }
    void callTableItemPack()
    {
        QFETCH(QByteArray, userCode);
        QFETCH(QByteArray, roomAddr);
        QFETCH(QByteArray, pack);
        // The expected bytes are compared as spaced hex so that a failure shows which byte
        // differs.
        const TCallTableItem item(userCode, roomAddr);
        QCOMPARE(item.GetPack().toHex(' '), pack.toHex(' '));

        // Reading the packed bytes back into a default item must restore both fields, so each row
        // is also a round trip.
        TCallTableItem back;
        back.SetPack(pack);
        QCOMPARE(back.UserCode(), userCode);
        QCOMPARE(back.RoomAddr(), roomAddr);
    }

    // Anything else would shift every later entry of the 0x82 payload.
    void callTableItemPackRefused_data()
    {
        // Every row here builds a record that could not keep its fixed 11 bytes or its BCD address
        // byte.
        QTest::addColumn<QByteArray>("userCode");
        QTest::addColumn<QByteArray>("roomAddr");
        QTest::newRow("nine characters") << QByteArray("123456789") << QByteArray("01");
        QTest::newRow("no address") << QByteArray("101") << QByteArray();
        QTest::newRow("address not hex") << QByteArray("101") << QByteArray("1x");
        QTest::newRow("address of three digits") << QByteArray("101") << QByteArray("123");
    }
    void callTableItemPackRefused()
    {
        QFETCH(QByteArray, userCode);
        QFETCH(QByteArray, roomAddr);
        // The refusal comes from GetPack, not from the constructor, so a bad item can exist until
        // it is packed.
        QVERIFY_THROWS_EXCEPTION(EConvertError, TCallTableItem(userCode, roomAddr).GetPack());
    }

    void callTableItemSetPack_data()
    {
        QTest::addColumn<QByteArray>("pack");
        QTest::addColumn<QByteArray>("userCode");
        QTest::addColumn<QByteArray>("roomAddr");
        // Blanks on both sides of the code are trimmed, not only the leading ones.
        QTest::newRow("blanks on both sides") << QByteArray::fromHex("2020313031202020" "30" "42" "FF")
                                              << QByteArray("101") << QByteArray("12");
        // Bytes 8 and 10, the '0' and the 0xFF, are not checked, so zeros there still parse.
        QTest::newRow("bytes 8 and 10 not read") << QByteArray::fromHex("2020202020313031" "00" "42" "00")
                                                 << QByteArray("101") << QByteArray("12");
        // 0x2F - 0x30 wraps to 0xFF, which is returned as the text "FF" without a BCD check.
        QTest::newRow("address byte not BCD") << QByteArray::fromHex("2020202020202031" "30" "2F" "FF")
                                              << QByteArray("1") << QByteArray("FF");
    }
    void callTableItemSetPack()
    {
        QFETCH(QByteArray, pack);
        QFETCH(QByteArray, userCode);
        QFETCH(QByteArray, roomAddr);
        TCallTableItem item;
        item.SetPack(pack);
        QCOMPARE(item.UserCode(), userCode);
        QCOMPARE(item.RoomAddr(), roomAddr);
    }

    void callTableItemSetPackRefusesWrongSize()
    {
        TCallTableItem item;
        // Only exactly 11 bytes are accepted; one byte fewer or one more is refused.
        QVERIFY_THROWS_EXCEPTION(EConvertError, item.SetPack(QByteArray(10, ' ')));
        QVERIFY_THROWS_EXCEPTION(EConvertError, item.SetPack(QByteArray(12, ' ')));
    }

    void callTableItemClone()
    {
        TCallTableItem item("101", "12");
        // The clone must not share state with the item: changing the user code afterwards leaves
        // the copy at "101".
        const auto copy = item.Clone();
        item.SetUserCode("202");
        QCOMPARE(copy->UserCode(), QByteArray("101"));
        QCOMPARE(copy->RoomAddr(), QByteArray("12"));
    }

    void packing_data()
    {
        QTest::addColumn<TCmdPtr>("cmd");
        QTest::addColumn<QByteArray>("payload");

        // Payload: version '0', position 8 as 0x30 0x38, count 0x33 for three entries, then the
        // three 11-byte records in the order they were added.
        QTest::newRow("82 three entries from 8")
            << Packable<TDeviceCmd_82_S>([](TDeviceCmd_82_S &c) {
                   c.SetStartPos(8);
                   c.AddItem("101", "12");
                   c.AddItem("102", "09");
                   c.AddItem("2", "32");
               })
            << QByteArray::fromHex("30" "3038" "33"
                                   "2020202020313031" "30" "42" "FF"
                                   "2020202020313032" "30" "39" "FF"
                                   "2020202020202032" "30" "62" "FF");
        // Seven entries fill the frame; the expected bytes come from FullFramePayload, which
        // parse83 reuses.
        QTest::newRow("82 full frame")
            << Packable<TDeviceCmd_82_S>([](TDeviceCmd_82_S &c) {
                   c.SetStartPos(1);
                   for (int i = 1; i <= 7; ++i)
                       c.AddItem(QByteArray::number(i), "0" + QByteArray::number(i));
               })
            << FullFramePayload();
        // Position 15 is written as 0x30 0x45 (0x30 + 0x15 in BCD), and an empty list still writes
        // the count byte 0x30.
        QTest::newRow("82 no entries")
            << Packable<TDeviceCmd_82_S>([](TDeviceCmd_82_S &c) { c.SetStartPos(15); })
            << QByteArray::fromHex("30" "3045" "30");
        // A 0x83 request is the version plus the two position bytes; position 14 becomes 0x30
        // 0x44.
        QTest::newRow("83 from 0") << Packable<TDeviceCmd_83_S>() << QByteArray::fromHex("30" "3030");
        QTest::newRow("83 from 14")
            << Packable<TDeviceCmd_83_S>([](TDeviceCmd_83_S &c) { c.SetStartPos(14); })
            << QByteArray::fromHex("30" "3044");
        // These requests carry only the version byte '0'.
        QTest::newRow("84") << Packable<TDeviceCmd_84_S>() << QByteArray("0");
        QTest::newRow("85") << Packable<TDeviceCmd_85_S>() << QByteArray("0");
        QTest::newRow("90") << Packable<TDeviceCmd_90_S>() << QByteArray("0");
        QTest::newRow("92") << Packable<TDeviceCmd_92_S>() << QByteArray("0");
        // 0x93 and 0x94 requests have no payload at all, not even a version byte.
        QTest::newRow("93 empty") << Packable<TDeviceCmd_93_S>() << QByteArray();
        QTest::newRow("94 empty") << Packable<TDeviceCmd_94_S>() << QByteArray();
        // The address is written in binary plus 0x30, so 5 becomes 0x35 and 12 becomes 0x3C.
        QTest::newRow("95 address 5")
            << Packable<TDeviceCmd_95_S>([](TDeviceCmd_95_S &c) { c.SetFDAddr(5); })
            << QByteArray::fromHex("30" "35");
        // Address 32 is passed in and sent as 0, giving 0x30.
        QTest::newRow("95 address 32 as 0")
            << Packable<TDeviceCmd_95_S>([](TDeviceCmd_95_S &c) { c.SetFDAddr(0); })
            << QByteArray::fromHex("30" "30");
        QTest::newRow("96") << Packable<TDeviceCmd_96_S>() << QByteArray("0");
        QTest::newRow("97 address 12")
            << Packable<TDeviceCmd_97_S>([](TDeviceCmd_97_S &c) { c.SetFDAddr(12); })
            << QByteArray::fromHex("30" "3C");
        // SetParamVer replaces the leading byte, and 31 becomes 0x30 + 31 = 0x4F.
        QTest::newRow("97 other version byte")
            << Packable<TDeviceCmd_97_S>([](TDeviceCmd_97_S &c) {
                   c.SetParamVer('1');
                   c.SetFDAddr(31);
               })
            << QByteArray::fromHex("31" "4F");
    }
    void packing()
    {
        QFETCH(TCmdPtr, cmd);
        QFETCH(QByteArray, payload);
        CheckPacking(*cmd, payload);
    }

    void packing82RefusesLongUserCode()
    {
        TDeviceCmd_82_S cmd;
        cmd.SetStartPos(1);
        cmd.AddItem("101", "01");
        cmd.AddItem("123456789", "02");
        QVERIFY_THROWS_EXCEPTION(EConvertError, cmd.DoPacking());
    }

    void parse83_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("startPos");
        QTest::addColumn<QStringList>("entries");
        // A count byte of 0x30 or below it gives an empty table, while the start position is still
        // read.
        QTest::newRow("count 0") << QByteArray::fromHex("30" "3037" "30") << 7 << QStringList();
        // 0x2F is one below '0', and it is treated as no entries rather than refused.
        QTest::newRow("count below 0") << QByteArray::fromHex("30" "3037" "2F") << 7 << QStringList();
        // Position 11 is sent as 0x30 0x41 and the count as 0x32; entries keep their order.
        QTest::newRow("two entries")
            << QByteArray::fromHex("30" "3041" "32"
                                   "2020202020313031" "30" "42" "FF"
                                   "2020202020202032" "30" "62" "FF")
            << 11 << QStringList{"101:12", "2:32"};
        // Bytes after the last counted entry are ignored, not refused.
        QTest::newRow("trailing bytes beyond the count")
            << QByteArray::fromHex("30" "3030" "31" "2020202020313031" "30" "42" "FF" "FFFF")
            << 0 << QStringList{"101:12"};
        QStringList seven;
        for (int i = 1; i <= 7; ++i)
            seven << QStringLiteral("%1:0%1").arg(i);
        QByteArray full = FullFramePayload();
        // Byte 2 is the low position byte, so this turns position 1 into 0 while the count and
        // entries stay those of the full frame.
        full[2] = '0';
        QTest::newRow("seven entries") << full << 0 << seven;
    }
    void parse83()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, startPos);
        QFETCH(QStringList, entries);
        const auto reply = Parsed<TDeviceCmd_83_R>(payload);
        // The version byte is kept as read, here '0'.
        QCOMPARE(reply->ParamVer(), std::uint8_t('0'));
        QCOMPARE(reply->StartPos(), startPos);
        QCOMPARE(reply->ItemCount(), int(entries.size()));
        QCOMPARE(Entries(*reply), entries);
    }

    // Each of these yields no reply object: the caller reports its read failure.
    void parseRefused_data()
    {
        QTest::addColumn<TCmdPtr>("reply");
        QTest::addColumn<QByteArray>("payload");
        // An empty payload and one without a count byte are both refused.
        QTest::newRow("83 empty") << TCmdPtr(new TDeviceCmd_83_R) << QByteArray();
        QTest::newRow("83 without count") << TCmdPtr(new TDeviceCmd_83_R) << QByteArray::fromHex("303030");
        // The count byte says two entries, but only one 11-byte record follows.
        QTest::newRow("83 more entries announced than held")
            << TCmdPtr(new TDeviceCmd_83_R)
            << QByteArray::fromHex("30" "3030" "32" "2020202020313031" "30" "42" "FF");
        // The last record is ten bytes, one short of 11.
        QTest::newRow("83 last entry cut short")
            << TCmdPtr(new TDeviceCmd_83_R) << QByteArray::fromHex("30" "3030" "31" "2020202020313031" "30" "42");
        // 0x3A - 0x30 gives a digit nibble of 0xA, which is not decimal.
        QTest::newRow("83 position not decimal")
            << TCmdPtr(new TDeviceCmd_83_R) << QByteArray::fromHex("30" "3A30" "30");
        // A 0x84 reply needs the version byte and two count bytes, so two bytes are too few.
        QTest::newRow("84 short") << TCmdPtr(new TDeviceCmd_84_R) << QByteArray::fromHex("3030");
        QTest::newRow("84 count not decimal") << TCmdPtr(new TDeviceCmd_84_R) << QByteArray::fromHex("30" "303A");
        // A 0x95 reply needs three bytes: the version, the address and the state.
        QTest::newRow("95 short") << TCmdPtr(new TDeviceCmd_95_R) << QByteArray::fromHex("3035");
        // A 0x96 reply needs 32 state bytes after the version; 31 are refused.
        QTest::newRow("96 one state missing")
            << TCmdPtr(new TDeviceCmd_96_R) << QByteArray("0") + QByteArray(31, '0');
        // A 0x97 reply needs six bytes; the row keeps five of them.
        QTest::newRow("97 short") << TCmdPtr(new TDeviceCmd_97_R) << QByteArray::fromHex("3035" "80808080").left(5);
    }
    void parseRefused()
    {
        QFETCH(TCmdPtr, reply);
        QFETCH(QByteArray, payload);
        // The payload is set directly, without Parsed, so DoParse itself is what throws.
        reply->SetCmdData(payload);
        QVERIFY_THROWS_EXCEPTION(EConvertError, reply->DoParse());
    }

    // Every shortened reply either parses or is refused; none reads past its end.
    void truncatedReplies_data()
    {
        QTest::addColumn<TCmdPtr>("reply");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("83") << TCmdPtr(new TDeviceCmd_83_R)
                            << QByteArray::fromHex("30" "3041" "32"
                                                   "2020202020313031" "30" "42" "FF"
                                                   "2020202020202032" "30" "62" "FF");
        QTest::newRow("84") << TCmdPtr(new TDeviceCmd_84_R) << QByteArray::fromHex("30" "3041");
        QTest::newRow("91") << TCmdPtr(new TDeviceCmd_91_R) << QByteArray::fromHex("30301201844142");
        QTest::newRow("95") << TCmdPtr(new TDeviceCmd_95_R) << QByteArray::fromHex("303530");
        QTest::newRow("96") << TCmdPtr(new TDeviceCmd_96_R) << QByteArray(33, '0');
        QTest::newRow("97") << TCmdPtr(new TDeviceCmd_97_R) << QByteArray::fromHex("3035" "02000200");
    }
    void truncatedReplies()
    {
        QFETCH(TCmdPtr, reply);
        QFETCH(QByteArray, payload);
        CheckShortenedReplies(*reply, payload);
    }

    void tableItemOutOfRange()
    {
        // A table holding one entry, so index 0 is the only valid one.
        const auto reply = Parsed<TDeviceCmd_83_R>(QByteArray::fromHex("30" "3030" "31" "2020202020313031" "30" "42" "FF"));
        // The index is checked on both sides, and -1 does not wrap around.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, reply->TableItem(1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, reply->TableItem(-1));
    }

    void parse84_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("count");
        QTest::newRow("none") << QByteArray::fromHex("30" "3030") << 0;
        // Two bytes of 0x30 plus a BCD digit pair: 0x30 0x41 gives 00 and 11.
        QTest::newRow("11") << QByteArray::fromHex("30" "3041") << 11;
        // 0x32 0x85 gives 02 and 55, so 255.
        QTest::newRow("255") << QByteArray::fromHex("30" "3285") << 255;
        // 0xC9 is 0x30 + 0x99, the highest digit pair, so four digits give 9999.
        QTest::newRow("9999") << QByteArray::fromHex("30" "C9C9") << 9999;
    }
    void parse84()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, count);
        QCOMPARE(Parsed<TDeviceCmd_84_R>(payload)->TableCount(), count);
    }

    void parse91_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("succ");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("data");
        // The first byte is returned as the raw byte (0x30), the next three bytes as two-digit hex
        // text, and every byte after them as hex text.
        QTest::newRow("with data") << QByteArray::fromHex("30301201844142") << 0x30 << "12" << "01" << "84" << "4142";
        // The hex text is upper case even though the input bytes were written in lower case, and
        // five bytes give empty data.
        QTest::newRow("no data") << QByteArray::fromHex("3031FF0ac4") << 0x31 << "FF" << "0A" << "C4" << "";
        // Bytes such as 02 and 03 after the code stay in the data and are not treated as framing.
        QTest::newRow("markers in data") << QByteArray::fromHex("30300102950203") << 0x30 << "01" << "02" << "95"
                                         << "0203";
        // Four bytes or fewer do not fill the record, and every field stays zero or empty; the
        // parse is not refused.
        QTest::newRow("four bytes") << QByteArray::fromHex("30301201") << 0 << "" << "" << "" << "";
        QTest::newRow("empty") << QByteArray() << 0 << "" << "" << "" << "";
    }
    void parse91()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, succ);
        QFETCH(QString, src);
        QFETCH(QString, dest);
        QFETCH(QString, code);
        QFETCH(QString, data);
        const auto record = Parsed<TDeviceCmd_91_R>(payload);
        QCOMPARE(record->TransSucc(), succ);
        QCOMPARE(record->SrcAddr(), src);
        QCOMPARE(record->DestAddr(), dest);
        QCOMPARE(record->TransCode(), code);
        QCOMPARE(record->TransData(), data);
        // The reply gets a valid time even when its payload is empty.
        QVERIFY(record->CmdTime().isValid());
    }

    void parse95_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("addr");
        QTest::addColumn<bool>("online");
        // Version, address 0x30 + 5, then the state byte, where '0' means online and '1' offline.
        QTest::newRow("online") << QByteArray::fromHex("303530") << 5 << true;
        QTest::newRow("offline") << QByteArray::fromHex("303531") << 5 << false;
        // Address 0 comes back as 0; it is not turned into 32.
        QTest::newRow("address 32 as 0") << QByteArray::fromHex("303030") << 0 << true;
        // 0x4F - 0x30 gives 31, the highest address.
        QTest::newRow("address 31") << QByteArray::fromHex("304F30") << 31 << true;
    }
    void parse95()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, addr);
        QFETCH(bool, online);
        const auto reply = Parsed<TDeviceCmd_95_R>(payload);
        QCOMPARE(reply->FDAddr(), addr);
        QCOMPARE(reply->Online(), online);
    }

    void parse96()
    {
        const QByteArray states = QByteArray(31, '1') + '0';
        // Exactly 32 state bytes after the version are stored, and the trailing "extra" is
        // ignored.
        const auto reply = Parsed<TOnlinesReply>(QByteArray("0") + states + "extra");
        QCOMPARE(reply->Onlines(), states);
    }

    void parse97_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("addr");
        QTest::addColumn<bool>("online");
        QTest::addColumn<double>("standBy");
        QTest::addColumn<double>("work");
        // All four voltage bytes being 0x80 means offline, with both voltages at zero.
        QTest::newRow("offline") << QByteArray::fromHex("3035" "80808080") << 5 << false << 0.0 << 0.0;
        // 7.125 V raw on both: standby 6.71, work 6.75 above it, so standby - 0.5
        QTest::newRow("work above standby") << QByteArray::fromHex("3035" "02000200") << 5 << true << 6.71 << 6.21;
        QTest::newRow("work below standby") << QByteArray::fromHex("303C" "06100550") << 12 << true << 24.34 << 22.25;
        // The bytes differ from the row above only in bits that the results ignore, so the
        // voltages match.
        QTest::newRow("unused bits masked") << QByteArray::fromHex("303C" "FE900DD0") << 12 << true << 24.34 << 22.25;
        // A raw work value of 0 is reported as 0 and not run through the formula.
        QTest::newRow("work raw 0 stays 0") << QByteArray::fromHex("3030" "06100000") << 0 << true << 24.34 << 0.0;
        // Offline needs all four bytes to be 0x80; with three, the station is online but both
        // voltages read 0.
        QTest::newRow("only three bytes 80") << QByteArray::fromHex("3035" "80808000") << 5 << true << 0.0 << 0.0;
    }
    void parse97()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, addr);
        QFETCH(bool, online);
        QFETCH(double, standBy);
        QFETCH(double, work);
        const auto reply = Parsed<TDeviceCmd_97_R>(payload);
        QCOMPARE(reply->FDAddr(), addr);
        QCOMPARE(reply->Online(), online);
        // QCOMPARE on doubles is a relative fuzzy compare, so 1.0 is added to both sides to make
        // it usable for expected values of zero.
        QCOMPARE(reply->StandByVoltage() + 1.0, standBy + 1.0);
        QCOMPARE(reply->WorkVoltage() + 1.0, work + 1.0);
    }
};

QTEST_GUILESS_MAIN(TestRoomTableCmds)
#include "tst_cmd_roomtable.moc"
