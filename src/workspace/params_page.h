#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

class TDevice_VZR40;
class TDeviceCmd_30_S;
class TDeviceCmd_31_R;
class TDeviceCmd_39_R;
class TDeviceCmd_40_S;
struct TWorkspaceContext;
class TParamView;
class TTagView;
class TAdvParamView;

// The Parameter page's controls. List values are item indexes, the ring
// count is index + 1. The defaults are "Restore To Default", the same as a
// new record.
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

// The two installer tags of the Information page.
struct TTagValues {
    QString ProjectName;
    QString DeviceName;
    bool operator==(const TTagValues &) const = default;
};

// The Advance page's controls. The tone is index + 1; the unlock codes and
// the input mode as text; the room table mode -1 when the typed text is no
// item. The last five are shown only and never written.
struct TAdvParamValues {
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
    int RoomTableMode = 0;
    QString UnlockCode1;
    QString UnlockCode2;
    QString InputMode;

    QString Address;
    QString LanguageName;
    int TotalCallCount = 0;
    int SuccCallCount = 0;
    int UnLockCount = 0;
    bool operator==(const TAdvParamValues &) const = default;
};

// "Restore To Default" of the Advance page: the lists and the tone volume;
// the unlock codes, the input mode and the room table mode keep theirs.
void RestoreAdvDefaults(TAdvParamValues &Values);

// The one mapping of each group between the record, the values the pages
// show, the door station's reply and the command that writes the group.
TParamValues ParamValuesOf(const TDevice_VZR40 &Device);
void StoreParamValues(TDevice_VZR40 &Device, const TParamValues &Values);
void StoreParamReply(TDevice_VZR40 &Device, const TDeviceCmd_31_R &Reply);
void PackParams(TDeviceCmd_30_S &Cmd, const TDevice_VZR40 &Device);

TTagValues TagValuesOf(const TDevice_VZR40 &Device);
void StoreTagValues(TDevice_VZR40 &Device, const TTagValues &Values);

TAdvParamValues AdvParamValuesOf(const TDevice_VZR40 &Device);
// The values a user edits; those shown only stay as the record has them.
void StoreAdvParamValues(TDevice_VZR40 &Device, const TAdvParamValues &Values);
void StoreAdvParamReply(TDevice_VZR40 &Device, const TDeviceCmd_39_R &Reply);
void PackAdvParams(TDeviceCmd_40_S &Cmd, const TDevice_VZR40 &Device);

// Ranges of the Parameter page's spin edits and the tone volume.
struct TSpinRange {
    int Min = 0;
    int Max = 0;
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

// How a window shows a field of a parameter group, by names and language
// keys only: a spin edit over Range; a list of the named texts Items whose
// value is the item's index + Offset (typed: the user may also type, a text
// that is no item giving -1); a password field or a plain text field of
// MaxLength characters; or a value shown only. The caption and the description are named texts too,
// and name the labels beside the control.
enum class TFieldKind { Spin, List, TypedList, Secret, Text, Shown };

struct TFieldLook {
    const char *Control;
    const char *Caption;
    const char *Description;
    TFieldKind Kind;
    TSpinRange Range {};
    std::vector<const char *> Items {};
    int Offset = 0;
    int MaxLength = 0;
};

// A field of a page's values as a window binds it: an int or a text member
// (the other one null) and how it is shown. Part is the Advance page's
// "Part 1" or "Part 2"; the Parameter page has one part.
template <class TValues>
struct TPageField {
    TFieldLook Look;
    int TValues::*Int;
    QString TValues::*Text;
    int Part;
};

// The fields of the two pages in the order the windows show them, taken
// from the one table that also maps each to the record, the reply and the
// command.
const std::vector<TPageField<TParamValues>> &ParamPageFields();
const std::vector<TPageField<TAdvParamValues>> &AdvParamPageFields();

// Why the record's unlock codes or input mode cannot be sent, naming the
// first field whose byte length differs from the layout; empty when all fit.
QString AdvParamLayoutError(const TDevice_VZR40 &Device);

// Name of device language 1 to 13; any other value gives the first.
QString LanguageName(int Language);

// The Parameter page and the tags of the Information page.
class TParamPage {
public:
    explicit TParamPage(TWorkspaceContext &Context);
    // The windows that show the page and the tags; until attached, none.
    void SetView(TParamView &View) { FView = &View; }
    void SetTagView(TTagView &View) { FTagView = &View; }

    // Record to the page and the tag edits, and back.
    void ShowParams();
    void CollectParams();
    void ShowTags();
    void CollectTags();

    void Btn_ResetParamsClick();
    // Collects even without a linked device; sends nothing then.
    void Btn_ParameterDownloadClick();
    void Btn_DownloadTagsClick();
    void Btn_ClearTagsClick();

    void WriteParams();
    // Both tags, refused before the first is sent when the code page cannot
    // hold one of them.
    void WriteTags();
    void WriteProjectName();
    void WriteDeviceName();

private:
    TParamView &View();
    TTagView &TagView();

    TWorkspaceContext &FContext;
    TParamView *FView = nullptr;
    TTagView *FTagView = nullptr;
};

// The Advance page.
class TAdvParamPage {
public:
    explicit TAdvParamPage(TWorkspaceContext &Context);
    void SetView(TAdvParamView &View) { FView = &View; }

    void ShowAdvParams();
    void CollectAdvParams();

    void Btn_ResetAdvParamsClick();
    // Unlock codes or an input mode left empty (a new document, a device
    // file, which does not carry them) cannot be sent: the user is asked
    // whether to read them from the door station first (ReadMissingAdvCodes).
    // No sends nothing.
    void Btn_AdvParameterDownloadClick();
    // Refuses unlock codes or an input mode that do not fit the layout
    // before anything is sent.
    void WriteAdvParams();
    // The door station's own (0x39) into those of the unlock codes and the
    // input mode that are empty; every other value of the document stays.
    void ReadMissingAdvCodes();

private:
    TAdvParamView &View();

    TWorkspaceContext &FContext;
    TAdvParamView *FView = nullptr;
};
