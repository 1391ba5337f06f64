#pragma once

#include <array>

#include <QString>

#include "protocol/device_cmd.h"

// Card number on the wire: shifted BCD of 4 bytes (12345678 -> 42 64 86 A8);
// 16777215 (46 A7 A2 45) stands for "no card".
//
// User code of a card ("room number"), 0 to 32, on the wire: a 16-bit value,
// high byte then low byte, each + 0x30. User code 32 travels as 0 and user
// code 0 as 0x99 (5 -> 30 35, 32 -> 30 30, 0 -> 30 C9).
namespace CardCodec {
constexpr int MaxCardsInFrame = 21;
inline const QString NoCardNo = QStringLiteral("16777215");

// EConvertError unless CardNo is 1 to 8 decimal digits.
QByteArray CardNoToBytes(const QString &CardNo);
// Each byte minus 0x30 as two upper-case hexadecimal digits: 8 characters
// with leading zeros. A reader may report digits A to F; the card number
// rules refuse such a card where it is used.
QString BytesToCardText(const QByteArray &Bytes);
// The same, for the card list: EConvertError for a digit above 9.
QString BytesToCardNo(const QByteArray &Bytes);
// EConvertError unless RoomNo is decimal text of a 16-bit value.
QByteArray RoomNoToBytes(const QString &RoomNo);
// At least 2 digits.
QString BytesToRoomNo(const QByteArray &Bytes);
}

using TCardTexts = std::array<QString, CardCodec::MaxCardsInFrame>;

// Read the access-control summary: version byte only.
class TDeviceCmd_C0_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C0_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// ver | access ("1" = on) | card count (2, shifted BCD) | add master (4) | delete master (4)
class TDeviceCmd_C0_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C0_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(int, CardCount)
    VZR40_PROP_RW(QString, MCard_Del)
    VZR40_PROP_RW(QString, MCard_Add)
    VZR40_PROP_RW(bool, HavAccess)
};

// Read one frame of the card list: ver | frame number (offset byte)
class TDeviceCmd_C1_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C1_S, TBaseDeviceCmd)
    void DoPacking() override;
    VZR40_PROP_RW(int, FrameNo)
};

// ver | (unread) | frame number (offset byte) | slots of 6 bytes:
// card number (4) and user code (2); user code FF FF or FF FE marks an empty
// slot. Frame 66 carries at most 10 slots.
class TDeviceCmd_C1_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C1_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(int, CardCount)
public:
    // std::out_of_range outside 0 .. CardCount() - 1.
    QString CardNoAt(int Index) const;
    QString RoomNoAt(int Index) const;
protected:
    TCardTexts FCardNos;
    TCardTexts FRoomNos;
    VZR40_PROP_RO(int, FrameNo)
};

// Clear all cards: version byte only.
class TDeviceCmd_C2_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C2_S, TBaseDeviceCmd)
    void DoPacking() override;
};

class TDeviceCmd_C2_R : public TDeviceCmd_Ret {
    VZR40_DEVICE_CMD(TDeviceCmd_C2_R, TDeviceCmd_Ret)
};

// Delete cards: ver | count (offset byte) | card numbers (4 each)
class TDeviceCmd_C3_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C3_S, TBaseDeviceCmd)
    void DoPacking() override;
    // std::length_error when 21 cards are already held.
    void AddCard(const QString &CardNo);
protected:
    TCardTexts FCardNos;
    VZR40_PROP_RO(int, CardCount)
};

class TDeviceCmd_C3_R : public TDeviceCmd_Ret {
    VZR40_DEVICE_CMD(TDeviceCmd_C3_R, TDeviceCmd_Ret)
};

// Cards with their user codes, for 0xC4 and 0xC7:
// ver | count (offset byte) | per card: number (4), user code (2)
class TCardsWithRoomsCmd : public TBaseDeviceCmd {
public:
    void DoPacking() override;
    // std::length_error when 21 cards are already held.
    void AddCard(const QString &CardNo, const QString &RoomNo);
protected:
    explicit TCardsWithRoomsCmd(TDeviceCmdClass Cls) : TBaseDeviceCmd(Cls) {}
    TCardTexts FCardNos;
    TCardTexts FRoomNos;
    VZR40_PROP_RO(int, CardCount)
};

// Write a batch of cards.
class TDeviceCmd_C4_S : public TCardsWithRoomsCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C4_S, TCardsWithRoomsCmd)
};

class TDeviceCmd_C4_R : public TDeviceCmd_Ret {
    VZR40_DEVICE_CMD(TDeviceCmd_C4_R, TDeviceCmd_Ret)
};

// Set the master card for adding cards: ver | card number (4)
class TDeviceCmd_C5_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C5_S, TBaseDeviceCmd)
    void DoPacking() override;
    VZR40_PROP_RW(QString, MCard_Add)
};

class TDeviceCmd_C5_R : public TDeviceCmd_Ret {
    VZR40_DEVICE_CMD(TDeviceCmd_C5_R, TDeviceCmd_Ret)
};

// Set the master card for deleting cards: ver | card number (4)
class TDeviceCmd_C6_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C6_S, TBaseDeviceCmd)
    void DoPacking() override;
    VZR40_PROP_RW(QString, MCard_Del)
};

class TDeviceCmd_C6_R : public TDeviceCmd_Ret {
    VZR40_DEVICE_CMD(TDeviceCmd_C6_R, TDeviceCmd_Ret)
};

// Add one card.
class TDeviceCmd_C7_S : public TCardsWithRoomsCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C7_S, TCardsWithRoomsCmd)
};

class TDeviceCmd_C7_R : public TDeviceCmd_Ret {
    VZR40_DEVICE_CMD(TDeviceCmd_C7_R, TDeviceCmd_Ret)
};

// Read the card last presented at the reader: version byte only.
class TDeviceCmd_C8_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C8_S, TBaseDeviceCmd)
    void DoPacking() override;
};

// ver | card number (4); empty when none was presented since arming.
class TDeviceCmd_C8_R : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C8_R, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(QString, CardNo)
};

// Arm the reader to capture the next card: version byte only.
class TDeviceCmd_C9_S : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_C9_S, TBaseDeviceCmd)
    void DoPacking() override;
};

class TDeviceCmd_C9_R : public TDeviceCmd_Ret {
    VZR40_DEVICE_CMD(TDeviceCmd_C9_R, TDeviceCmd_Ret)
};
