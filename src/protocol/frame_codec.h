#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

#include "common/ansi_text.h"

class TBaseDeviceCmd;

// Frame on the wire, both directions:
//   STX | code | length (2 bytes shifted BCD, data bytes only) | data | checksum | ETX
// so a frame is n + 6 bytes long.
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
QByteArray IntToBcdBytes(std::int64_t Value, int Size);
// Inverse for any number of bytes; EConvertError for a nibble above 9 or an
// empty input.
std::int64_t BcdBytesToInt(const QByteArray &Bytes);
QString IntToZeroStr(std::int64_t Value, int Size);
QByteArray IntToZeroBytes(std::int64_t Value, int Size);
// Upper-case hex, no separators.
QByteArray BytesToHexText(const QByteArray &Bytes);

std::uint8_t FrameChecksum(const QByteArray &Bytes);
// The frame for a packed command. The host never doubles markers.
QByteArray PackFrame(const TBaseDeviceCmd &Cmd);
// The same from code and data (used by the simulator and tests).
QByteArray PackFrameBytes(std::uint8_t Code, const QByteArray &Data);
// What the door station sends: every STX and ETX inside the data doubled and
// the checksum raised by the doubled bytes, as RemoveStuffing expects.
QByteArray StuffFrame(const QByteArray &Frame);

QByteArray RemoveStuffing(const QByteArray &Bytes, std::uint8_t Marker);
bool IsValidFrame(const QByteArray &Bytes);
QByteArray TryCompleteFrame(const QByteArray &Bytes);
bool FrameMustStop(const QByteArray &Bytes);
// Never throws; nullptr for an unregistered code or a failed parse.
std::unique_ptr<TBaseDeviceCmd> FrameToReplyCmd(const QByteArray &Frame);
