#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "protocol/commands_roomtable.h"

// One entry of the name list: who lives behind which monitor address.
class TNameListItem {
public:
    TNameListItem() = default;
    TNameListItem(const QString &OwnerName, int RoomAddr, const QString &RoomNo)
        : FOwnerName(OwnerName), FRoomAddr(RoomAddr), FRoomNo(RoomNo) {}

    VZR40_PROP_RW(QString, OwnerName)
    VZR40_PROP_RW(int, RoomAddr)   // 1 to 32
    VZR40_PROP_RW(QString, RoomNo)
};

using TNameList = std::vector<std::unique_ptr<TNameListItem>>;
using TCallTableList = std::vector<std::unique_ptr<TCallTableItem>>;

// One access card. The card number doubles as the list key; the same number
// may stand in a list more than once.
struct TCardItem {
    QString FCardNo;     // eight digits with leading zeros
    QString FUserCode;   // "00" to "32"
    QString FCardOwner;  // written empty, read back unused

    const QString &CardNo() const { return FCardNo; }
    const QString &UserCode() const { return FUserCode; }
    const QString &CardOwner() const { return FCardOwner; }

    friend bool operator==(const TCardItem &, const TCardItem &) = default;
};

// In file order, not sorted; the receiver owns it.
using TCardList = std::vector<TCardItem>;
// A card list holds at most the door station's store of user cards.
inline constexpr int MaxListCards = 1000;

// The image of one door station's configuration, and its device file (.ddx).
class TDevice_VZR40 {
public:
    TDevice_VZR40();
    TDevice_VZR40(const TDevice_VZR40 &) = delete;
    TDevice_VZR40 &operator=(const TDevice_VZR40 &) = delete;

    // Defaults of a new document, the parameters' from their rows
    // (param_fields.h). The model and the card summary are kept, so a
    // connected device's identity survives New.
    void Init();

    // Takes every entry of aList, in order, and leaves aList empty.
    void SetNameList(TNameList &aList);
    void SetNameList(TNameList &&aList) { SetNameList(aList); }
    void SetCallTableList(TCallTableList &aList);
    void SetCallTableList(TCallTableList &&aList) { SetCallTableList(aList); }

    // Reads a device file into the record without resetting it first: the
    // loaded entries go behind those already in the lists. A name that does
    // not exist changes nothing.
    //  - no Root, FileInfo or Device, or a DeviceType other than "VZR40":
    //    "Invalid file" through ShowErrorAbort, nothing stored;
    //  - a folder, a pipe or a device, unreadable, or not XML: EFileError,
    //    nothing stored;
    //  - a missing attribute or a bad integer: EConvertError; what was read
    //    before it stays in the record.
    void LoadFromFile(const QString &FileName);
    // Replaces FileName atomically. EFileError with the system's reason when
    // it cannot; then the old file and DeviceFile stay as they were.
    void SaveToFile(const QString &FileName);

    // The access-card file (.acd). A name that does not exist gives an empty
    // list and leaves the master cards alone; the master cards are set only
    // when the whole file was read. Errors as for LoadFromFile.
    static TCardList LoadCardList(const QString &FileName, QString &ManagerCard_Add,
                                  QString &ManagerCard_Del);
    static void SaveCardList(const TCardList &CardList, const QString &ManagerCard_Add,
                             const QString &ManagerCard_Del, const QString &FileName);

    // Fixes the time written as ExportTime; an invalid time goes back to the clock.
    static void SetExportTimeForTesting(const QDateTime &Time);

    VZR40_PROP_RW(int, MonTime)
    VZR40_PROP_RW(int, CamSwitchTime)
    VZR40_PROP_RW(QString, ProjectName)
    VZR40_PROP_RW(QString, DeviceName)
    VZR40_PROP_RW(int, UnLockTime)
    VZR40_PROP_RW(int, WaitTime)
    VZR40_PROP_RW(int, TalkTime)
    VZR40_PROP_RW(int, MonSpeak)
    VZR40_PROP_RW(int, MonUnLock)
    VZR40_PROP_RW(QString, SoftVersion)
    VZR40_PROP_RW(QString, Model)
    VZR40_PROP_RW(QString, Serial)
    VZR40_PROP_RW(QString, HDVersion)
    VZR40_PROP_RO(QString, DeviceFile)
    VZR40_PROP_RO(TNameList, NameList)
    VZR40_PROP_RW(int, UnLockRelay)
    VZR40_PROP_RW(int, CardCount)
    VZR40_PROP_RW(bool, HaveAccess)
    VZR40_PROP_RW(QString, MCard_Del)
    VZR40_PROP_RW(QString, MCard_Add)
    VZR40_PROP_RW(double, StandbyVoltage)  // not above 0: not reported
    VZR40_PROP_RW(double, WorkVoltage)
    VZR40_PROP_RW(int, RingNum)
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
    VZR40_PROP_RW(int, Language)
    VZR40_PROP_RW(int, RoomTableMode)
    VZR40_PROP_RW(int, SuccCallCount)
    VZR40_PROP_RW(QByteArray, Unlockcode2)
    VZR40_PROP_RW(int, TotalCallCount)
    VZR40_PROP_RW(QByteArray, Unlockcode1)
    VZR40_PROP_RW(QByteArray, MRAddr)
    VZR40_PROP_RW(int, UnLockCount)
    VZR40_PROP_RW(QByteArray, InputMode)
    VZR40_PROP_RO(TCallTableList, CallTableList)
};
