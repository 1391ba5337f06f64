#pragma once

#include <QString>

class TDevice_VZR40;

// The Parameter page's controls after "Restore To Default"; the same as a
// new record. List values are item indexes, the ring count is index + 1.
struct TParamValues {
    int MonTime = 30;
    int CamSwitchTime = 40;
    int WaitTime = 30;
    int TalkTime = 90;
    int UnLockTime = 5;
    int MonSpeak = 1;      // "Enabled"
    int MonUnLock = 1;     // "Enable"
    int UnLockRelay = 0;   // "Normally Open"
    int RingNum = 1;       // "Ring Once"
    bool operator==(const TParamValues &) const = default;
};

// The Advance page's lists and tone volume after "Restore To Default". The
// unlock codes, the input mode and the room table mode keep their values.
struct TAdvParamDefaults {
    int CardMemory = 0;
    int DoorplateMode = 0;
    int DSIMTalking = 0;
    int DSNTTalking = 0;
    int DateMode = 0;
    int TimeMode = 0;
    int NameListDisplayMode = 0;
    int WorkingMode = 0;
    int DisplayMode = 0;
    int ToneSelect = 3;    // "Tone 3"
    int ToneVoluem = 8;
    bool operator==(const TAdvParamDefaults &) const = default;
};

// Ranges of the Parameter page's spin edits and the tone volume.
struct TSpinRange {
    int Min;
    int Max;
};
inline constexpr TSpinRange MonTimeRange {6, 600};
inline constexpr TSpinRange CamSwitchTimeRange {6, 600};
inline constexpr TSpinRange WaitTimeRange {10, 600};
inline constexpr TSpinRange TalkTimeRange {10, 600};
inline constexpr TSpinRange UnLockTimeRange {1, 99};
inline constexpr TSpinRange ToneVolumeRange {1, 15};

// Tags hold at most this many characters in their edits.
inline constexpr int TagMaxLength = 20;

// The advanced parameters' layout on the door station: the codes and the
// input mode are sent as they stand, so any other length would shift every
// later field.
inline constexpr int UnlockCodeBytes = 4;
inline constexpr int InputModeBytes = 8;

// Why the record's unlock codes or input mode cannot be sent, naming the
// first field whose byte length differs from the layout; empty when all fit.
QString AdvParamLayoutError(const TDevice_VZR40 &Device);

// Name of device language 1 to 13; any other value gives the first.
QString LanguageName(int Language);
