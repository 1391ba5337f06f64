/*
 * Packs and parses the room-table, bus-trace and indoor-monitor commands. Send commands set
 * FCmdData from the version byte and their fields. Replies read the payload through the base
 * class's bounds-checked readers, which throw EConvertError on a short payload, though the trace
 * record tests its own length instead. TCallTableItem converts one 11-byte entry both ways, for
 * the write and read room-table commands.
 */
#include "protocol/commands_roomtable.h"

#include <stdexcept>

#include "common/errors.h"
#include "common/utility.h"
#include "protocol/frame_codec.h"

namespace {

char OffsetByte(int Value)
{
    return char((Value + 0x30) & 0xFF);
}

int FromOffsetByte(std::uint8_t Byte)
{
    // The mask wraps bytes below 0x30, so 0x2F gives 255 rather than -1.
    return (Byte - 0x30) & 0xFF;
}

QByteArray VersionOnly(std::uint8_t ParamVer)
{
    return QByteArray(1, char(ParamVer));
}

QString HexByte(std::uint8_t Byte)
{
    return QString::fromLatin1(BytesToHexText(QByteArray(1, char(Byte))));
}

// Raw 10-bit code of a monitor voltage, scaled to volts.
double MonitorVolts(std::uint8_t High, std::uint8_t Low)
{
    // Three high bits and seven low bits make a 10-bit value, 0 to 1023; High 0x04 with Low 0x00
    // gives 512, which scales to 14.25 V.
    const int raw = ((High & 0x07) * 128) + (Low & 0x7F);
    return raw * 0.02783203125;
}

} // namespace

// ---- TCallTableItem ----

QByteArray TCallTableItem::GetPack() const
{
    // Checked first, so the blank padding below is never negative and each pack is 11 bytes.
    if (FUserCode.size() > MaxUserCodeLen)
        throw EConvertError(QStringLiteral("user code \"%1\" has more than %2 characters")
                                .arg(QString::fromLatin1(FUserCode)).arg(MaxUserCodeLen));
    bool ok = FRoomAddr.size() >= 1 && FRoomAddr.size() <= 2;
    for (char c : FRoomAddr)
        ok = ok && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
    // Only one or two hex digits pass, so addr is at most 0xFF; "12" becomes 0x12 here and 0x42 on
    // the wire.
    const uint addr = ok ? FRoomAddr.toUInt(nullptr, 16) : 0;
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" is not a monitor address").arg(QString::fromLatin1(FRoomAddr)));

    QByteArray pack = QByteArray(MaxUserCodeLen - FUserCode.size(), ' ') + FUserCode;
    pack += '0';
    pack += char((addr + 0x30) & 0xFF);
    pack += char(0xFF);
    return pack;
}

void TCallTableItem::SetPack(const QByteArray &PackStr)
{
    if (PackStr.size() != PackSize)
        throw EConvertError(QStringLiteral("room-table entry of %1 bytes instead of %2").arg(PackStr.size()).arg(PackSize));
    // Bytes 8 and 10 are not checked, and the address comes back as two hex characters, so "2"
    // written out reads back as "02".
    FUserCode = TrimBlanks(PackStr.left(MaxUserCodeLen));
    FRoomAddr = BytesToHexText(QByteArray(1, char(std::uint8_t(PackStr[9]) - 0x30)));
}

std::unique_ptr<TCallTableItem> TCallTableItem::Clone() const
{
    return std::make_unique<TCallTableItem>(*this);
}

// ---- 0x82 to 0x85: room table ----

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_82_S)

void TDeviceCmd_82_S::AddItem(const QByteArray &UserCode, const QByteArray &RoomAddr)
{
    FList.emplace_back(UserCode, RoomAddr);
}

void TDeviceCmd_82_S::DoPacking()
{
    // FCmdData is assigned only at the end, so a throwing GetPack, or a StartPos outside 0 to
    // 9999, leaves the previous payload in place.
    QByteArray data = VersionOnly(FParamVer);
    data += IntToBcdBytes(FStartPos, 2);
    data += OffsetByte(int(FList.size()));
    for (const TCallTableItem &item : FList)
        data += item.GetPack();
    FCmdData = data;
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_83_S)

void TDeviceCmd_83_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer) + IntToBcdBytes(FStartPos, 2);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_83_R)

void TDeviceCmd_83_R::DoParse()
{
    // Cleared first so a reused reply never keeps entries from an earlier parse.
    FList.clear();
    FParamVer = PayloadByte(0);
    FStartPos = int(BcdBytesToInt(PayloadBytes(1, 2)));
    // A count byte at or below "0" gives no entries; otherwise the payload must hold 4 + 11 ×
    // count bytes, for example 26 for two entries, or EConvertError reports both numbers.
    const int count = int(PayloadByte(3)) - 0x30;
    if (count > 0 && 4 + count * TCallTableItem::PackSize > FCmdData.size())
        throw EConvertError(QStringLiteral("room-table reply announces %1 entries in %2 bytes")
                                .arg(count).arg(FCmdData.size()));
    for (int i = 0; i < count; ++i) {
        TCallTableItem item;
        item.SetPack(PayloadBytes(4 + TCallTableItem::PackSize * i, TCallTableItem::PackSize));
        FList.push_back(item);
    }
}

const TCallTableItem &TDeviceCmd_83_R::TableItem(int Index) const
{
    if (Index < 0 || Index >= ItemCount())
        throw std::out_of_range("room-table entry index out of range");
    return FList[std::size_t(Index)];
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_84_S)

void TDeviceCmd_84_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_84_R)

void TDeviceCmd_84_R::DoParse()
{
    FParamVer = PayloadByte(0);
    FTableCount = int(BcdBytesToInt(PayloadBytes(1, 2)));
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_85_S)

void TDeviceCmd_85_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

// ---- 0x90 to 0x94: bus trace ----

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_90_S)

void TDeviceCmd_90_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_91_R)

void TDeviceCmd_91_R::DoParse()
{
    // The time is taken when the record is parsed, not read from the payload.
    FCmdTime = QTime::currentTime();
    // A record under 5 bytes is kept rather than rejected: every field is emptied and TransSucc is
    // 0, which differs from the "0" byte (48) of a finished transfer.
    if (FCmdData.size() < 5) {
        FTransSucc = 0;
        FSrcAddr.clear();
        FDestAddr.clear();
        FTransCode.clear();
        FTransData.clear();
        return;
    }
    FTransSucc = PayloadByte(1);
    FSrcAddr = HexByte(PayloadByte(2));
    FDestAddr = HexByte(PayloadByte(3));
    FTransCode = HexByte(PayloadByte(4));
    FTransData = QString::fromLatin1(BytesToHexText(PayloadFrom(5)));
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_92_S)

void TDeviceCmd_92_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_93_S)

void TDeviceCmd_93_S::DoPacking()
{
    FCmdData.clear();
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_94_S)

void TDeviceCmd_94_S::DoPacking()
{
    FCmdData.clear();
}

// ---- 0x95 to 0x97: indoor monitors ----

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_95_S)

void TDeviceCmd_95_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer) + OffsetByte(FFDAddr);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_95_R)

void TDeviceCmd_95_R::DoParse()
{
    FParamVer = PayloadByte(0);
    FFDAddr = FromOffsetByte(PayloadByte(1));
    FOnline = PayloadByte(2) == '0';
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_96_S)

void TDeviceCmd_96_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_96_R)

void TDeviceCmd_96_R::DoParse()
{
    FParamVer = PayloadByte(0);
    FOnlines = PayloadBytes(1, 32);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_97_S)

void TDeviceCmd_97_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer) + OffsetByte(FFDAddr);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_97_R)

void TDeviceCmd_97_R::DoParse()
{
    FParamVer = PayloadByte(0);
    FFDAddr = FromOffsetByte(PayloadByte(1));
    const QByteArray codes = PayloadBytes(2, 4);
    FStandByVoltage = 0;
    FWorkVoltage = 0;
    // After masking, all-0x80 codes would decode to raw 0, so this explicit test is what tells no
    // answer apart from a 0 V reading.
    if (codes == QByteArray(4, char(0x80))) {
        FOnline = false;
        return;
    }
    FOnline = true;

    double standBy = MonitorVolts(std::uint8_t(codes[0]), std::uint8_t(codes[1]));
    // A raw 0 stays 0; any other reading gets a linear correction, so raw 512 (14.25 V) becomes
    // about 15.26 V as standby or 15.30 V as a work reading.
    if (standBy != 0)
        standBy = RoundDecimals(standBy + (standBy - 18.2) / 5 + 1.8, 2);
    double work = MonitorVolts(std::uint8_t(codes[2]), std::uint8_t(codes[3]));
    if (work != 0)
        work = RoundDecimals(work + (work - 17.5) / 5 + 1.7, 2);

    FStandByVoltage = standBy;
    FWorkVoltage = work;
    // Work is forced below standby: with 15.26 standby and 15.30 work, work becomes 14.76.
    if (FStandByVoltage < FWorkVoltage)
        FWorkVoltage = FStandByVoltage - 0.5;
}
