/*
 * Builds, stuffs, receives and decodes frames of the form STX | code | length (2 bytes shifted
 * BCD) | data | checksum | ETX, data length + 6 bytes in all. Sending runs PackFrameBytes, then
 * StuffFrame, which doubles STX and ETX inside the data and raises the checksum by each doubled
 * byte. Receiving feeds bytes to TFrameReceiver::Push, which on each ETX asks TryCompleteFrame to
 * undo the stuffing and validate, and otherwise lets FrameMustStop abort. FrameToReplyCmd then
 * turns a complete frame into its registered "R" class.
 */
#include "protocol/frame_codec.h"

#include <limits>

#include "common/errors.h"
#include "protocol/device_cmd.h"

namespace {

std::uint8_t ByteAt(const QByteArray &Bytes, qsizetype Index)
{
    return std::uint8_t(Bytes.at(Index));
}

// The doubled markers dropped, nothing corrected: the shape of the bytes
// received so far.
QByteArray DropDoubledMarkers(const QByteArray &Bytes)
{
    QByteArray shape = Bytes;
    // STX pairs are collapsed first, then ETX pairs in that result; a run of three markers leaves
    // two.
    for (const std::uint8_t marker : {Frame::STX, Frame::ETX}) {
        QByteArray out;
        out.reserve(shape.size());
        for (qsizetype i = 0; i < shape.size(); ++i) {
            out.append(shape.at(i));
            if (ByteAt(shape, i) == marker && i + 1 < shape.size() && ByteAt(shape, i + 1) == marker)
                ++i;
        }
        shape = out;
    }
    return shape;
}

bool HoldsWholeFrame(const QByteArray &Shape)
{
    if (Shape.size() < 6 || ByteAt(Shape, 2) < 0x30 || ByteAt(Shape, 3) < 0x30)
        return false;
    try {
        // A data length of 3 is sent as 0x30 0x33, so a whole frame is then 9 bytes; a bad length
        // digit counts as not whole rather than throwing.
        return BcdBytesToInt(Shape.mid(2, 2)) + 6 == Shape.size();
    } catch (const EConvertError &) {
        return false;
    }
}

// RemoveStuffing lowers the byte at L - 2, which is the checksum only once
// the whole frame is in; on a frame still arriving it would land on a data
// byte and could undo a doubled pair. So the correction waits for the
// frame's last byte.
QByteArray CleanReceived(const QByteArray &Bytes)
{
    const QByteArray shape = DropDoubledMarkers(Bytes);
    if (!HoldsWholeFrame(shape))
        return shape;
    // Un-stuffs the original bytes, not the shape, so that each removed pair also lowers the
    // checksum.
    return RemoveStuffing(RemoveStuffing(Bytes, Frame::STX), Frame::ETX);
}

} // namespace

QByteArray HostAckFrame()
{
    return PackFrameBytes(Frame::HostAckCode, QByteArrayLiteral("0"));
}

QByteArray DeviceTypeQueryFrame()
{
    return PackFrameBytes(0x37, QByteArrayLiteral("0"));
}

QByteArray IntToBcdBytes(std::int64_t Value, int Size)
{
    const QByteArray digits = QByteArray::number(qlonglong(Value));
    if (Value < 0 || Size < 0 || digits.size() > 2 * qsizetype(Size))
        throw EConvertError(QStringLiteral("%1 does not fit %2 bytes of shifted BCD").arg(Value).arg(Size));
    // Two decimal digits per byte, plus 0x30: 1234 in 2 bytes gives 0x42 0x64, and 0x99 + 0x30 is
    // the largest byte, so the mask never wraps.
    const QByteArray padded = digits.rightJustified(2 * Size, '0');
    QByteArray out(Size, '\0');
    for (int i = 0; i < Size; ++i) {
        const int d1 = padded.at(2 * i) - '0';
        const int d2 = padded.at(2 * i + 1) - '0';
        out[i] = char((d1 * 16 + d2 + 0x30) & 0xFF);
    }
    return out;
}

std::int64_t BcdBytesToInt(const QByteArray &Bytes)
{
    if (Bytes.isEmpty())
        throw EConvertError(QStringLiteral("no shifted BCD bytes"));
    std::int64_t value = 0;
    for (const char c : Bytes) {
        // Bytes below 0x30 wrap to 0xD0 and above and fail the digit test; 0x42 0x64 reads back as
        // 1234.
        const int packed = (std::uint8_t(c) - 0x30) & 0xFF;
        const int hi = packed >> 4;
        const int lo = packed & 0x0F;
        if (hi > 9 || lo > 9)
            throw EConvertError(QStringLiteral("\"%1\" is not a decimal number")
                                    .arg(QString::fromLatin1(BytesToHexText(Bytes))));
        if (value > (std::numeric_limits<std::int64_t>::max() - 99) / 100)
            throw EConvertError(QStringLiteral("shifted BCD %1 is too large")
                                    .arg(QString::fromLatin1(BytesToHexText(Bytes))));
        value = value * 100 + hi * 10 + lo;
    }
    return value;
}

std::uint8_t IntToOffsetByte(int Value)
{
    return std::uint8_t((Value + 0x30) & 0xFF);
}

int OffsetByteToInt(std::uint8_t Byte)
{
    // No mask here: bytes below 0x30 give negative values, so 0x2F gives -1.
    return int(Byte) - 0x30;
}

int DecimalBytesToInt(const QByteArray &Bytes)
{
    // At most 9 digits, so the value always fits an int.
    bool ok = !Bytes.isEmpty() && Bytes.size() <= 9;
    for (const char c : Bytes)
        ok = ok && c >= '0' && c <= '9';
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" is not a decimal number").arg(QString::fromLatin1(Bytes)));
    return Bytes.toInt();
}

QString IntToZeroStr(std::int64_t Value, int Size)
{
    return QString::number(qlonglong(Value)).rightJustified(Size, QLatin1Char('0'));
}

QByteArray IntToZeroBytes(std::int64_t Value, int Size)
{
    return QByteArray::number(qlonglong(Value)).rightJustified(Size, '0');
}

QByteArray BytesToHexText(const QByteArray &Bytes)
{
    return Bytes.toHex().toUpper();
}

QByteArray TrimBlanks(const QByteArray &Bytes)
{
    qsizetype first = 0;
    qsizetype last = Bytes.size();
    while (first < last && ByteAt(Bytes, first) <= 0x20)
        ++first;
    while (last > first && ByteAt(Bytes, last - 1) <= 0x20)
        --last;
    return Bytes.mid(first, last - first);
}

QString AnsiToTrimmedText(const QByteArray &Bytes)
{
    // No code page has a character at or below 0x20 other than those bytes,
    // so trimming the bytes trims the text.
    return AnsiToText(TrimBlanks(Bytes));
}

std::uint8_t FrameChecksum(const QByteArray &Bytes)
{
    std::uint8_t sum = 0;
    for (const char c : Bytes)
        sum = std::uint8_t(sum + std::uint8_t(c));
    // The sum wraps at 256 and is lifted by 0x30 when low, so the checksum is never below 0x30: a
    // sum of 0x125 gives 0x25, sent as 0x55.
    if (sum < 0x30)
        sum = std::uint8_t(sum + 0x30);
    return sum;
}

QByteArray PackFrame(const TBaseDeviceCmd &Cmd)
{
    return PackFrameBytes(Cmd.CmdCode(), Cmd.CmdData());
}

QByteArray PackFrameBytes(std::uint8_t Code, const QByteArray &Data)
{
    QByteArray frame;
    frame.reserve(Data.size() + 6);
    frame.append(char(Frame::STX));
    frame.append(char(Code));
    // More than 9999 data bytes makes IntToBcdBytes throw; the checksum covers STX, code, length
    // and data.
    frame.append(IntToBcdBytes(Data.size(), 2));
    frame.append(Data);
    frame.append(char(FrameChecksum(frame)));
    frame.append(char(Frame::ETX));
    return frame;
}

QByteArray StuffFrame(const QByteArray &Frame)
{
    if (Frame.size() < 6)
        return Frame;
    // Only the data between the length and the checksum is stuffed; each STX or ETX in it is
    // raised into the checksum here and sent twice below.
    const QByteArray data = Frame.mid(4, Frame.size() - 6);
    qsizetype lastMarker = -1;
    std::uint8_t raised = ByteAt(Frame, Frame.size() - 2);
    for (qsizetype i = 0; i < data.size(); ++i) {
        const std::uint8_t b = ByteAt(data, i);
        if (b == Frame::STX || b == Frame::ETX) {
            raised = std::uint8_t(raised + b);
            lastMarker = i;
        }
    }
    // A raised checksum of 0x03 would end the frame early and pair with the
    // real ETX; then the last marker goes out single instead (0x01 or 0x00
    // left), which the host keeps as one data byte. 0x02 there is harmless.
    if (raised == Frame::ETX && lastMarker >= 0)
        raised = std::uint8_t(raised - ByteAt(data, lastMarker));
    else
        lastMarker = -1;

    QByteArray out = Frame.left(4);
    out.reserve(Frame.size() + data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        const std::uint8_t b = ByteAt(data, i);
        out.append(char(b));
        if ((b == Frame::STX || b == Frame::ETX) && i != lastMarker)
            out.append(char(b));
    }
    out.append(char(raised));
    out.append(Frame.at(Frame.size() - 1));
    return out;
}

QByteArray RemoveStuffing(const QByteArray &Bytes, std::uint8_t Marker)
{
    QByteArray work = Bytes;
    const qsizetype length = work.size();
    QByteArray out;
    out.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        out.append(work.at(i));
        if (ByteAt(work, i) == Marker && i + 1 < length && ByteAt(work, i + 1) == Marker) {
            ++i;
            // For each pair dropped, the byte at length - 2 of the input, which is the checksum in
            // a whole frame, is lowered by the marker, undoing StuffFrame's raise.
            work[length - 2] = char(std::uint8_t(ByteAt(work, length - 2) - Marker));
        }
    }
    return out;
}

bool IsValidFrame(const QByteArray &Bytes)
{
    // At least 7 bytes, so at least one data byte. STX and ETX are not checked here, and a length
    // digit that is not decimal throws EConvertError to the caller.
    if (Bytes.size() < 7)
        return false;
    const QByteArray body = Bytes.left(Bytes.size() - 2);
    if (ByteAt(body, 2) < 0x30 || ByteAt(body, 3) < 0x30)
        return false;
    const std::int64_t n = BcdBytesToInt(body.mid(2, 2));
    if (body.size() != n + 4)
        return false;
    return FrameChecksum(body) == ByteAt(Bytes, Bytes.size() - 2);
}

QByteArray TryCompleteFrame(const QByteArray &Bytes)
{
    if (Bytes.size() <= 5)
        return QByteArray();
    const QByteArray cleaned = CleanReceived(Bytes);
    // Needs a final ETX and a matching length, so an ETX that is only the first half of a doubled
    // pair in the data does not end the frame.
    if (!cleaned.isEmpty() && ByteAt(cleaned, cleaned.size() - 1) == Frame::ETX && IsValidFrame(cleaned))
        return cleaned;
    return QByteArray();
}

bool FrameMustStop(const QByteArray &Bytes)
{
    if (Bytes.size() < 7)
        return false;
    // Length bytes below 0x30 can never decode, so reception stops at once.
    if (ByteAt(Bytes, 2) < 0x30 || ByteAt(Bytes, 3) < 0x30)
        return true;
    const QByteArray cleaned = CleanReceived(Bytes);
    const std::int64_t n = BcdBytesToInt(cleaned.mid(2, 2));
    // Stops once the un-stuffed bytes pass the announced length + 6, the announced length exceeds
    // MaxDataLength, or the full length is in with a wrong checksum.
    if (cleaned.size() > n + 6 || n > Frame::MaxDataLength)
        return true;
    return cleaned.size() == n + 6 && !IsValidFrame(cleaned);
}

std::unique_ptr<TBaseDeviceCmd> FrameToReplyCmd(const QByteArray &Frame)
{
    try {
        if (Frame.size() < 6)
            return nullptr;
        const std::uint8_t code = ByteAt(Frame, 1);
        const TDeviceCmdClass cls = DeviceCmdManager().GetCmdClass(QStringLiteral("R"), code);
        if (!cls)
            return nullptr;
        std::unique_ptr<TBaseDeviceCmd> reply = cls->Create();
        reply->SetCmdCode(code);
        // The payload is what lies between the length bytes and the checksum; any exception, such
        // as a short payload in DoParse, yields nullptr.
        reply->SetCmdData(Frame.mid(4, Frame.size() - 6));
        reply->DoParse();
        return reply;
    } catch (...) {
        return nullptr;
    }
}

TFrameReceiver::TStep TFrameReceiver::Push(std::uint8_t Byte)
{
    if (FDone)
        Reset();
    // Stays set if a check throws, so the next byte starts a new reception.
    FDone = true;
    FRaw.append(char(Byte));
    // FRaw keeps every byte, but FFrame starts only at an STX; any other first byte ends the
    // reception, and the next Push starts over.
    if (FFrame.isEmpty() && Byte != Frame::STX)
        return TStep::Stopped;
    FFrame.append(char(Byte));
    if (FFrame.size() > Frame::MaxFrameBytes)
        return TStep::Stopped;
    // Only an ETX can complete a frame; after Complete, FFrame holds the un-stuffed frame until
    // the next Push.
    if (Byte == Frame::ETX) {
        const QByteArray complete = TryCompleteFrame(FFrame);
        if (!complete.isEmpty()) {
            FFrame = complete;
            return TStep::Complete;
        }
    }
    if (FrameMustStop(FFrame))
        return TStep::Stopped;
    FDone = false;
    return TStep::Continue;
}

void TFrameReceiver::Reset()
{
    FFrame.clear();
    FRaw.clear();
    FDone = false;
}
