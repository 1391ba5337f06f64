#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// One user card: eight-digit number, user code "00" to "32".
struct TSimCard {
    QString CardNo;
    QString UserCode;
    bool operator==(const TSimCard &) const = default;
};

// Raw voltage codes (0 to 1023) an indoor monitor reports to a diagnose.
struct TSimMonitorCodes {
    int Standby = 0;
    int Work = 0;
    bool operator==(const TSimMonitorCodes &) const = default;
};

// Everything the door station holds. Saved and loaded as JSON; byte fields
// travel as Latin-1 strings so that every byte value survives.
struct TSimState {
    // identity
    QString Model = QStringLiteral("VZR40");
    QString HDVersion = QStringLiteral("VZR40-HW-1.2");
    QString SoftVersion = QStringLiteral("V2.05");
    QString Serial = QStringLiteral("0123456789");

    // basic parameters (0x30 / 0x31)
    int MonTime = 30;
    int CamSwitchTime = 40;
    int WaitTime = 30;
    int TalkTime = 90;
    int UnlockTime = 5;
    int MonSpeak = 1;
    int MonUnLock = 1;
    int UnlockRelay = 0;
    int RingNum = 1;
    // Reported through 10-bit voltage codes; these two come back unchanged
    // (codes 512 and 384).
    double StandbyVoltage = 18.65;
    double WorkVoltage = 15.9875;

    // advanced parameters and counters (0x39 / 0x40)
    int CardMemory = 0;
    int DoorplateMode = 0;
    int DSIMTalking = 0;
    int DSNTTalking = 0;
    int ToneSelect = 3;
    int ToneVoluem = 8;
    int DateMode = 0;
    int TimeMode = 0;
    int NameListDisplayMode = 0;
    int WorkingMode = 0;
    int DisplayMode = 0;
    int Language = 1;
    int RoomTableMode = 0;
    QByteArray Unlockcode1 = "1234";
    QByteArray Unlockcode2 = "5678";
    QByteArray InputMode = "22232222";
    QByteArray MRAddr = "00";
    int TotalCallCount = 0;
    int SuccCallCount = 0;
    int UnLockCount = 0;
    // The clock as last set by 0x40 (no seconds); invalid until then.
    QDateTime Clock;
    int ClockWeekDay = 0;

    // installer tags and map (0x33 / 0x36)
    QByteArray ProjectName;
    QByteArray DeviceName;
    QByteArray MapType = "##########";
    QByteArray MapStr = QByteArray(34, char(0xFF));

    // Name shown for address n at index n-1, as the host sent it; empty = none.
    QByteArray Names[32];
    // Call table in position order: (user code, room address "01".."32").
    QList<QPair<QByteArray, QByteArray>> RoomTable;

    // access control
    bool HaveAccess = true;
    QList<TSimCard> Cards;
    QString MCardAdd = QStringLiteral("16777215");
    QString MCardDel = QStringLiteral("16777215");
    bool ReaderArmed = false;
    QString PresentedCard = QStringLiteral("16777215");

    // indoor monitors that answer, and the voltage codes of those that differ
    // from the built-in ones (DefaultMonitorCodes)
    QList<int> Online;
    QMap<int, TSimMonitorCodes> MonitorCodes;

    bool Tracing = false;

    bool operator==(const TSimState &) const = default;
};

constexpr int SimMaxCards = 1000;
constexpr int SimMaxRoomTable = 1000;
constexpr const char *SimNoCard = "16777215";

TSimMonitorCodes DefaultMonitorCodes(int Address);
TSimMonitorCodes MonitorCodesFor(const TSimState &State, int Address);

// JSON of the whole state. Loading checks every field it finds (missing ones
// keep their defaults) and names the first bad one in Error.
QByteArray SimStateToJson(const TSimState &State);
bool SimStateFromJson(const QByteArray &Json, TSimState &State, QString *Error);
bool SaveSimState(const TSimState &State, const QString &File, QString *Error);
bool LoadSimState(const QString &File, TSimState &State, QString *Error);

// N generated cards, numbers and user codes spread out, all valid.
QList<TSimCard> GeneratedCards(int Count);
