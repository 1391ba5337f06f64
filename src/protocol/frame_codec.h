#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

#include "common/ansi_text.h"

class TBaseDeviceCmd;

// Frame on the wire, both directions:
//   STX | code | length (2 bytes shifted BCD, data bytes only) | data | checksum | ETX
// so a frame is n + 6 bytes long. The checksum is the low byte of the sum of
// everything before it, plus 0x30 when that is below 0x30, so it is never a
// marker. The device doubles every STX and ETX inside the data and raises the
// checksum by each doubled byte; the host never doubles anything.
namespace Frame {
constexpr std::uint8_t STX = 0x02;
constexpr std::uint8_t ETX = 0x03;
constexpr std::uint8_t PollByte = 0x0A;
constexpr std::uint8_t ReadyByte = 0x0B;
constexpr std::uint8_t DeviceAckCode = 0xB0;
constexpr std::uint8_t HostAckCode = 0xB1;
constexpr std::uint8_t TraceRecordCode = 0x91;
constexpr int MaxFrameBytes = 256;
constexpr int MaxDataLength = 255;
}

// 02 B1 30 31 30 44 03
QByteArray HostAckFrame();
// 02 37 30 31 30 CA 03
QByteArray DeviceTypeQueryFrame();

// Shifted BCD: 2*Size decimal digits, each pair packed into one byte + 0x30.
// EConvertError for a negative value or one with more than 2*Size digits.
QByteArray IntToBcdBytes(std::int64_t Value, int Size);
// Inverse for any number of bytes; EConvertError for a nibble above 9, an
// empty input or a value beyond 64 bits.
std::int64_t BcdBytesToInt(const QByteArray &Bytes);
// Value + 0x30, modulo 256.
std::uint8_t IntToOffsetByte(int Value);
// Byte - 0x30 (negative below "0").
int OffsetByteToInt(std::uint8_t Byte);
// ASCII decimal digits only; EConvertError otherwise (also for none).
int DecimalBytesToInt(const QByteArray &Bytes);
QString IntToZeroStr(std::int64_t Value, int Size);
QByteArray IntToZeroBytes(std::int64_t Value, int Size);
// Upper-case hex, no separators.
QByteArray BytesToHexText(const QByteArray &Bytes);
// Blanks as the device pads them: every byte up to 0x20 at either end, NUL
// included.
QByteArray TrimBlanks(const QByteArray &Bytes);
// Device text with that padding removed.
QString AnsiToTrimmedText(const QByteArray &Bytes);

std::uint8_t FrameChecksum(const QByteArray &Bytes);
// The frame for a packed command. The host never doubles markers.
QByteArray PackFrame(const TBaseDeviceCmd &Cmd);
// The same from code and data (used by the simulator and tests).
QByteArray PackFrameBytes(std::uint8_t Code, const QByteArray &Data);
// What the door station sends: every STX and ETX inside the data doubled and
// the checksum raised by the doubled bytes, as RemoveStuffing expects.
QByteArray StuffFrame(const QByteArray &Frame);

// Drops the second byte of every doubled Marker and lowers the byte at
// L - 2 by Marker for each: right for a complete frame only.
QByteArray RemoveStuffing(const QByteArray &Bytes, std::uint8_t Marker);
// Length and checksum check of a cleaned frame; EConvertError for length
// bytes that are not decimal.
bool IsValidFrame(const QByteArray &Bytes);
// On an ETX: the cleaned frame when the bytes so far form a valid one, else
// empty. EConvertError as IsValidFrame.
QByteArray TryCompleteFrame(const QByteArray &Bytes);
// After a byte that completed nothing: true when the bytes so far can no
// longer become a valid frame. EConvertError for non-decimal length bytes.
bool FrameMustStop(const QByteArray &Bytes);
// Never throws; nullptr for an unregistered code or a failed parse.
std::unique_ptr<TBaseDeviceCmd> FrameToReplyCmd(const QByteArray &Frame);

// One reception, byte by byte, as the communication thread reads the bus:
// a frame starts with STX, an ETX may complete it, anything that can no
// longer become a valid frame ends it, and so does a 257th byte.
class TFrameReceiver {
public:
    enum class TStep {
        Continue, // more bytes wanted
        Complete, // Frame() is the cleaned, valid frame
        Stopped,  // Frame() holds the bytes taken as they came (empty when
                  // the first byte was not STX); the caller drops it
    };

    // Takes the next byte. After Complete or Stopped the next call starts a
    // new reception. EConvertError from the frame checks passes through; the
    // reception is then over and the next call starts afresh.
    TStep Push(std::uint8_t Byte);
    void Reset();

    const QByteArray &Frame() const { return FFrame; }
    // Every byte taken in this reception, for the communication log.
    const QByteArray &Raw() const { return FRaw; }

private:
    QByteArray FFrame;
    QByteArray FRaw;
    bool FDone = false;
};
