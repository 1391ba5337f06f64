#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "protocol/device_cmd.h"

// Device property and parameter commands, codes 0x30 to 0x40. Byte 0 of
// every payload is the version byte; "BCD" below is shifted BCD and
// "offset" an offset byte (value + 0x30).

// Write basic parameters (version "1"):
//   ver | monitor time (BCD 2) | camera switch (BCD 2) | wait (BCD 2) |
//   talk (BCD 2) | unlock time (BCD 1) | monitor speak | monitor unlock |
//   unlock relay | ring count (offsets)
class TDeviceCmd_30_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_30_S, TBaseDeviceCmd)
    void DoPacking() override;
    VZR40_PROP_RW(int, UnlockTime)
    VZR40_PROP_RW(int, MonTime)
    VZR40_PROP_RW(int, CameraSwitchTime)
    VZR40_PROP_RW(int, WaitTime)
    VZR40_PROP_RW(int, TalkTime)
    VZR40_PROP_RW(int, MonSpeak)
    VZR40_PROP_RW(int, MonUnLock)
    VZR40_PROP_RW(int, UnlockRelay)
    VZR40_PROP_RW(int, RingNum)
};

class TDeviceCmd_31_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_31_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// Versions, model, serial number, basic parameters, supply voltages:
//    0     ver
//    1..12 the basic parameters as 0x30 packs them
//   13     hardware version (15)   28 software version (8)   36 model (10)
//   46     serial: offset, offset, 6 characters
//   54     standby code (2) | work code (2) | ring count  -- version "1" only
// A bad field in 1..45 or in the serial ends only its own stage; the rest
// of that stage keeps its defaults.
class TDeviceCmd_31_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_31_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(int, UnlockTime)
    VZR40_PROP_RO(int, MonTime)
    VZR40_PROP_RO(int, CameraSwitchTime)
    VZR40_PROP_RO(int, WaitTime)
    VZR40_PROP_RO(int, TalkTime)
    VZR40_PROP_RO(QString, SoftVersion)
    VZR40_PROP_RO(QString, Modal)
    VZR40_PROP_RO(QString, Serial)
    VZR40_PROP_RO(QString, HDVersion)
    VZR40_PROP_RW(int, MonSpeak)
    VZR40_PROP_RW(int, MonUnLock)
    VZR40_PROP_RW(int, UnlockRelay)
    VZR40_PROP_RW(double, StandbyVoltage)
    VZR40_PROP_RW(double, WorkVoltage)
    VZR40_PROP_RW(int, RingNum)
};

// Write the serial number: ver | chars 1-2 (offset) | chars 3-4 (offset) |
// chars 5-10. EConvertError when the first four characters are not digits.
class TDeviceCmd_32_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_32_S, TBaseDeviceCmd)
    void DoPacking() override;
    VZR40_PROP_RW(QString, Serial)
};

// Frame types of 0x33 and 0x36, and the entry number with which 0x36 asks
// for a tag rather than a name-list entry.
namespace TagFrame {
inline constexpr std::uint8_t ProjectName = '0';
inline constexpr std::uint8_t DeviceName = '1';
inline constexpr std::uint8_t MapType = '2';
inline constexpr std::uint8_t NameEntry = '3';
inline constexpr std::uint8_t TagAddr = 0xA1;
} // namespace TagFrame

// The version byte that 0x30 and 0x40 carry.
inline constexpr std::uint8_t ParamVersion = '1';

// Write an information tag or a name-list entry: ver | frame type | then
//   "0" project name, "1" device name, "2" map type padded with "#" to 10
//   bytes and the map, otherwise the entry number (offset) and its text.
class TDeviceCmd_33_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_33_S, TBaseDeviceCmd)
    void DoPacking() override;
    VZR40_PROP_RW(QByteArray, ProjectName)
    VZR40_PROP_RW(QByteArray, NameStr)
    VZR40_PROP_RW(QByteArray, DeviceName)
    VZR40_PROP_RW(QByteArray, MapStr)
    VZR40_PROP_RW(std::uint8_t, FrameType)
    VZR40_PROP_RW(std::uint8_t, NameListAddr)
    VZR40_PROP_RW(QByteArray, MapType)
};

class TDeviceCmd_34_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_34_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// Which name-list entries exist: ver | 5 bytes of 7 flags each (bit 7 unused).
class TDeviceCmd_34_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_34_R, TBaseDeviceCmd)
    void DoParse() override;
    // Bit Index mod 7 of byte Index div 7; false outside 0 to 34.
    bool FrameExists(int Index) const;
protected:
    std::array<std::uint8_t, 5> FFrames {};
};

// Begin writing the name list.
class TDeviceCmd_35_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_35_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// Read a tag or a name-list entry: ver | frame type | entry number (offset)
class TDeviceCmd_36_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_36_S, TBaseDeviceCmd)
    void DoPacking() override;
    VZR40_PROP_RW(std::uint8_t, FrameType)
    VZR40_PROP_RW(std::uint8_t, NameListAddr)
};

// ver | frame type | "0" project name, "1" device name, "2" map type (10)
// and map (only in a payload above 44 bytes), "3" entry number (offset) and
// entry text.
class TDeviceCmd_36_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_36_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(std::uint8_t, FrameType)
    VZR40_PROP_RO(QString, ProjectName)
    VZR40_PROP_RO(QString, DeviceName)
    VZR40_PROP_RO(std::uint8_t, NameListAddr)
    VZR40_PROP_RO(QString, NameStr)
    VZR40_PROP_RO(QByteArray, MapStr)
    VZR40_PROP_RO(QByteArray, MapType)
};

// Read the device model; the communication thread sends it as a fixed frame.
class TDeviceCmd_37_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_37_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// ver | model text (10)
class TDeviceCmd_37_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_37_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(QString, Modal)
};

class TDeviceCmd_38_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_38_S, TBaseDeviceCmd)
    void DoPacking() override;
};

class TDeviceCmd_39_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_39_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// Advanced parameters and counters, 43 bytes:
//    0  ver          1 card memory     2 doorplate mode   3 DS-IM talking
//    4  DS-NT talking 5 tone select    6 tone volume      7 date mode
//    8  time mode    9 name list display 10 working mode 11 display mode
//   12  monitor room address ("4" means "00")  13 language   (offsets)
//   14  unlock code 1 (4)   18 input mode (8)   26 room table mode (offset)
//   27  unlock code 2 (4)   31 total calls, 35 successful calls,
//   39  unlocks: 4 decimal digits each
class TDeviceCmd_39_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_39_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(int, DSNTTalking)
    VZR40_PROP_RO(int, NameListDisplayMode)
    VZR40_PROP_RO(int, DoorplateMode)
    VZR40_PROP_RO(int, DisplayMode)
    VZR40_PROP_RO(int, DateMode)
    VZR40_PROP_RO(int, ToneVoluem)
    VZR40_PROP_RO(int, DSIMTalking)
    VZR40_PROP_RO(int, WorkingMode)
    VZR40_PROP_RO(int, ToneSelect)
    VZR40_PROP_RO(int, TimeMode)
    VZR40_PROP_RO(int, CardMemory)
    VZR40_PROP_RO(QByteArray, MRAddr)
    VZR40_PROP_RO(int, Language)
    VZR40_PROP_RO(int, RoomTableMode)
    VZR40_PROP_RO(int, SuccCallCount)
    VZR40_PROP_RO(QByteArray, Unlockcode2)
    VZR40_PROP_RO(int, TotalCallCount)
    VZR40_PROP_RO(QByteArray, Unlockcode1)
    VZR40_PROP_RO(int, UnLockCount)
    VZR40_PROP_RO(QByteArray, InputMode)
};

// Write advanced parameters and set the device clock (version "1"):
//    0  ver   1..11 as 0x39 reads them at 1..11 (offsets)
//   12  year - 2000, month, day, hour, minute (BCD 1 each)
//   17  day of the week, Sunday 0 (offset)
//   18  unlock code 1 | input mode | room table mode (offset) | unlock code 2
// The codes and the input mode go out as stored (4, 8 and 4 bytes on the
// device); the seconds are not sent.
class TDeviceCmd_40_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_40_S, TBaseDeviceCmd)
    void DoPacking() override;
    VZR40_PROP_RW(int, DSNTTalking)
    VZR40_PROP_RW(int, NameListDisplayMode)
    VZR40_PROP_RW(int, DoorplateMode)
    VZR40_PROP_RW(int, DisplayMode)
    VZR40_PROP_RW(int, DateMode)
    VZR40_PROP_RW(int, ToneVoluem)
    VZR40_PROP_RW(int, DSIMTalking)
    VZR40_PROP_RW(int, WorkingMode)
    VZR40_PROP_RW(int, ToneSelect)
    VZR40_PROP_RW(int, TimeMode)
    VZR40_PROP_RW(int, CardMemory)
protected:
    int FLanguage = 0;
    VZR40_PROP_RW(int, RoomTableMode)
protected:
    QByteArray FUnlockcode2;
    QByteArray FUnlockcode1;
    QByteArray FMRAddr;
    VZR40_PROP_RW(QByteArray, InputMode)
public:
    const QByteArray &UnlockCode1() const { return FUnlockcode1; }
    void SetUnlockCode1(const QByteArray &Value) { FUnlockcode1 = Value; }
    const QByteArray &UnlockCode2() const { return FUnlockcode2; }
    void SetUnlockCode2(const QByteArray &Value) { FUnlockcode2 = Value; }

    // Where packing takes the local date and time from; the current local
    // time when none is set.
    using TClock = std::function<QDateTime()>;
    void SetClock(TClock Clock) { FClock = std::move(Clock); }

private:
    TClock FClock;
};
