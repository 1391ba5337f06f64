#pragma once

#include <QString>

// The values the Parameter, Advance and Information pages show and give
// back, as plain structs: list values are item indexes plus the list's
// offset, the record's byte texts are text. A value made with no arguments
// holds every field's default, taken from its row (param_fields.h), which
// is also the new record's and the "Restore To Default" value.

struct TParamValues {
    TParamValues();
    int MonTime = 0;
    int CamSwitchTime = 0;
    int WaitTime = 0;
    int TalkTime = 0;
    int UnLockTime = 0;
    int MonSpeak = 0;
    int MonUnLock = 0;
    int UnLockRelay = 0;
    int RingNum = 0;
    bool operator==(const TParamValues &) const = default;
};

// The two installer tags of the Information page.
struct TTagValues {
    QString ProjectName;
    QString DeviceName;
    bool operator==(const TTagValues &) const = default;
};

// The room table mode is -1 when the typed text is no item. The last six
// are shown only and never written; the language is shown by its name.
struct TAdvParamValues {
    TAdvParamValues();
    int CardMemory = 0;
    int DoorplateMode = 0;
    int DSIMTalking = 0;
    int DSNTTalking = 0;
    int DateMode = 0;
    int TimeMode = 0;
    int NameListDisplayMode = 0;
    int WorkingMode = 0;
    int DisplayMode = 0;
    int ToneSelect = 0;
    int ToneVoluem = 0;
    int RoomTableMode = 0;
    QString UnlockCode1;
    QString UnlockCode2;
    QString InputMode;

    QString Address;
    int Language = 0;
    int TotalCallCount = 0;
    int SuccCallCount = 0;
    int UnLockCount = 0;
    bool operator==(const TAdvParamValues &) const = default;
};
