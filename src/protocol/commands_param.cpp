/*
 * Packs and parses the device parameter commands 0x30 to 0x40. Send commands build FCmdData from
 * the version byte, then offset bytes, BCD fields and raw ANSI text. Replies read the same kinds
 * of field back by payload offset through the frame_codec helpers. The local helpers shorten those
 * calls and decode the voltage codes of the information reply.
 */
#include "protocol/commands_param.h"

#include "common/errors.h"
#include "protocol/frame_codec.h"

namespace {

QByteArray VersionOnly(std::uint8_t ParamVer)
{
    return QByteArray(1, char(ParamVer));
}

int Bcd(const QByteArray &Bytes)
{
    return int(BcdBytesToInt(Bytes));
}

char Offset(int Value)
{
    return char(IntToOffsetByte(Value));
}

// 10-bit code of a supply voltage: 3 bits of the high byte, 7 of the low.
double VoltageSteps(std::uint8_t High, std::uint8_t Low)
{
    // Puts the low 3 bits of High above the low 7 bits of Low, so raw runs from 0 to 1023; High
    // 0x02 and Low 0x10 give 256 + 16 = 272, times 0.02783203125 = 7.5703125.
    const int raw = ((High & 0x07) * 128) + (Low & 0x7F);
    return raw * 0.02783203125;
}

bool AllDigits(const QString &Text)
{
    // Empty text counts as all digits, so an empty serial stays empty rather than being refused.
    for (const QChar c : Text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_30_S)

void TDeviceCmd_30_S::DoPacking()
{
    // Layout: ver, four 2-byte BCD times, a 1-byte BCD unlock time and four offset bytes, 14 bytes
    // in all; 0x31 reads payload bytes 1 to 12 back in the same order.
    QByteArray data = VersionOnly(FParamVer);
    data += IntToBcdBytes(FMonTime, 2);
    data += IntToBcdBytes(FCameraSwitchTime, 2);
    data += IntToBcdBytes(FWaitTime, 2);
    data += IntToBcdBytes(FTalkTime, 2);
    data += IntToBcdBytes(FUnlockTime, 1);
    data += Offset(FMonSpeak);
    data += Offset(FMonUnLock);
    data += Offset(FUnlockRelay);
    data += Offset(FRingNum);
    FCmdData = data;
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_31_S)

void TDeviceCmd_31_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_31_R)

void TDeviceCmd_31_R::DoParse()
{
    FParamVer = PayloadByte(0);

    // A conversion failure leaves the remaining fields of this block at their earlier values but
    // does not abort the parse; serial and voltages are still read.
    try {
        FMonTime = Bcd(PayloadBytes(1, 2));
        FCameraSwitchTime = Bcd(PayloadBytes(3, 2));
        FWaitTime = Bcd(PayloadBytes(5, 2));
        FTalkTime = Bcd(PayloadBytes(7, 2));
        FUnlockTime = Bcd(PayloadBytes(9, 1));
        FMonSpeak = OffsetByteToInt(PayloadByte(10));
        FMonUnLock = OffsetByteToInt(PayloadByte(11));
        FUnlockRelay = OffsetByteToInt(PayloadByte(12));
        FHDVersion = AnsiToTrimmedText(PayloadBytes(13, 15));
        FSoftVersion = AnsiToTrimmedText(PayloadBytes(28, 8));
        FModal = AnsiToTrimmedText(PayloadBytes(36, 10));
    } catch (const EConvertError &) {
    }

    // The serial is two offset bytes, each shown as two zero-padded digits, then six ANSI
    // characters: ten characters when complete. Any non-digit discards it.
    QString serial;
    try {
        serial += IntToZeroStr(OffsetByteToInt(PayloadByte(46)), 2);
        serial += IntToZeroStr(OffsetByteToInt(PayloadByte(47)), 2);
        serial += AnsiToText(PayloadBytes(48, 6));
    } catch (const EConvertError &) {
    }
    FSerial = AllDigits(serial) ? serial : QString();

    // Voltages and ring count are read only when the version byte is the character '1'; otherwise
    // both voltages are -1 and the ring count keeps its earlier value.
    if (FParamVer == '1') {
        FStandbyVoltage = VoltageSteps(PayloadByte(54), PayloadByte(55)) + 4.4;
        FWorkVoltage = VoltageSteps(PayloadByte(56), PayloadByte(57)) + 5.3;
        // Keeps the working voltage below standby: raw 100 for both gives standby 7.183203125 and
        // working 8.083203125, which becomes 7.183203125 - 0.5 = 6.683203125.
        if (FStandbyVoltage < FWorkVoltage)
            FWorkVoltage = FStandbyVoltage - 0.5;
        FRingNum = OffsetByteToInt(PayloadByte(58));
    } else {
        FStandbyVoltage = -1;
        FWorkVoltage = -1;
    }
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_32_S)

void TDeviceCmd_32_S::DoPacking()
{
    QByteArray data = VersionOnly(FParamVer);
    // Mirrors the serial layout of 0x31: "0712345678" packs as the offset bytes of 7 and 12, then
    // the text "345678".
    data += Offset(DecimalBytesToInt(FSerial.mid(0, 2).toLatin1()));
    data += Offset(DecimalBytesToInt(FSerial.mid(2, 2).toLatin1()));
    data += TextToAnsi(FSerial.mid(4, 6));
    FCmdData = data;
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_33_S)

void TDeviceCmd_33_S::DoPacking()
{
    QByteArray data = VersionOnly(FParamVer);
    data += char(FFrameType);
    switch (FFrameType) {
    case TagFrame::ProjectName:
        data += FProjectName;
        break;
    case TagFrame::DeviceName:
        data += FDeviceName;
        break;
    case TagFrame::MapType:
        // Pads a short map type with '#' to 10 characters; leftJustified does not truncate, so a
        // longer one shifts where the map string starts.
        data += FMapType.leftJustified(10, '#');
        data += FMapStr;
        break;
    // Any frame type other than project name, device name and map type is packed as a name list
    // frame: address offset byte, then the name.
    default:
        data += Offset(FNameListAddr);
        data += FNameStr;
        break;
    }
    FCmdData = data;
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_34_S)

void TDeviceCmd_34_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_34_R)

void TDeviceCmd_34_R::DoParse()
{
    FParamVer = PayloadByte(0);
    const QByteArray frames = PayloadBytes(1, int(FFrames.size()));
    for (std::size_t i = 0; i < FFrames.size(); ++i)
        FFrames[i] = std::uint8_t(frames.at(qsizetype(i)));
}

bool TDeviceCmd_34_R::FrameExists(int Index) const
{
    if (Index < 0 || Index >= int(FFrames.size()) * 7)
        return false;
    // Each byte holds 7 frame flags: index 9 tests bit 2 of byte 1; a negative index or one of 7
    // times the byte count or more gives false.
    return (FFrames[std::size_t(Index / 7)] >> (Index % 7)) & 1;
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_35_S)

void TDeviceCmd_35_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_36_S)

void TDeviceCmd_36_S::DoPacking()
{
    QByteArray data = VersionOnly(FParamVer);
    data += char(FFrameType);
    data += Offset(FNameListAddr);
    FCmdData = data;
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_36_R)

void TDeviceCmd_36_R::DoParse()
{
    FParamVer = PayloadByte(0);
    FFrameType = PayloadByte(1);
    // Defaults set before the switch hold for every frame type and for a map frame of 44 bytes or
    // fewer.
    FMapType = QByteArray(10, '0');
    FMapStr = QByteArray(34, char(0xFF));
    switch (FFrameType) {
    case TagFrame::ProjectName:
        FProjectName = AnsiToText(PayloadFrom(2));
        break;
    case TagFrame::DeviceName:
        FDeviceName = AnsiToText(PayloadFrom(2));
        break;
    case TagFrame::MapType:
        if (FCmdData.size() > 44) {
            FMapType = PayloadBytes(2, 10);
            FMapStr = PayloadFrom(12);
        }
        break;
    case '3':
        FNameListAddr = std::uint8_t(OffsetByteToInt(PayloadByte(2)));
        FNameStr = AnsiToText(PayloadFrom(3));
        break;
    default:
        break;
    }
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_37_S)

void TDeviceCmd_37_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_37_R)

void TDeviceCmd_37_R::DoParse()
{
    FParamVer = PayloadByte(0);
    FModal = AnsiToTrimmedText(PayloadBytes(1, 10));
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_38_S)

void TDeviceCmd_38_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_39_S)

void TDeviceCmd_39_S::DoPacking()
{
    FCmdData = VersionOnly(FParamVer);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_39_R)

void TDeviceCmd_39_R::DoParse()
{
    FParamVer = PayloadByte(0);
    FCardMemory = OffsetByteToInt(PayloadByte(1));
    FDoorplateMode = OffsetByteToInt(PayloadByte(2));
    FDSIMTalking = OffsetByteToInt(PayloadByte(3));
    FDSNTTalking = OffsetByteToInt(PayloadByte(4));
    FToneSelect = OffsetByteToInt(PayloadByte(5));
    FToneVoluem = OffsetByteToInt(PayloadByte(6));
    FDateMode = OffsetByteToInt(PayloadByte(7));
    FTimeMode = OffsetByteToInt(PayloadByte(8));
    FNameListDisplayMode = OffsetByteToInt(PayloadByte(9));
    FWorkingMode = OffsetByteToInt(PayloadByte(10));
    FDisplayMode = OffsetByteToInt(PayloadByte(11));
    const std::uint8_t mrAddr = PayloadByte(12);
    // An MR address byte of '4' reads as "00"; any other is decoded as an offset byte and shown as
    // two zero-padded digits.
    FMRAddr = mrAddr == '4' ? QByteArray("00") : IntToZeroBytes(OffsetByteToInt(mrAddr), 2);
    FLanguage = OffsetByteToInt(PayloadByte(13));
    FUnlockcode1 = PayloadBytes(14, 4);
    FInputMode = PayloadBytes(18, 8);
    FRoomTableMode = OffsetByteToInt(PayloadByte(26));
    FUnlockcode2 = PayloadBytes(27, 4);
    FTotalCallCount = DecimalBytesToInt(PayloadBytes(31, 4));
    FSuccCallCount = DecimalBytesToInt(PayloadBytes(35, 4));
    FUnLockCount = DecimalBytesToInt(PayloadBytes(39, 4));
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_40_S)

void TDeviceCmd_40_S::DoPacking()
{
    // An injected clock replaces the current time, so packing can be repeated with a fixed time.
    const QDateTime now = FClock ? FClock() : QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();

    QByteArray data = VersionOnly(FParamVer);
    data += Offset(FCardMemory);
    data += Offset(FDoorplateMode);
    data += Offset(FDSIMTalking);
    data += Offset(FDSNTTalking);
    data += Offset(FToneSelect);
    data += Offset(FToneVoluem);
    data += Offset(FDateMode);
    data += Offset(FTimeMode);
    data += Offset(FNameListDisplayMode);
    data += Offset(FWorkingMode);
    data += Offset(FDisplayMode);
    data += IntToBcdBytes(date.year() - 2000, 1);
    data += IntToBcdBytes(date.month(), 1);
    data += IntToBcdBytes(date.day(), 1);
    data += IntToBcdBytes(time.hour(), 1);
    data += IntToBcdBytes(time.minute(), 1);
    // Qt numbers Monday 1 to Sunday 7, so the modulo sends Sunday as 0 and leaves the other days
    // unchanged.
    data += Offset(date.dayOfWeek() % 7);
    data += FUnlockcode1;
    data += FInputMode;
    data += Offset(FRoomTableMode);
    data += FUnlockcode2;
    FCmdData = data;
}
