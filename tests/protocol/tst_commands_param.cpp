/*
 * Checks how the parameter commands build and read their payloads. Requests are filled through
 * setters and DoPacking writes CmdData; replies get CmdData and are read by DoParse, mostly
 * through the Parsed helper. In every row the payload begins with the parameter version byte, '0'
 * unless SetParamVer changes it. The rows pin each command's byte layout, which fields a short or
 * malformed reply keeps, and which inputs make packing or parsing throw EConvertError.
 */
#include <QtTest>

#include "common/errors.h"
#include "protocol/commands_param.h"
#include "protocol/frame_codec.h"
#include "support/cmd_checks.h"

namespace {

QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(Text);
}

QByteArray Padded(const char *Text, int Size)
{
    // leftJustified keeps its truncate flag false, so a text longer than Size is not cut.
    return QByteArray(Text).leftJustified(Size, ' ');
}

// Version, the basic parameters 60/40/30/60 s, unlock 1, speak on, unlock
// mode 1, relay 0, then the three version texts.
QByteArray Reply31Head(char Version)
{
    // The head is 46 bytes: 1 version byte, 9 bytes of times and unlock time, 3 option digits,
    // then 15, 8 and 10 bytes of hardware, software and model text; the serial follows from byte
    // 46.
    return QByteArray(1, Version) + Hex("3090 3070 3060 3090 31") + "110" + Padded(" HW-V1.2", 15)
           + Padded("V2.05", 8) + Padded("VZR40", 10);
}

} // namespace

class TestCommandsParam : public QObject {
    Q_OBJECT
private slots:
    void versionOnly_data()
    {
        QTest::addColumn<int>("which");
        for (int i = 0; i < 6; ++i)
            QTest::newRow(QByteArray::number(i)) << i;
    }
    // These six requests carry nothing but the version byte. Packing a second time gives "1", not
    // "01", so DoPacking replaces the payload rather than appending to it.
    void versionOnly()
    {
        QFETCH(int, which);
        std::unique_ptr<TBaseDeviceCmd> cmds[] = {
            std::make_unique<TDeviceCmd_31_S>(), std::make_unique<TDeviceCmd_34_S>(),
            std::make_unique<TDeviceCmd_35_S>(), std::make_unique<TDeviceCmd_37_S>(),
            std::make_unique<TDeviceCmd_38_S>(), std::make_unique<TDeviceCmd_39_S>(),
        };
        TBaseDeviceCmd &cmd = *cmds[which];
        cmd.DoPacking();
        QCOMPARE(cmd.CmdData(), QByteArray("0"));
        cmd.SetParamVer('1');
        cmd.DoPacking();
        QCOMPARE(cmd.CmdData(), QByteArray("1"));
    }

    void pack30_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QByteArray>("payload");
        // monitor, camera, wait, talk, unlock, speak, unlock mode, relay, rings
        QTest::newRow("worked example") << QList<int> {60, 40, 30, 60, 1, 1, 1, 0, 1}
                                        << Hex("31 3090 3070 3060 3090 31 31 31 30 31");
        QTest::newRow("upper limits") << QList<int> {600, 600, 600, 600, 99, 1, 3, 1, 4}
                                      << Hex("31 3630 3630 3630 3630 C9 31 33 31 34");
        QTest::newRow("lower limits") << QList<int> {6, 6, 10, 10, 1, 0, 0, 0, 1}
                                      << Hex("31 3036 3036 3040 3040 31 30 30 30 31");
    }
    void pack30()
    {
        QFETCH(QList<int>, values);
        QFETCH(QByteArray, payload);
        TDeviceCmd_30_S cmd;
        cmd.SetParamVer('1');
        cmd.SetMonTime(values[0]);
        cmd.SetCameraSwitchTime(values[1]);
        cmd.SetWaitTime(values[2]);
        cmd.SetTalkTime(values[3]);
        cmd.SetUnlockTime(values[4]);
        cmd.SetMonSpeak(values[5]);
        cmd.SetMonUnLock(values[6]);
        cmd.SetUnlockRelay(values[7]);
        cmd.SetRingNum(values[8]);
        cmd.DoPacking();
        QCOMPARE(cmd.CmdData(), payload);
    }

    // A monitor time of 10000, far past the 600 of the upper-limit row, makes DoPacking throw
    // instead of writing a payload.
    void pack30TimeTooLong()
    {
        TDeviceCmd_30_S cmd;
        cmd.SetMonTime(10000);
        QVERIFY_THROWS_EXCEPTION(EConvertError, cmd.DoPacking());
    }

    void parse31_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QList<int>>("times");   // monitor, camera, wait, talk, unlock
        QTest::addColumn<QList<int>>("options"); // speak, unlock mode, relay, rings
        QTest::addColumn<QStringList>("texts");  // hardware, software, model, serial
        QTest::addColumn<double>("standby");
        QTest::addColumn<double>("work");

        const QList<int> times {60, 40, 30, 60, 1};
        const QStringList texts {"HW-V1.2", "V2.05", "VZR40", "1207345678"};
        // Serial 12, 07, "345678".
        const QByteArray serial = Hex("3C 37") + "345678";

        // Version 0 ends after the serial, so the ring count stays 0 and both voltages report -1;
        // version 1 adds four voltage bytes and a ring digit.
        QTest::newRow("version 0: no voltages")
            << Reply31Head('0') + serial << times << QList<int> {1, 1, 0, 0} << texts << -1.0 << -1.0;
        QTest::newRow("version 1: work below standby stays")
            << Reply31Head('1') + serial + Hex("0400 0300") + "2" << times << QList<int> {1, 1, 0, 2} << texts
            << 18.65 << 15.9875;
        // QCOMPARE compares the doubles fuzzily. When work would exceed standby, this row expects
        // 18.15, half a volt under the standby of 18.65.
        QTest::newRow("version 1: work above standby is cut")
            << Reply31Head('1') + serial + Hex("0400 0500") + "2" << times << QList<int> {1, 1, 0, 2} << texts
            << 18.65 << 18.15;
        // The expected standby, 639 × 0.02783203125 + 4.4, shows that only a 10-bit code, here
        // 639, is scaled and offset.
        QTest::newRow("voltage code keeps 3 + 7 bits")
            << Reply31Head('1') + serial + Hex("FCFF 0080") + "1" << times << QList<int> {1, 1, 0, 1} << texts
            << 639 * 0.02783203125 + 4.4 << 5.3;
        // The first two serial bytes are read differently from the six digit characters after
        // them: 3A reads as "10", while a letter among the six drops the serial and leaves every
        // other field intact.
        QTest::newRow("serial with a letter is dropped")
            << Reply31Head('0') + Hex("3C 37") + "34A678" << times << QList<int> {1, 1, 0, 0}
            << QStringList {"HW-V1.2", "V2.05", "VZR40", ""} << -1.0 << -1.0;
        QTest::newRow("serial part of 10")
            << Reply31Head('0') + Hex("3A 37") + "345678" << times << QList<int> {1, 1, 0, 0}
            << QStringList {"HW-V1.2", "V2.05", "VZR40", "1007345678"} << -1.0 << -1.0;

        // Wait time "3A": the rest of stage 1 keeps its defaults, the serial
        // (stage 2) is still read.
        QByteArray badWait = Reply31Head('0') + serial;
        // Byte 5 is the first of the wait-time pair, after the version and the monitor and camera
        // pairs, which is why 60 and 40 survive.
        badWait[5] = char(0x3A);
        QTest::newRow("bad BCD ends stage 1 only")
            << badWait << QList<int> {60, 40, 0, 0, 0} << QList<int> {0, 0, 0, 0}
            << QStringList {"", "", "", "1207345678"} << -1.0 << -1.0;

        // 40 bytes stop four bytes into the 10-byte model field that starts at 36, so the model is
        // left empty rather than cut and the serial is absent, yet no exception is thrown.
        QTest::newRow("short version 0 reply keeps what it holds")
            << Reply31Head('0').left(40) << times << QList<int> {1, 1, 0, 0}
            << QStringList {"HW-V1.2", "V2.05", "", ""} << -1.0 << -1.0;
    }
    void parse31()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QList<int>, times);
        QFETCH(QList<int>, options);
        QFETCH(QStringList, texts);
        QFETCH(double, standby);
        QFETCH(double, work);
        const auto reply = Parsed<TDeviceCmd_31_R>(payload);
        // ParamVer echoes the first payload byte, so each row's version is read back from the
        // payload itself.
        QCOMPARE(reply->ParamVer(), std::uint8_t(payload.at(0)));
        QCOMPARE(reply->MonTime(), times[0]);
        QCOMPARE(reply->CameraSwitchTime(), times[1]);
        QCOMPARE(reply->WaitTime(), times[2]);
        QCOMPARE(reply->TalkTime(), times[3]);
        QCOMPARE(reply->UnlockTime(), times[4]);
        QCOMPARE(reply->MonSpeak(), options[0]);
        QCOMPARE(reply->MonUnLock(), options[1]);
        QCOMPARE(reply->UnlockRelay(), options[2]);
        QCOMPARE(reply->RingNum(), options[3]);
        // The hardware text is sent with a leading blank and trailing padding, and both are
        // removed.
        QCOMPARE(reply->HDVersion(), texts[0]);
        QCOMPARE(reply->SoftVersion(), texts[1]);
        QCOMPARE(reply->Modal(), texts[2]);
        QCOMPARE(reply->Serial(), texts[3]);
        QCOMPARE(reply->StandbyVoltage(), standby);
        QCOMPARE(reply->WorkVoltage(), work);
    }

    // A version 1 reply must carry the voltages and the ring count; an empty payload, or one
    // missing either, throws, whereas a short version 0 reply only loses fields.
    void parse31Refused_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("version 1 without voltages") << Reply31Head('1') + Hex("3C 37") + "345678";
        QTest::newRow("version 1 without ring count") << Reply31Head('1') + Hex("3C 37") + "345678" + Hex("0400 0300");
    }
    void parse31Refused()
    {
        QFETCH(QByteArray, payload);
        TDeviceCmd_31_R reply;
        reply.SetCmdData(payload);
        QVERIFY_THROWS_EXCEPTION(EConvertError, reply.DoParse());
    }

    // Ten serial digits become eight bytes after the version, 1207345678 as 3C 37 then "345678"
    // and ten zeros as eight '0' bytes; the version stays '0' because it is never set.
    void pack32_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("ten digits") << QStringLiteral("1207345678") << Hex("30 3C 37") + "345678";
        QTest::newRow("zeros") << QStringLiteral("0000000000") << QByteArray(9, '0');
    }
    void pack32()
    {
        QFETCH(QString, serial);
        QFETCH(QByteArray, payload);
        TDeviceCmd_32_S cmd;
        cmd.SetSerial(serial);
        cmd.DoPacking();
        QCOMPARE(cmd.CmdData(), payload);
        // The inverse of the serial in the 0x31 reply.
        const auto reply = Parsed<TDeviceCmd_31_R>(Reply31Head('0') + cmd.CmdData().mid(1));
        QCOMPARE(reply->Serial(), serial);
    }

    void pack32NotDigits()
    {
        TDeviceCmd_32_S cmd;
        cmd.SetSerial(QStringLiteral("12A7345678"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, cmd.DoPacking());
    }

    // Types '0' and '1' send the project or device name after the version and type. Type '2' sends
    // the map type padded with '#' to ten bytes, never cut, then the map bytes. Type '3' and an
    // unknown type send one address byte and the entry text; the address byte is 0x30 plus the
    // address, so 31 gives 0x4F, and entry 32 is sent as address 0.
    void pack33_data()
    {
        QTest::addColumn<char>("frameType");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("mapType");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("project name") << '0' << 0 << QByteArray("Park 7") << QByteArray() << QByteArray("00Park 7");
        QTest::newRow("device name") << '1' << 0 << QByteArray("Gate") << QByteArray() << QByteArray("01Gate");
        QTest::newRow("map type padded") << '2' << 0 << Hex("0102FF") << QByteArray("AB")
                                         << QByteArray("02AB########") + Hex("0102FF");
        QTest::newRow("long map type not cut") << '2' << 0 << QByteArray("m") << QByteArray("ABCDEFGHIJKL")
                                               << QByteArray("02ABCDEFGHIJKLm");
        QTest::newRow("name-list entry 31") << '3' << 31 << QByteArray("Smith") << QByteArray()
                                            << QByteArray("03") + Hex("4F") + "Smith";
        QTest::newRow("entry 32 sent as 0") << '3' << 0 << QByteArray("12345678901234567890") << QByteArray()
                                            << QByteArray("030") + "12345678901234567890";
        QTest::newRow("unknown type as an entry") << '7' << 1 << QByteArray("x") << QByteArray()
                                                  << QByteArray("071x");
    }
    void pack33()
    {
        QFETCH(char, frameType);
        QFETCH(int, address);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, mapType);
        QFETCH(QByteArray, payload);
        TDeviceCmd_33_S cmd;
        cmd.SetFrameType(std::uint8_t(frameType));
        cmd.SetNameListAddr(std::uint8_t(address));
        // Each type takes its own field only.
        cmd.SetProjectName(frameType == '0' ? text : QByteArray("P"));
        cmd.SetDeviceName(frameType == '1' ? text : QByteArray("D"));
        // The one-letter fillers P, D, M and N appear in no expected payload.
        cmd.SetMapStr(frameType == '2' ? text : QByteArray("M"));
        cmd.SetNameStr(frameType == '3' || frameType == '7' ? text : QByteArray("N"));
        // The map type is set in every row, but only type '2' sends it.
        cmd.SetMapType(mapType);
        cmd.DoPacking();
        QCOMPARE(cmd.CmdData(), payload);
    }

    // The version is followed by five flag bytes whose bit 7 is ignored; bit b of flag byte k is
    // index k × 7 + b, covering 0 to 34. So 02 in the first byte is index 1, 02 in the fifth is 4
    // × 7 + 1 = 29, and 40 in the fifth is 4 × 7 + 6 = 34. Index 0 stands for entry 32, and bytes
    // past the fifth are ignored.
    void frameExists_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QList<int>>("existing");
        QTest::newRow("names 1 and 29") << Hex("30 0200000002") << QList<int> {1, 29};
        QTest::newRow("none") << Hex("30 0000000000") << QList<int> {};
        QTest::newRow("entry 32 asked as 0, and 6 and 7") << Hex("30 4101000000") << QList<int> {0, 6, 7};
        QTest::newRow("bit 7 is never a flag") << Hex("30 8080808080") << QList<int> {};
        QTest::newRow("last flag") << Hex("30 0000000040") << QList<int> {34};
        QTest::newRow("longer reply") << Hex("30 0200000002 FF") << QList<int> {1, 29};
    }
    void frameExists()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QList<int>, existing);
        const auto reply = Parsed<TDeviceCmd_34_R>(payload);
        // Indices -1, 35 and 36 lie outside the flags and must read as absent.
        for (int index = -1; index <= 36; ++index)
            QVERIFY2(reply->FrameExists(index) == existing.contains(index), qPrintable(QString::number(index)));
    }

    void frameExistsShortReply()
    {
        TDeviceCmd_34_R reply;
        // Four flag bytes instead of five make the parse throw.
        reply.SetCmdData(Hex("30 02000000"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, reply.DoParse());
    }

    // The request is the version, the frame type and one address byte, which is 0x30 plus the
    // address even for the name types, so 161 gives D1.
    void pack36_data()
    {
        QTest::addColumn<char>("frameType");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("project name") << '0' << 161 << Hex("30 30 D1");
        QTest::newRow("device name") << '1' << 161 << Hex("30 31 D1");
        QTest::newRow("entry 5") << '3' << 5 << Hex("30 33 35");
        QTest::newRow("entry 32 as 0") << '3' << 0 << Hex("30 33 30");
    }
    void pack36()
    {
        QFETCH(char, frameType);
        QFETCH(int, address);
        QFETCH(QByteArray, payload);
        TDeviceCmd_36_S cmd;
        cmd.SetFrameType(std::uint8_t(frameType));
        cmd.SetNameListAddr(std::uint8_t(address));
        cmd.DoPacking();
        QCOMPARE(cmd.CmdData(), payload);
    }

    // Fields a reply does not fill read as empty, address 0, a map type of ten '0' bytes and 34
    // bytes of 0xFF. A map reply needs 45 bytes: two leading bytes, 10 bytes of map type and 33 of
    // map; with 44 both defaults stay. Texts keep their blanks, and the unknown type '9' fills
    // nothing.
    void parse36_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("texts"); // project, device, entry text
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("mapType");
        QTest::addColumn<QByteArray>("mapStr");
        const QByteArray noMapType(10, '0');
        const QByteArray noMap(34, char(0xFF));
        QTest::newRow("project name, not trimmed")
            << QByteArray("00 Park 7 ") << QStringList {" Park 7 ", "", ""} << 0 << noMapType << noMap;
        QTest::newRow("device name") << QByteArray("01Gate") << QStringList {"", "Gate", ""} << 0 << noMapType
                                     << noMap;
        QTest::newRow("empty project name") << QByteArray("00") << QStringList {"", "", ""} << 0 << noMapType
                                            << noMap;
        QTest::newRow("entry 31") << QByteArray("03") + Hex("4F") + "Smith" << QStringList {"", "", "Smith"} << 31
                                  << noMapType << noMap;
        QTest::newRow("entry 32 comes as 0") << QByteArray("030Room 32") << QStringList {"", "", "Room 32"} << 0
                                             << noMapType << noMap;
        QTest::newRow("map in 45 bytes") << QByteArray("02ABCDEFGHIJ") + QByteArray(33, 'm')
                                         << QStringList {"", "", ""} << 0 << QByteArray("ABCDEFGHIJ")
                                         << QByteArray(33, 'm');
        QTest::newRow("map in 44 bytes is ignored") << QByteArray("02ABCDEFGHIJ") + QByteArray(32, 'm')
                                                    << QStringList {"", "", ""} << 0 << noMapType << noMap;
        QTest::newRow("other type") << QByteArray("09abc") << QStringList {"", "", ""} << 0 << noMapType << noMap;
    }
    void parse36()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, texts);
        QFETCH(int, address);
        QFETCH(QByteArray, mapType);
        QFETCH(QByteArray, mapStr);
        const auto reply = Parsed<TDeviceCmd_36_R>(payload);
        // FrameType is the second payload byte as sent, even for an unknown type.
        QCOMPARE(reply->FrameType(), std::uint8_t(payload.at(1)));
        QCOMPARE(reply->ProjectName(), texts[0]);
        QCOMPARE(reply->DeviceName(), texts[1]);
        QCOMPARE(reply->NameStr(), texts[2]);
        QCOMPARE(int(reply->NameListAddr()), address);
        QCOMPARE(reply->MapType(), mapType);
        QCOMPARE(reply->MapStr(), mapStr);
    }

    void parse36Refused_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // A payload needs a frame type, and an entry also needs its address byte.
        QTest::newRow("no frame type") << QByteArray("0");
        QTest::newRow("entry without its number") << QByteArray("03");
    }
    void parse36Refused()
    {
        QFETCH(QByteArray, payload);
        TDeviceCmd_36_R reply;
        reply.SetCmdData(payload);
        QVERIFY_THROWS_EXCEPTION(EConvertError, reply.DoParse());
    }

    void parse37_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("model");
        // Each row has ten model bytes after the version; blanks or NULs after the name are
        // dropped, and anything past the ten bytes is ignored.
        QTest::newRow("padded with blanks") << QByteArray("0VZR40     ") << QStringLiteral("VZR40");
        QTest::newRow("padded with NUL") << QByteArray("0VZR40-2\0\0", 11) << QStringLiteral("VZR40-2");
        QTest::newRow("longer reply") << QByteArray("0VZR40     EXTRA") << QStringLiteral("VZR40");
    }
    void parse37()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, model);
        QCOMPARE(Parsed<TDeviceCmd_37_R>(payload)->Modal(), model);
    }

    void parse37Short()
    {
        TDeviceCmd_37_R reply;
        reply.SetCmdData("0VZR40");
        QVERIFY_THROWS_EXCEPTION(EConvertError, reply.DoParse());
    }

    // The 43 bytes: version, eleven one-byte settings, room address at 12, language at 13, unlock
    // code 1 at 14, input mode at 18, room table mode at 26, unlock code 2 at 27, and the three
    // four-digit counters at 31, 35 and 39.
    void parse39_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("mrAddr");
        // card memory .. display mode at 1..11, then 12 room address, 13 language,
        // unlock code 1, input mode, room table mode, unlock code 2, counters
        const QByteArray head = QByteArray("0") + "1010" + Hex("3C 3F") + "01101";
        const QByteArray tail = QByteArray("2") + "1234" + "ABCDEFGH" + "1" + "5678" + "0123" + "0045" + "9999";
        // MRAddr gives two characters: 3 reads as "03", both 0 and 4 read as "00", and the byte 3C
        // reads as "12".
        QTest::newRow("room address 4 reads 00") << head + "4" + tail << QByteArray("00");
        QTest::newRow("room address 3") << head + "3" + tail << QByteArray("03");
        QTest::newRow("room address 0") << head + "0" + tail << QByteArray("00");
        QTest::newRow("room address 12") << head + Hex("3C") + tail << QByteArray("12");
    }
    void parse39()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, mrAddr);
        QCOMPARE(payload.size(), 43);
        const auto reply = Parsed<TDeviceCmd_39_R>(payload);
        QCOMPARE(reply->CardMemory(), 1);
        QCOMPARE(reply->DoorplateMode(), 0);
        QCOMPARE(reply->DSIMTalking(), 1);
        QCOMPARE(reply->DSNTTalking(), 0);
        QCOMPARE(reply->ToneSelect(), 12);
        QCOMPARE(reply->ToneVoluem(), 15);
        QCOMPARE(reply->DateMode(), 0);
        QCOMPARE(reply->TimeMode(), 1);
        QCOMPARE(reply->NameListDisplayMode(), 1);
        QCOMPARE(reply->WorkingMode(), 0);
        QCOMPARE(reply->DisplayMode(), 1);
        QCOMPARE(reply->MRAddr(), mrAddr);
        QCOMPARE(reply->Language(), 2);
        QCOMPARE(reply->Unlockcode1(), QByteArray("1234"));
        QCOMPARE(reply->InputMode(), QByteArray("ABCDEFGH"));
        QCOMPARE(reply->RoomTableMode(), 1);
        QCOMPARE(reply->Unlockcode2(), QByteArray("5678"));
        // Counters are decimal with leading zeros, so "0123" is 123.
        QCOMPARE(reply->TotalCallCount(), 123);
        QCOMPARE(reply->SuccCallCount(), 45);
        QCOMPARE(reply->UnLockCount(), 9999);
    }

    void parse39Refused_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("counter");
        QTest::newRow("total calls with a blank") << 31 << QByteArray(" 123");
        QTest::newRow("successful calls with a letter") << 35 << QByteArray("00A5");
        QTest::newRow("unlocks with a sign") << 39 << QByteArray("-999");
        QTest::newRow("unlocks cut short") << 39 << QByteArray("99");
    }
    void parse39Refused()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, counter);
        // Version, 30 filler '1' bytes, then the counters at 31, 35 and 39; each row overwrites
        // four bytes at its offset. "99" puts two bytes in place of four, leaving 41, so the last
        // counter is cut short.
        QByteArray payload = QByteArray("0") + QByteArray(30, '1') + "0123" + "0045" + "9999";
        payload = payload.left(offset) + counter + payload.mid(offset + 4);
        TDeviceCmd_39_R reply;
        reply.SetCmdData(payload);
        QVERIFY_THROWS_EXCEPTION(EConvertError, reply.DoParse());
    }

    void pack40_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("unlockCode1");
        QTest::addColumn<QByteArray>("payload");
        // After the version and eleven settings come five stamp bytes for year minus 2000, month,
        // day, hour and minute, then a weekday digit from 0 for Sunday to 6 for Saturday
        // (Wednesday 31 December 2031 gives 3), then unlock code 1 unpadded, input mode, room
        // table mode and unlock code 2. Unlike the 0x39 reply there is no room address or
        // language, and 07:05:42 goes out without its seconds.
        const QByteArray head = QByteArray("1") + "1010" + Hex("3C 3F") + "01101";
        const QByteArray tail = QByteArray("ABCDEFGH") + "1" + "5678";
        QTest::newRow("Saturday 9 March 2024 07:05")
            << QDateTime(QDate(2024, 3, 9), QTime(7, 5, 42)) << QByteArray("1234")
            << head + Hex("54 33 39 37 35") + "6" + "1234" + tail;
        QTest::newRow("Sunday") << QDateTime(QDate(2024, 3, 10), QTime(23, 59)) << QByteArray("1234")
                                << head + Hex("54 33 40 53 89") + "0" + "1234" + tail;
        QTest::newRow("codes go out as stored")
            << QDateTime(QDate(2031, 12, 31), QTime(0, 0)) << QByteArray("12")
            << head + Hex("61 42 61 30 30") + "3" + "12" + tail;
    }
    void pack40()
    {
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, unlockCode1);
        QFETCH(QByteArray, payload);
        TDeviceCmd_40_S cmd;
        cmd.SetParamVer('1');
        cmd.SetCardMemory(1);
        cmd.SetDoorplateMode(0);
        cmd.SetDSIMTalking(1);
        cmd.SetDSNTTalking(0);
        cmd.SetToneSelect(12);
        cmd.SetToneVoluem(15);
        cmd.SetDateMode(0);
        cmd.SetTimeMode(1);
        cmd.SetNameListDisplayMode(1);
        cmd.SetWorkingMode(0);
        cmd.SetDisplayMode(1);
        cmd.SetUnlockCode1(unlockCode1);
        cmd.SetInputMode("ABCDEFGH");
        cmd.SetRoomTableMode(1);
        cmd.SetUnlockCode2("5678");
        // Replacing the time source fixes the stamp for the comparison.
        cmd.SetClock([now] { return now; });
        cmd.DoPacking();
        QCOMPARE(cmd.CmdData(), payload);
    }

    // With no clock set the command reads local time. The minute may change between before and
    // after, so the stamp at bytes 12 to 16 may match either one; with nothing else set the
    // payload is 19 bytes.
    void pack40UsesTheLocalClock()
    {
        TDeviceCmd_40_S cmd;
        const QDateTime before = QDateTime::currentDateTime();
        cmd.DoPacking();
        const QDateTime after = QDateTime::currentDateTime();
        const QByteArray stamp = cmd.CmdData().mid(12, 5);
        auto stampOf = [](const QDateTime &t) {
            return IntToBcdBytes(t.date().year() - 2000, 1) + IntToBcdBytes(t.date().month(), 1)
                   + IntToBcdBytes(t.date().day(), 1) + IntToBcdBytes(t.time().hour(), 1)
                   + IntToBcdBytes(t.time().minute(), 1);
        };
        QVERIFY(stamp == stampOf(before) || stamp == stampOf(after));
        QCOMPARE(cmd.CmdData().size(), 19);
    }
};

QTEST_GUILESS_MAIN(TestCommandsParam)
#include "tst_commands_param.moc"
