/*
 * Packs and parses the access-control commands 0xC0 to 0xC9. Each send command's DoPacking builds
 * FCmdData from the version byte and its fields, and each reply's DoParse reads fields back by
 * payload offset. Card numbers and user codes always pass through CardCodec, so every command
 * encodes them the same way. Bad text or bytes raise EConvertError, and a 22nd card raises
 * std::length_error.
 */
#include "protocol/commands_card.h"

#include <stdexcept>

#include "common/errors.h"
#include "protocol/frame_codec.h"

namespace {

constexpr int CardNoBytes = 4;
constexpr int SlotBytes = 6;
constexpr int LastFrameNo = 66;
constexpr int LastFrameSlots = 10;

QByteArray VersionOnly(std::uint8_t ParamVer)
{
    return QByteArray(1, char(ParamVer));
}

char OffsetByte(int Value)
{
    // Adds 0x30 and keeps the low byte, so counts and frame numbers travel as printable bytes: 5
    // becomes 0x35, 21 becomes 0x45.
    return char((Value + 0x30) & 0xFF);
}

// Value of 1 to MaxDigits decimal digits, or EConvertError naming What.
qint64 DecimalValue(const QString &Text, int MaxDigits, const char *What)
{
    bool ok = !Text.isEmpty() && Text.size() <= MaxDigits;
    for (QChar c : Text)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" is not a valid %2").arg(Text, QLatin1String(What)));
    return Text.toLongLong();
}

// Next free entry of a card array; refuses a 22nd card instead of writing
// past the array.
int NextCardSlot(int CardCount)
{
    if (CardCount >= CardCodec::MaxCardsInFrame)
        throw std::length_error("a card command holds at most 21 cards");
    return CardCount;
}

// A master card of "16777215" means none is set.
QString MasterCardNo(const QByteArray &Bytes)
{
    const QString cardNo = CardCodec::BytesToCardText(Bytes);
    return cardNo == CardCodec::NoCardNo ? QStringLiteral("00000000") : cardNo;
}

} // namespace

// ---- encodings ----

QByteArray CardCodec::CardNoToBytes(const QString &CardNo)
{
    return IntToBcdBytes(DecimalValue(CardNo, 8, "card number"), CardNoBytes);
}

QString CardCodec::BytesToCardText(const QByteArray &Bytes)
{
    QByteArray shifted;
    for (char c : Bytes)
        shifted += char((std::uint8_t(c) - 0x30) & 0xFF);
    return QString::fromLatin1(shifted.toHex().toUpper());
}

QString CardCodec::BytesToCardNo(const QByteArray &Bytes)
{
    const QString text = BytesToCardText(Bytes);
    // Checks every hexadecimal digit of the shifted text; a letter A to F means a nibble above 9,
    // which no decimal card number holds.
    for (const QChar c : text) {
        if (c > QLatin1Char('9'))
            throw EConvertError(QStringLiteral("card number bytes %1 are not decimal")
                                    .arg(QString::fromLatin1(BytesToHexText(Bytes))));
    }
    return text;
}

QByteArray CardCodec::RoomNoToBytes(const QString &RoomNo)
{
    int value = int(DecimalValue(RoomNo, 5, "user code"));
    if (value > 0xFFFF)
        throw EConvertError(QStringLiteral("\"%1\" is not a valid user code").arg(RoomNo));
    // The range is checked before remapping, so any value up to 65535 passes; 300 (0x012C) then
    // packs as 31 5C.
    if (value == 32)
        value = 0;
    else if (value == 0)
        value = 0x99;
    QByteArray bytes;
    bytes += char(((value >> 8) + 0x30) & 0xFF);
    bytes += char(((value & 0xFF) + 0x30) & 0xFF);
    return bytes;
}

QString CardCodec::BytesToRoomNo(const QByteArray &Bytes)
{
    if (Bytes.size() != 2)
        throw EConvertError(QStringLiteral("user code of %1 bytes").arg(Bytes.size()));
    // Undoes the + 0x30 on each byte and rebuilds the 16-bit value, then reverses the 32 and 0
    // remapping; the two-digit padding makes 5 come back as "05".
    int value = (((std::uint8_t(Bytes[0]) - 0x30) & 0xFF) << 8) | ((std::uint8_t(Bytes[1]) - 0x30) & 0xFF);
    if (value == 0)
        value = 32;
    else if (value == 0x99)
        value = 0;
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// ---- 0xC0, 0xC1: summary and card list ----

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C0_S)

void TDeviceCmd_C0_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C0_R)

void TDeviceCmd_C0_R::DoParse()
{
    FParamVer = PayloadByte(0);
    FHavAccess = PayloadByte(1) == '1';
    FCardCount = int(BcdBytesToInt(PayloadBytes(2, 2)));
    FMCard_Add = MasterCardNo(PayloadBytes(4, CardNoBytes));
    FMCard_Del = MasterCardNo(PayloadBytes(8, CardNoBytes));
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C1_S)

void TDeviceCmd_C1_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer) + OffsetByte(FFrameNo);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C1_R)

void TDeviceCmd_C1_R::DoParse()
{
    // Clears the count and both arrays first, so parsing into a reused object leaves no card from
    // an earlier frame.
    FCardCount = 0;
    FCardNos.fill(QString());
    FRoomNos.fill(QString());
    FParamVer = PayloadByte(0);
    FFrameNo = (PayloadByte(2) - 0x30) & 0xFF;

    // Three header bytes precede the slots and a trailing partial slot is dropped: 129 bytes give
    // (129 - 3) / 6 = 21 slots.
    int slotCount = (int(FCmdData.size()) - 3) / SlotBytes;
    if (FFrameNo == LastFrameNo && slotCount > LastFrameSlots)
        slotCount = LastFrameSlots;
    for (int i = 0; i < slotCount; ++i) {
        const int at = 3 + SlotBytes * i;
        const QByteArray room = PayloadBytes(at + CardNoBytes, 2);
        // Empty slots are skipped before decoding, so their marker bytes never reach
        // BytesToCardNo's decimal check.
        if (room == QByteArray::fromHex("FFFF") || room == QByteArray::fromHex("FFFE"))
            continue;
        const QString cardNo = CardCodec::BytesToCardNo(PayloadBytes(at, CardNoBytes));
        const QString roomNo = CardCodec::BytesToRoomNo(room);
        if (cardNo == CardCodec::NoCardNo)
            continue;
        // A reply with more than 21 real cards throws instead of writing past the arrays; skipped
        // slots do not count.
        if (FCardCount >= CardCodec::MaxCardsInFrame)
            throw EConvertError(QStringLiteral("card list frame holds more than %1 cards").arg(CardCodec::MaxCardsInFrame));
        FCardNos[std::size_t(FCardCount)] = cardNo;
        FRoomNos[std::size_t(FCardCount)] = roomNo;
        ++FCardCount;
    }
}

QString TDeviceCmd_C1_R::CardNoAt(int Index) const
{
    if (Index < 0 || Index >= FCardCount)
        throw std::out_of_range("card index out of range");
    return FCardNos[std::size_t(Index)];
}

QString TDeviceCmd_C1_R::RoomNoAt(int Index) const
{
    if (Index < 0 || Index >= FCardCount)
        throw std::out_of_range("card index out of range");
    return FRoomNos[std::size_t(Index)];
}

// ---- 0xC2 to 0xC7: changing the cards ----

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C2_S)

void TDeviceCmd_C2_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C2_R)

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C3_S)

void TDeviceCmd_C3_S::AddCard(const QString &CardNo)
{
    // NextCardSlot throws before anything is written, so a refused card leaves the array and the
    // count unchanged.
    FCardNos[std::size_t(NextCardSlot(FCardCount))] = CardNo;
    ++FCardCount;
}

void TDeviceCmd_C3_S::DoPacking()
{
    QByteArray data = VersionOnly(FParamVer);
    data += OffsetByte(FCardCount);
    // Layout: ver, count, 4 bytes per card, so 21 cards give 1 + 1 + 84 = 86 bytes. A bad card
    // number throws from CardNoToBytes before FCmdData is assigned, so the previous packing stays.
    for (int i = 0; i < FCardCount; ++i)
        data += CardCodec::CardNoToBytes(FCardNos[std::size_t(i)]);
    FCmdData = data;
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C3_R)

void TCardsWithRoomsCmd::AddCard(const QString &CardNo, const QString &RoomNo)
{
    const std::size_t slot = std::size_t(NextCardSlot(FCardCount));
    FCardNos[slot] = CardNo;
    FRoomNos[slot] = RoomNo;
    ++FCardCount;
}

void TCardsWithRoomsCmd::DoPacking()
{
    QByteArray data = VersionOnly(FParamVer);
    data += OffsetByte(FCardCount);
    // Six bytes per card, number then user code: 21 cards give 1 + 1 + 126 = 128 bytes.
    for (int i = 0; i < FCardCount; ++i) {
        data += CardCodec::CardNoToBytes(FCardNos[std::size_t(i)]);
        data += CardCodec::RoomNoToBytes(FRoomNos[std::size_t(i)]);
    }
    FCmdData = data;
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C4_S)

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C4_R)

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C5_S)

void TDeviceCmd_C5_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer) + CardCodec::CardNoToBytes(FMCard_Add);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C5_R)

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C6_S)

void TDeviceCmd_C6_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer) + CardCodec::CardNoToBytes(FMCard_Del);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C6_R)

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C7_S)

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C7_R)

// ---- 0xC8, 0xC9: the reader ----

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C8_S)

void TDeviceCmd_C8_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C8_R)

void TDeviceCmd_C8_R::DoParse()
{
    FParamVer = PayloadByte(0);
    // Uses BytesToCardText rather than BytesToCardNo, so a card with digits A to F is reported as
    // read and not refused here; the no-card value becomes an empty string.
    const QString cardNo = CardCodec::BytesToCardText(PayloadBytes(1, CardNoBytes));
    FCardNo = cardNo == CardCodec::NoCardNo ? QString() : cardNo;
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C9_S)

void TDeviceCmd_C9_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C9_R)
