#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTime>

#include "protocol/device_cmd.h"

// One room-table entry: which user code typed at the door station calls
// which indoor monitor address.
//
// Packed entry, 11 bytes:
//   0..7  user code, right-aligned with blanks in front
//   8     "0"
//   9     the address's two characters read as a hex byte, + 0x30
//         ("12" -> 0x42, "32" -> 0x62)
//   10    0xFF
class TCallTableItem {
public:
    static constexpr int PackSize = 11;
    static constexpr int MaxUserCodeLen = 8;

    TCallTableItem() = default;
    TCallTableItem(const QByteArray &UserCode, const QByteArray &RoomAddr)
        : FRoomAddr(RoomAddr), FUserCode(UserCode) {}

    // EConvertError for a user code longer than 8 characters or an address
    // that is not one hex byte: either would corrupt the entry.
    QByteArray GetPack() const;
    // EConvertError unless PackStr has 11 bytes.
    void SetPack(const QByteArray &PackStr);
    std::unique_ptr<TCallTableItem> Clone() const;

    VZR40_PROP_RW(QByteArray, RoomAddr)
    VZR40_PROP_RW(QByteArray, UserCode)
};

// Write up to 7 room-table entries from a one-based position:
//   ver | start (2, shifted BCD) | count (offset byte) | 11 bytes per entry
class TDeviceCmd_82_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_82_S, TBaseDeviceCmd)
    void DoPacking() override;
    void AddItem(const QByteArray &UserCode, const QByteArray &RoomAddr);
    VZR40_PROP_RW(int, StartPos)
protected:
    std::vector<TCallTableItem> FList;
};

// Read room-table entries from a zero-based position: ver | start (2, shifted BCD)
class TDeviceCmd_83_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_83_S, TBaseDeviceCmd)
    void DoPacking() override;
    VZR40_PROP_RW(int, StartPos)
};

// ver | start (2, shifted BCD) | count (offset byte) | 11 bytes per entry
class TDeviceCmd_83_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_83_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(int, StartPos)
public:
    int ItemCount() const { return int(FList.size()); }
    // std::out_of_range outside 0 .. ItemCount() - 1.
    const TCallTableItem &TableItem(int Index) const;
protected:
    std::vector<TCallTableItem> FList;
};

class TDeviceCmd_84_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_84_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// ver | number of room-table entries (2, shifted BCD)
class TDeviceCmd_84_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_84_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(int, TableCount)
};

// Begin writing the room table.
class TDeviceCmd_85_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_85_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// Start bus trace.
class TDeviceCmd_90_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_90_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// One bus trace record, sent by the device while tracing:
//   (unread) | success ("0" = done) | source | destination | code | data...
class TDeviceCmd_91_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_91_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(QString, DestAddr)
    VZR40_PROP_RO(QString, SrcAddr)
    VZR40_PROP_RO(QString, TransCode)
    VZR40_PROP_RO(int, TransSucc)
    VZR40_PROP_RO(QString, TransData)
    VZR40_PROP_RO(QTime, CmdTime)
};

// Stop bus trace.
class TDeviceCmd_92_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_92_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// Empty payload, not even the version byte.
class TDeviceCmd_93_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_93_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// Empty payload, not even the version byte.
class TDeviceCmd_94_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_94_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// Online check of one monitor address: ver | address (offset byte)
class TDeviceCmd_95_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_95_S, TBaseDeviceCmd)
    void DoPacking() override;
    VZR40_PROP_RW(int, FDAddr)
};

// ver | address (offset byte) | "0" when the monitor answered
class TDeviceCmd_95_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_95_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(int, FDAddr)
    VZR40_PROP_RO(bool, Online)
};

class TDeviceCmd_96_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_96_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// ver | one state byte per address 1..32
class TDeviceCmd_96_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_96_R, TBaseDeviceCmd)
    void DoParse() override;
protected:
    QByteArray FOnlines;
};

// Diagnose one monitor address: ver | address (offset byte)
class TDeviceCmd_97_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_97_S, TBaseDeviceCmd)
    void DoPacking() override;
    VZR40_PROP_RW(int, FDAddr)
};

// ver | address (offset byte) | standby hi, lo | work hi, lo
// 80 80 80 80 in place of the voltages: the monitor did not answer.
class TDeviceCmd_97_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_97_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(int, FDAddr)
    VZR40_PROP_RO(double, StandByVoltage)
    VZR40_PROP_RO(double, WorkVoltage)
    VZR40_PROP_RO(bool, Online)
};
