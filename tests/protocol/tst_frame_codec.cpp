/*
 * Tests the serial frame codec: building frames, their checksum, the shifted BCD and offset number
 * encodings, marker stuffing and unstuffing, and the byte-by-byte receiver. Every data row derives
 * one frame layout: STX 0x02, a code byte, the data length as two shifted BCD bytes, the data, a
 * checksum and ETX 0x03. The receiver tests push bytes one at a time through Feed, as the
 * communication thread does. They check the returned step, the number of bytes taken and the
 * unstuffed frame. Stuffed frames from StuffFrame are fed back in to prove that sending and
 * receiving agree, over every short payload and over a seeded random set.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "common/errors.h"
#include "protocol/device_cmd.h"
#include "protocol/frame_codec.h"

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the blanks in the test vectors
// only group the fields and add no bytes.
QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(Text);
}

using TStep = TFrameReceiver::TStep;

// The outcome of one reception: the last step returned, how many bytes were pushed, and what
// Frame() held afterwards.
struct TFed {
    TStep Step = TStep::Continue;
    // Counts the byte that ended the reception as well, so a frame completed on its ETX reports
    // its full length.
    int Consumed = 0;
    QByteArray Frame;
};

// The bytes one at a time, as the communication thread reads them, until the
// receiver ends the reception.
TFed Feed(const QByteArray &Bytes)
{
    TFrameReceiver receiver;
    TFed fed;
    // Stops at the first step other than Continue, so bytes after a finished or stopped frame are
    // never pushed, and Consumed shows where the receiver decided.
    for (const char c : Bytes) {
        ++fed.Consumed;
        fed.Step = receiver.Push(std::uint8_t(c));
        if (fed.Step != TStep::Continue)
            break;
    }
    // Read even when the bytes ran out with Continue, so the tests also see what an unfinished
    // reception has gathered.
    fed.Frame = receiver.Frame();
    return fed;
}

} // namespace

class TestFrameCodec : public QObject {
    Q_OBJECT
private slots:
    // Traced for read parameters: 02 + 31 + 30 31 (length 1 in shifted BCD) + 30 sums to 0xC4,
    // which is the checksum. The STX and the length bytes count toward the sum, and the ETX does
    // not.
    void packFrame_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("read parameters") << 0x31 << Hex("30") << Hex("02313031 30C403");
        QTest::newRow("device type query") << 0x37 << Hex("30") << Hex("02373031 30CA03");
        // 02+B1+30+31+30 = 0x144; only the low byte 0x44 is kept, and since it is not below 0x30
        // it goes out unchanged.
        QTest::newRow("host ack, sum wraps") << 0xB1 << Hex("30") << Hex("02B13031304403");
        // 02+90+30+31+30 = 0x123 leaves 0x23, which is below 0x30 and so is raised by 0x30 to
        // 0x53.
        QTest::newRow("start trace, low byte below 30") << 0x90 << Hex("30") << Hex("02903031 305303");
        QTest::newRow("device ack") << 0xB0 << Hex("30") << Hex("02B03031 304303");
        QTest::newRow("device type reply, 11 bytes")
            << 0x37 << QByteArray("0VZR40     ") << Hex("0237 3041 30565A5234302020202020 E003");
        // With no data the length is 30 30 and the frame is six bytes; isValidFrame and receive
        // show that such a frame is never accepted on receipt.
        QTest::newRow("empty payload") << 0x93 << QByteArray() << Hex("02933030F503");
        // The host sends markers in the data as they are.
        QTest::newRow("marker in data not doubled") << 0x33 << Hex("300203") << Hex("0233303330 0203 CD 03");
    }
    void packFrame()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, frame);
        QCOMPARE(PackFrameBytes(std::uint8_t(code), data), frame);
    }

    // The two canned frames must match what PackFrameBytes builds for code 0xB1 and for code 0x37,
    // each with data 30.
    void fixedFrames()
    {
        QCOMPARE(HostAckFrame(), Hex("02B13031304403"));
        QCOMPARE(DeviceTypeQueryFrame(), Hex("0237303130CA03"));
    }

    // The rule these rows pin down: take the low byte of the sum, then add 0x30 if it is below
    // 0x30. For example 0x0F+0x20 = 0x2F becomes 0x5F, and 0x100 leaves 0x00, which becomes 0x30.
    void frameChecksum_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("checksum");
        QTest::newRow("sum 0x30 stays") << Hex("1020") << 0x30;
        QTest::newRow("sum 0x2F") << Hex("0F20") << 0x5F;
        QTest::newRow("sum 0x00") << Hex("") << 0x30;
        QTest::newRow("sum 0x100") << Hex("80 80") << 0x30;
        QTest::newRow("sum 0x131") << Hex("FF 32") << 0x31;
    }
    void frameChecksum()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, checksum);
        QCOMPARE(int(FrameChecksum(bytes)), checksum);
    }

    // Each byte holds two decimal digits as BCD plus 0x30, most significant byte first, padded to
    // size bytes. For example 255 is BCD 02 55, which becomes 32 85. Each row is also decoded back
    // to its value.
    void shiftedBcd_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1") << qint64(1) << 2 << Hex("3031");
        QTest::newRow("11") << qint64(11) << 2 << Hex("3041");
        QTest::newRow("255") << qint64(255) << 2 << Hex("3285");
        QTest::newRow("1234") << qint64(1234) << 2 << Hex("4264");
        QTest::newRow("12345678") << qint64(12345678) << 4 << Hex("426486A8");
        QTest::newRow("99 in one byte") << qint64(99) << 1 << Hex("C9");
        QTest::newRow("0") << qint64(0) << 1 << Hex("30");
        // Digits 99 99 are 0x99 each, and 0x99 + 0x30 gives C9 in every byte.
        QTest::newRow("9999 wraps the byte") << qint64(9999) << 2 << Hex("C9C9");
        QTest::newRow("90 wraps") << qint64(90) << 1 << Hex("C0");
    }
    void shiftedBcd()
    {
        QFETCH(qint64, value);
        QFETCH(int, size);
        QFETCH(QByteArray, bytes);
        QCOMPARE(IntToBcdBytes(value, size), bytes);
        QCOMPARE(BcdBytesToInt(bytes), value);
    }

    // A value with more digits than two per byte, or a negative value, throws EConvertError
    // instead of being cut.
    void shiftedBcdRefused_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("size");
        QTest::newRow("three digits in one byte") << qint64(100) << 1;
        QTest::newRow("negative") << qint64(-1) << 2;
    }
    void shiftedBcdRefused()
    {
        QFETCH(qint64, value);
        QFETCH(int, size);
        QVERIFY_THROWS_EXCEPTION(EConvertError, IntToBcdBytes(value, size));
    }

    // Decoding throws if a byte minus 0x30 has a nibble above 9, if a byte is below 0x30, if there
    // are no bytes at all, or if there are twenty digits, which do not fit in a qint64.
    void bcdNotDecimal_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nibble A") << Hex("3A30");
        QTest::newRow("empty") << Hex("");
        QTest::newRow("below 0x30") << Hex("2F");
        QTest::newRow("blank") << Hex("20");
        QTest::newRow("high nibble A") << Hex("D0");
        QTest::newRow("beyond 64 bits") << Hex("C9C9C9C9C9C9C9C9C9C9");
    }
    void bcdNotDecimal()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(EConvertError, BcdBytesToInt(bytes));
    }

    // The number is padded with zeros to at least size digits, and a longer number keeps all its
    // digits. The byte form is the Latin-1 of the same text.
    void zeroStr_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << qint64(7) << 2 << QStringLiteral("07");
        QTest::newRow("longer kept") << qint64(123) << 2 << QStringLiteral("123");
        QTest::newRow("zero") << qint64(0) << 3 << QStringLiteral("000");
    }
    void zeroStr()
    {
        QFETCH(qint64, value);
        QFETCH(int, size);
        QFETCH(QString, text);
        QCOMPARE(IntToZeroStr(value, size), text);
        QCOMPARE(IntToZeroBytes(value, size), text.toLatin1());
    }

    // An offset byte is the value plus 0x30 in eight bits, so 12 gives 0x3C and 161 gives 0xD1.
    // DecimalBytesToInt accepts only ASCII digits, refusing a blank, a sign and empty input.
    // AnsiToTrimmedText drops blanks and NULs at both ends.
    void smallEncodings()
    {
        QCOMPARE(BytesToHexText(QByteArray()), QByteArray());
        QCOMPARE(BytesToHexText(Hex("02b03031304303")), QByteArray("02B03031304303"));
        QCOMPARE(int(IntToOffsetByte(12)), 0x3C);
        QCOMPARE(int(IntToOffsetByte(161)), 0xD1);
        // 240 + 0x30 = 0x120, and only the low byte 0x20 remains.
        QCOMPARE(int(IntToOffsetByte(240)), 0x20);
        QCOMPARE(OffsetByteToInt(0xD1), 161);
        QCOMPARE(OffsetByteToInt('0'), 0);
        QCOMPARE(DecimalBytesToInt("0042"), 42);
        QVERIFY_THROWS_EXCEPTION(EConvertError, DecimalBytesToInt(" 042"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, DecimalBytesToInt("-042"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, DecimalBytesToInt(""));
        QCOMPARE(AnsiToTrimmedText(QByteArray("  VZR40\0\0 ", 10)), QStringLiteral("VZR40"));
    }

    // The length field must decode and match the frame size, which is data length plus 6, and the
    // checksum must match. The last byte is not checked.
    void isValidFrame_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("valid");
        QTest::newRow("device ack") << Hex("02B03031304303") << true;
        QTest::newRow("wrong checksum") << Hex("02B03031304403") << false;
        // The six-byte empty-payload frame from packFrame_data is refused, so a valid frame
        // carries at least one data byte.
        QTest::newRow("six bytes") << Hex("02933030F503") << false;
        QTest::newRow("length byte below 30") << Hex("02B0302F304303") << false;
        QTest::newRow("length too small") << Hex("02B030303043 03") << false;
        QTest::newRow("length too large") << Hex("02B030323043 03") << false;
        // Whether the frame ends with ETX is the receiver's business.
        QTest::newRow("end byte not looked at") << Hex("02B03031304342") << true;
    }
    void isValidFrame()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, valid);
        QCOMPARE(IsValidFrame(frame), valid);
    }

    // A length field that is not shifted BCD throws instead of returning false.
    void isValidFrameNotDecimal()
    {
        QVERIFY_THROWS_EXCEPTION(EConvertError, IsValidFrame(Hex("02B03A30304303")));
    }

    // Each doubled marker pair collapses to one byte, and the checksum drops by the marker's value
    // for every byte removed: two STX bytes take 4 off D4 to reach D0, one ETX takes 3 off CD to
    // reach CA.
    void removeStuffing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("marker");
        QTest::addColumn<QByteArray>("cleaned");
        QTest::newRow("doubled STX, checksum lowered by 2 each")
            << Hex("0234303630 0202 000000 0202 D4 03") << 0x02 << Hex("0234303630 02 000000 02 D0 03");
        QTest::newRow("doubled ETX") << Hex("0233303230 0303 CD 03") << 0x03 << Hex("0233303230 03 CA 03");
        // Four ETX bytes collapse into two pairs, and the two removed bytes lower the checksum by
        // 6, from D4 to CE.
        QTest::newRow("run of four gives two") << Hex("0233303330 03030303 D4 03") << 0x03
                                                << Hex("0233303330 0303 CE 03");
        QTest::newRow("other marker untouched") << Hex("0233303230 0303 CD 03") << 0x02
                                                 << Hex("0233303230 0303 CD 03");
        QTest::newRow("pair at the very end") << Hex("0303") << 0x03 << Hex("03");
    }
    void removeStuffing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, marker);
        QFETCH(QByteArray, cleaned);
        QCOMPARE(RemoveStuffing(bytes, std::uint8_t(marker)), cleaned);
    }

    // StuffFrame is the inverse of RemoveStuffing. It doubles each STX and ETX in the data and
    // raises the checksum by the value of each added byte. The code, the length and the checksum
    // itself are never doubled.
    void stuffFrame_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("stuffed");
        QTest::newRow("names 1 and 29")
            << Hex("0234303630 02 000000 02 D0 03") << Hex("0234303630 0202 000000 0202 D4 03");
        QTest::newRow("ETX in data") << Hex("0233303230 03 CA 03") << Hex("0233303230 0303 CD 03");
        QTest::newRow("no markers") << Hex("02B03031304303") << Hex("02B03031304303");
        // Raised by 4 the checksum FF would become 03; the last STX goes out single.
        QTest::newRow("raised onto ETX") << Hex("0266303330 0202 FF 03") << Hex("0266303330 020202 01 03");
        // FE + 2 + 2 = 0x102 leaves 02, so both STX bytes are doubled and the checksum goes out as
        // a single 02.
        QTest::newRow("raised onto STX") << Hex("0265303330 0202 FE 03") << Hex("0265303330 02020202 02 03");
        // A code of 0x03 would look like ETX, yet it stays single; only data bytes are stuffed.
        QTest::newRow("code and length not doubled") << Hex("0203303130 96 03") << Hex("0203303130 96 03");
    }
    void stuffFrame()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, stuffed);
        QCOMPARE(StuffFrame(frame), stuffed);
    }

    // Step is Complete on a valid frame, Stopped on a frame that can no longer become valid, and
    // Continue while more bytes are awaited. Consumed is where it decided, and frame is the
    // unstuffed bytes received.
    void receive_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("consumed");
        QTest::addColumn<QByteArray>("frame");
        const int complete = int(TStep::Complete);
        const int stopped = int(TStep::Stopped);
        const int more = int(TStep::Continue);

        QTest::newRow("device ack") << Hex("02B03031304303 0A") << complete << 7 << Hex("02B03031304303");
        QTest::newRow("bad checksum stops at its end")
            << Hex("02B03031304403 0A") << stopped << 7 << Hex("02B03031304403");
        QTest::newRow("first byte not STX") << Hex("0B02B0") << stopped << 1 << QByteArray();
        // The first 03 of the pair is not taken as the end of the frame. The ninth byte ends it,
        // and the returned frame is unstuffed with its checksum lowered.
        QTest::newRow("ETX in data, first of the pair completes nothing")
            << Hex("0233303230 0303 CD 03") << complete << 9 << Hex("0233303230 03 CA 03");
        QTest::newRow("length byte below 30 stops at 7 bytes")
            << Hex("02B0302F304303 41") << stopped << 7 << Hex("02B0302F304303");
        // The receiver stops as soon as the frame holds seven bytes, well short of the 300 data
        // bytes announced.
        QTest::newRow("300 data bytes announced")
            << Hex("02913330 303030 30") << stopped << 7 << Hex("02913330 303030");
        // The seventh byte is not ETX, so the receiver keeps reading, and stops at the eighth byte
        // once the frame is longer than its length field allows.
        QTest::newRow("longer than announced") << Hex("02B03031304341 42") << stopped << 8
                                               << Hex("02B03031304341 42");
        QTest::newRow("0x34 reply, names at 1 and 29")
            << Hex("0234303630 0202 000000 0202 D4 03") << complete << 14 << Hex("0234303630 02 000000 02 D0 03");
        QTest::newRow("checksum raised onto ETX, as stuffed")
            << Hex("0266303330 020202 01 03") << complete << 10 << Hex("0266303330 0202 FF 03");
        QTest::newRow("checksum raised onto STX")
            << Hex("0265303330 02020202 02 03") << complete << 11 << Hex("0265303330 0202 FE 03");
        // With both STX bytes doubled, FF + 4 would put the checksum on 03, and no split of these
        // bytes passes the checks, so the receiver only waits.
        QTest::newRow("raised onto ETX with both doubled never completes")
            << Hex("0266303330 02020202 03 03") << more << 11 << Hex("0266303330 02020202 03 03");
        QTest::newRow("six-byte frame is never valid") << Hex("02933030F503") << more << 6 << Hex("02933030F503");
    }
    void receive()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, step);
        QFETCH(int, consumed);
        QFETCH(QByteArray, frame);
        const TFed fed = Feed(bytes);
        QCOMPARE(int(fed.Step), step);
        QCOMPARE(fed.Consumed, consumed);
        QCOMPARE(fed.Frame, frame);
    }

    // 250 data bytes make a 256-byte frame, which completes; one more data byte makes the receiver
    // stop at byte 257, the first byte past the limit.
    void receiveSizeLimit_data()
    {
        QTest::addColumn<int>("dataLength");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("consumed");
        QTest::newRow("256 bytes") << 250 << int(TStep::Complete) << 256;
        QTest::newRow("257 bytes") << 251 << int(TStep::Stopped) << 257;
    }
    void receiveSizeLimit()
    {
        QFETCH(int, dataLength);
        QFETCH(int, step);
        QFETCH(int, consumed);
        const QByteArray frame = PackFrameBytes(0x91, QByteArray(dataLength, 'A'));
        const TFed fed = Feed(frame);
        QCOMPARE(int(fed.Step), step);
        QCOMPARE(fed.Consumed, consumed);
        QCOMPARE(fed.Frame.size(), consumed);
    }

    // The seventh byte triggers the length check, which throws on 3A. The receiver must then start
    // afresh, so the next frame arrives whole and Raw holds only its own bytes.
    void receiveNotDecimalLength()
    {
        TFrameReceiver receiver;
        const QByteArray bytes = Hex("02B03A30304303");
        for (int i = 0; i < 6; ++i)
            QCOMPARE(receiver.Push(std::uint8_t(bytes.at(i))), TStep::Continue);
        QVERIFY_THROWS_EXCEPTION(EConvertError, receiver.Push(0x03));
        // The next byte begins a new reception.
        for (const char c : Hex("02B03031304303"))
            receiver.Push(std::uint8_t(c));
        QCOMPARE(receiver.Frame(), Hex("02B03031304303"));
        QCOMPARE(receiver.Raw(), Hex("02B03031304303"));
    }

    // Raw keeps the bytes as they arrived, stuffing included, while Frame is unstuffed. A byte
    // pushed after completion begins a new reception, so Raw then holds only that byte.
    void receiveRawKeepsEveryByte()
    {
        TFrameReceiver receiver;
        const QByteArray stuffed = Hex("0233303230 0303 CD 03");
        for (const char c : stuffed)
            receiver.Push(std::uint8_t(c));
        QCOMPARE(receiver.Raw(), stuffed);
        QCOMPARE(receiver.Push(0x41), TStep::Stopped);
        QCOMPARE(receiver.Raw(), Hex("41"));
    }

    // Every payload of up to 7 bytes made of a plain byte, STX and ETX, in
    // every order, arrives as the frame that was sent.
    void doubledMarkersAtEveryPosition()
    {
        const char kinds[3] = {'\x41', '\x02', '\x03'};
        // Payload lengths from 1 to 7, each position one of three kinds, give 3^length payloads
        // per length, 2187 at length 7.
        for (int length = 1; length <= 7; ++length) {
            int combinations = 1;
            for (int i = 0; i < length; ++i)
                combinations *= 3;
            for (int pick = 0; pick < combinations; ++pick) {
                QByteArray data;
                // Reads pick as a base-3 number, one digit per position, so every order of the
                // three kinds appears exactly once.
                for (int i = 0, rest = pick; i < length; ++i, rest /= 3)
                    data.append(kinds[rest % 3]);
                // Tries each payload under two codes, 0x34 and 0x91, so the same data goes through
                // two different checksums.
                for (const int code : {0x34, 0x91}) {
                    const QByteArray frame = PackFrameBytes(std::uint8_t(code), data);
                    const QByteArray stuffed = StuffFrame(frame);
                    const TFed fed = Feed(stuffed);
                    QVERIFY2(fed.Step == TStep::Complete && fed.Consumed == stuffed.size() && fed.Frame == frame,
                             qPrintable(QStringLiteral("sent %1").arg(QString::fromLatin1(stuffed.toHex(' ')))));
                }
            }
        }
    }

    void stuffedRandomFramesArrive()
    {
        // A fixed seed makes every run draw the same frames, so a failing frame can be found again
        // from the hex in the message.
        QRandomGenerator random(20240309);
        bool raisedOntoEtx = false;
        for (int round = 0; round < 3000; ++round) {
            const int length = random.bounded(1, 130);
            QByteArray data(length, '\0');
            for (char &c : data) {
                const int kind = random.bounded(10);
                // Three in ten data bytes are STX and three in ten are ETX, so runs of markers and
                // checksum adjustments come often.
                c = kind < 3 ? '\x02' : kind < 6 ? '\x03' : char(random.bounded(256));
            }
            // A code of 0x02 would pair with the STX before it; no command has it.
            const std::uint8_t code = std::uint8_t(random.bounded(0x03, 0x100));
            const QByteArray frame = PackFrameBytes(code, data);
            const QByteArray stuffed = StuffFrame(frame);
            // A stuffed frame shorter than the frame plus one byte per data marker means one
            // doubling was dropped so the raised checksum would not land on ETX; at least one
            // round must reach this case.
            raisedOntoEtx = raisedOntoEtx || stuffed.size() < frame.size() + data.count('\x02') + data.count('\x03');
            const TFed fed = Feed(stuffed);
            const QByteArray sent = stuffed.toHex(' ');
            // The limit applies to the bytes received, stuffing included, so a long stuffed frame
            // must stop on the byte just past MaxFrameBytes.
            if (stuffed.size() > Frame::MaxFrameBytes) {
                QVERIFY2(fed.Step == TStep::Stopped && fed.Consumed == Frame::MaxFrameBytes + 1, sent.constData());
            } else {
                QVERIFY2(fed.Step == TStep::Complete && fed.Consumed == stuffed.size() && fed.Frame == frame,
                         sent.constData());
            }
        }
        QVERIFY(raisedOntoEtx);
    }

    // FrameToReplyCmd gives nothing for a code it does not know and for input too short to be a
    // frame, empty input included.
    void replyForUnknownCode_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("code not registered") << Hex("02EE30313050 03");
        QTest::newRow("shorter than a frame") << Hex("02B030");
        QTest::newRow("empty") << QByteArray();
    }
    void replyForUnknownCode()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(!FrameToReplyCmd(frame));
    }
};

QTEST_GUILESS_MAIN(TestFrameCodec)
#include "tst_frame_codec.moc"
