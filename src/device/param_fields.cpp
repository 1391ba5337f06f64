/*
 * Holds one table of rows for each parameter group and drives every copy of those parameters from
 * it. The copies run between the device record, the page value structs, the door station's reply
 * and the command that writes the group. Each row carries member pointers for a single value,
 * either an int wire or a text wire. ForEachInt and ForEachText pick rows by which wire has its
 * Value pointer set. Every store, pack, default and restore function is therefore one loop over a
 * row table. Both tables are built on the first call to ParamRows or AdvRows and are then only
 * read.
 */
#include "device/param_fields.h"

#include <iterator>

#include "common/ansi_text.h"
#include "device/device_data.h"
#include "l10n/language_str.h"
#include "protocol/commands_param.h"

namespace {

using D = TDevice_VZR40;
using P = TParamValues;
using A = TAdvParamValues;
using R31 = TDeviceCmd_31_R;
using R39 = TDeviceCmd_39_R;
using C30 = TDeviceCmd_30_S;
using C40 = TDeviceCmd_40_S;

// Each builder fills the TFieldLook members its kind uses, in declaration order, and leaves the
// rest at their defaults.
TFieldLook Spin(const char *Control, const char *Caption, const char *Description, TSpinRange Range)
{
    return {Control, Caption, Description, TFieldKind::Spin, Range};
}

TFieldLook List(const char *Control, const char *Caption, const char *Description,
                std::vector<const char *> Items, int Offset = 0)
{
    // Offset is added to the item index to give the stored value. With Offset 1 for RingNum, the
    // first item "Label_RingOnce" stores 1, which is that row's default.
    return {Control, Caption, Description, TFieldKind::List, {}, std::move(Items), Offset};
}

TFieldLook TypedList(const char *Control, const char *Caption, const char *Description,
                     std::vector<const char *> Items)
{
    // There is no offset here, so a value is the item's index. The header gives -1 for typed text
    // that matches no item.
    return {Control, Caption, Description, TFieldKind::TypedList, {}, std::move(Items)};
}

TFieldLook Secret(const char *Control, const char *Caption, const char *Description, int MaxLength)
{
    // MaxLength is the eighth member; Range, Items and Offset stay empty.
    return {Control, Caption, Description, TFieldKind::Secret, {}, {}, 0, MaxLength};
}

TFieldLook Text(const char *Control, const char *Caption, const char *Description, int MaxLength)
{
    return {Control, Caption, Description, TFieldKind::Text, {}, {}, 0, MaxLength};
}

TFieldLook Shown(const char *Control, const char *Caption, const char *Description,
                 QString (*ShownAs)(int) = nullptr)
{
    // ShownAs is the ninth member; with nullptr the number is shown as it stands.
    return {Control, Caption, Description, TFieldKind::Shown, {}, {}, 0, 0, ShownAs};
}

// The int fields and the byte-text fields of a table's rows.
template <class TRow, class TDo>
void ForEachInt(const std::vector<TRow> &Rows, TDo Do)
{
    // Each row is built through either the int or the text constructor, so only one wire has a
    // Value pointer. Every row therefore goes through exactly one of ForEachInt and ForEachText.
    for (const TRow &row : Rows)
        if (row.Int.Value)
            Do(row, row.Int);
}

template <class TRow, class TDo>
void ForEachText(const std::vector<TRow> &Rows, TDo Do)
{
    for (const TRow &row : Rows)
        if (row.Text.Value)
            Do(row, row.Text);
}

// Every field of the rows, the numbers first, with one Do for both kinds.
template <class TRow, class TDo>
void ForEachField(const std::vector<TRow> &Rows, TDo Do)
{
    // Do is called with both TInt and TText wires, so a generic lambda passed here must compile
    // for both kinds.
    ForEachInt(Rows, Do);
    ForEachText(Rows, Do);
}

template <class TRow>
void SetDefaults(TDevice_VZR40 &Device, const std::vector<TRow> &Rows)
{
    // For text rows the default is the raw byte text (for example "00" for the address), stored as
    // it stands.
    ForEachField(Rows, [&](const TRow &, const auto &f) { (Device.*f.Set)(f.Default); });
}

template <class TRow>
void DefaultValues(typename TRow::TValues &Values, const std::vector<TRow> &Rows)
{
    ForEachInt(Rows, [&](const TRow &, const auto &f) { Values.*f.Value = f.Default; });
    // Text defaults are kept as bytes in the rows and converted to QString for the page values,
    // the same way the record's texts are.
    ForEachText(Rows, [&](const TRow &, const auto &f) { Values.*f.Value = AnsiToText(f.Default); });
}

QString LengthError(const char *CaptionKey, const QByteArray &Value, int Wanted)
{
    // A matching length gives an empty string, which callers read as no error.
    if (Value.size() == Wanted)
        return QString();
    const QString key = QString::fromLatin1(CaptionKey);
    // When the caption key names no known text, the message falls back to the key itself. For
    // example, a 3-byte unlock code reports the caption, 4 and 3.
    const TNamedText *caption = FindNamedText(key);
    return Txt::APP_FieldLengthError.arg(caption ? *caption->Text : key, QString::number(Wanted),
                                         QString::number(Value.size()));
}

} // namespace

const std::vector<TParamRow> &ParamRows()
{
    // As a function-local static, the table is built once on the first call. TParamValues'
    // constructor reads it, so the table cannot be a namespace-scope object with an unordered
    // initialisation. Each entry is a look, an int wire {Value, Get, Set, FromReply, ToCmd,
    // Default} and a file attribute {name, place}.
    static const std::vector<TParamRow> rows {
        {Spin("Edit_MonTime", "Label_PMonitorTiming", "Label_FMonitorTiming", {6, 600}),
         {&P::MonTime, &D::MonTime, &D::SetMonTime, &R31::MonTime, &C30::SetMonTime, 30}, {"MonTime", 4}},
        {Spin("Edit_CameraSwitchTime", "Label_PCameraSwitchTiming", "Label_FCameraSwitchTiming", {6, 600}),
         {&P::CamSwitchTime, &D::CamSwitchTime, &D::SetCamSwitchTime, &R31::CameraSwitchTime,
          &C30::SetCameraSwitchTime, 40},
         {"CamSwitchTime", 5}},
        {Spin("Edit_WaitTime", "Label_PWaitTiming", "Label_FWaitTiming", {10, 600}),
         {&P::WaitTime, &D::WaitTime, &D::SetWaitTime, &R31::WaitTime, &C30::SetWaitTime, 30}, {"WaitTime", 7}},
        {Spin("Edit_TalkTime", "Label_PTalkTiming", "Label_FTalkTiming", {10, 600}),
         {&P::TalkTime, &D::TalkTime, &D::SetTalkTime, &R31::TalkTime, &C30::SetTalkTime, 90}, {"TalkTime", 8}},
        {Spin("Edit_UnlockTime", "Label_PUnLockTiming", "Label_FUnLockTiming", {1, 99}),
         {&P::UnLockTime, &D::UnLockTime, &D::SetUnLockTime, &R31::UnlockTime, &C30::SetUnlockTime, 5},
         {"UnLockTime", 6}},
        {List("CB_MonSpeak", "Label_PMonSpeak", "Label_FMonSpeak", {"Label_Disabled", "Label_Enabled"}),
         {&P::MonSpeak, &D::MonSpeak, &D::SetMonSpeak, &R31::MonSpeak, &C30::SetMonSpeak, 1}, {"MonSpeak", 9}},
        {List("CB_MonUnlock", "Label_PMonUnlock", "Label_FMonUnlock",
              {"Label_Disable", "Label_Enable", "Label_EnableAndClose", "Label_EnableAndCloseIn5s"}),
         {&P::MonUnLock, &D::MonUnLock, &D::SetMonUnLock, &R31::MonUnLock, &C30::SetMonUnLock, 1},
         {"MonUnLock", 10}},
        {List("CB_UnlockRelay", "Label_PUnLockRelay", "Label_FUnLockRelay",
              {"Label_NormallyOpen", "Label_NormallyClose"}),
         {&P::UnLockRelay, &D::UnLockRelay, &D::SetUnLockRelay, &R31::UnlockRelay, &C30::SetUnlockRelay, 0},
         {"UnLockRelay", 11}},
        {List("CB_RingNum", "Label_PRingNumbers", "Label_FRingNumbers",
              {"Label_RingOnce", "Label_RingTwice", "Label_RingThrice", "Label_CycleRing"}, 1),
         {&P::RingNum, &D::RingNum, &D::SetRingNum, &R31::RingNum, &C30::SetRingNum, 1}, {"RingNum", 14}},
    };
    // Every Parameter row is numeric and has a command setter. The functions below over ParamRows
    // use ForEachInt only and call ToCmd without a check.
    return rows;
}

// Part 1 holds the door station's options, Part 2 its address, language,
// codes and counters.
const std::vector<TAdvRow> &AdvRows()
{
    // The Part 2 rows have an empty file attribute, so no device file carries them. Their
    // shown-only rows have a null ToCmd and are never packed.
    static const std::vector<TAdvRow> rows {
        {List("CB_CardMemory", "Label_PCardMemory", "Label_FCardMemory", {"Label_CardMemory_0", "Label_CardMemory_1"}),
         {&A::CardMemory, &D::CardMemory, &D::SetCardMemory, &R39::CardMemory, &C40::SetCardMemory, 0},
         {"FCardMemory", 26}},
        {List("CB_DoorplateMode", "Label_PDoorplateMode", "Label_FDoorplateMode",
              {"Label_DoorplateMode_0", "Label_DoorplateMode_1"}),
         {&A::DoorplateMode, &D::DoorplateMode, &D::SetDoorplateMode, &R39::DoorplateMode, &C40::SetDoorplateMode, 0},
         {"FDoorplateMode", 18}},
        {List("CB_DSIMTalking", "Label_PDSIMTalking", "Label_FDSIMTalking",
              {"Label_DSIMTalking_0", "Label_DSIMTalking_1"}),
         {&A::DSIMTalking, &D::DSIMTalking, &D::SetDSIMTalking, &R39::DSIMTalking, &C40::SetDSIMTalking, 0},
         {"FDSIMTalking", 22}},
        {List("CB_DSNTTalking", "Label_PDSNTTalking", "Label_FDSNTTalking",
              {"Label_DSNTTalking_0", "Label_DSNTTalking_1"}),
         {&A::DSNTTalking, &D::DSNTTalking, &D::SetDSNTTalking, &R39::DSNTTalking, &C40::SetDSNTTalking, 0},
         {"FDSNTTalking", 16}},
        {List("CB_ToneSelect", "Label_PToneSelect", "Label_FToneSelect",
              {"Label_ToneSelect_1", "Label_ToneSelect_2", "Label_ToneSelect_3", "Label_ToneSelect_4",
               "Label_ToneSelect_5", "Label_ToneSelect_6", "Label_ToneSelect_7", "Label_ToneSelect_8",
               "Label_ToneSelect_9", "Label_ToneSelect_10", "Label_ToneSelect_11", "Label_ToneSelect_12"},
              1),
         {&A::ToneSelect, &D::ToneSelect, &D::SetToneSelect, &R39::ToneSelect, &C40::SetToneSelect, 3},
         {"FToneSelect", 24}},
        {Spin("Edit_ToneVolume", "Label_PToneVolume", "Label_FToneVolume", {1, 15}),
         {&A::ToneVoluem, &D::ToneVoluem, &D::SetToneVoluem, &R39::ToneVoluem, &C40::SetToneVoluem, 8},
         {"FToneVoluem", 21}},
        {List("CB_DateMode", "Label_PDateMode", "Label_FDateMode", {"Label_DateMode_0", "Label_DateMode_1"}),
         {&A::DateMode, &D::DateMode, &D::SetDateMode, &R39::DateMode, &C40::SetDateMode, 0}, {"FDateMode", 20}},
        {List("CB_TimeMode", "Label_PTimeMode", "Label_FTimeMode", {"Label_TimeMode_0", "Label_TimeMode_1"}),
         {&A::TimeMode, &D::TimeMode, &D::SetTimeMode, &R39::TimeMode, &C40::SetTimeMode, 0}, {"FTimeMode", 25}},
        {List("CB_NameListDisplayMode", "Label_PNameListDisplayMode", "Label_FNameListDisplayMode",
              {"Label_NameListDisplayMode_0", "Label_NameListDisplayMode_1"}),
         {&A::NameListDisplayMode, &D::NameListDisplayMode, &D::SetNameListDisplayMode, &R39::NameListDisplayMode,
          &C40::SetNameListDisplayMode, 0},
         {"FNameListDisplayMode", 17}},
        {List("CB_WorkingMode", "Label_PWorkingMode", "Label_FWorkingMode",
              {"Label_WorkingMode_0", "Label_WorkingMode_1"}),
         {&A::WorkingMode, &D::WorkingMode, &D::SetWorkingMode, &R39::WorkingMode, &C40::SetWorkingMode, 0},
         {"FWorkingMode", 23}},
        {List("CB_DisplayMode", "Label_PDisplayMode", "Label_FDisplayMode",
              {"Label_DisplayMode_0", "Label_DisplayMode_1"}),
         {&A::DisplayMode, &D::DisplayMode, &D::SetDisplayMode, &R39::DisplayMode, &C40::SetDisplayMode, 0},
         {"FDisplayMode", 19}},

        {Shown("Edit_Address", "Label_PAddress", "Label_FAddress"),
         {&A::Address, &D::MRAddr, &D::SetMRAddr, &R39::MRAddr, nullptr, "00"}, {}, OnPart2},
        {Shown("Edit_Language", "Label_PLanguage", "Label_FLanguage", &LanguageName),
         {&A::Language, &D::Language, &D::SetLanguage, &R39::Language, nullptr, 0}, {}, OnPart2},
        {Secret("Edit_UnlockCode1", "Label_PUnlockCode1", "Label_FUnlockCode1", UnlockCodeBytes),
         {&A::UnlockCode1, &D::Unlockcode1, &D::SetUnlockcode1, &R39::Unlockcode1, &C40::SetUnlockCode1, {}}, {},
         OnPart2 | KeptOnRestore | ReadWhenEmpty},
        {Secret("Edit_UnlockCode2", "Label_PUnlockCode2", "Label_FUnlockCode2", UnlockCodeBytes),
         {&A::UnlockCode2, &D::Unlockcode2, &D::SetUnlockcode2, &R39::Unlockcode2, &C40::SetUnlockCode2, {}}, {},
         OnPart2 | KeptOnRestore | ReadWhenEmpty},
        {Text("Edit_InputMode", "Label_PInputMode", "Label_FInputMode", InputModeBytes),
         {&A::InputMode, &D::InputMode, &D::SetInputMode, &R39::InputMode, &C40::SetInputMode, "22232222"}, {},
         OnPart2 | KeptOnRestore | ReadWhenEmpty},
        {TypedList("Edit_RoomTableMode", "Label_PRoomTableMode", "Label_FRoomTableMode",
                   {"Label_RoomTableMode1", "Label_RoomTableMode2"}),
         {&A::RoomTableMode, &D::RoomTableMode, &D::SetRoomTableMode, &R39::RoomTableMode, &C40::SetRoomTableMode, 0},
         {}, OnPart2 | KeptOnRestore},
        {Shown("Edit_CallCount", "Label_PCallCount", "Label_FCallCount"),
         {&A::TotalCallCount, &D::TotalCallCount, &D::SetTotalCallCount, &R39::TotalCallCount, nullptr, 0}, {},
         OnPart2},
        {Shown("Edit_SuccCallCount", "Label_PSuccCallCount", "Label_FSuccCallCount"),
         {&A::SuccCallCount, &D::SuccCallCount, &D::SetSuccCallCount, &R39::SuccCallCount, nullptr, 0}, {},
         OnPart2},
        {Shown("Edit_UnlockCount", "Label_PUnlockCount", "Label_FUnlockCount"),
         {&A::UnLockCount, &D::UnLockCount, &D::SetUnLockCount, &R39::UnLockCount, nullptr, 0}, {}, OnPart2},
    };
    return rows;
}

TParamValues::TParamValues()
{
    // A default-constructed value therefore equals the rows' defaults field by field, and
    // RestoreAdvDefaults relies on this.
    DefaultValues(*this, ParamRows());
}

TAdvParamValues::TAdvParamValues()
{
    DefaultValues(*this, AdvRows());
}

// Only the two row tables are touched; the project and device tags keep whatever the record has.
void SetFieldDefaults(TDevice_VZR40 &Device)
{
    SetDefaults(Device, ParamRows());
    SetDefaults(Device, AdvRows());
}

TParamValues ParamValuesOf(const TDevice_VZR40 &Device)
{
    TParamValues v;
    // Starting from the defaults and then overwriting every row gives each member the record's
    // value.
    ForEachInt(ParamRows(), [&](const TParamRow &, const auto &f) { v.*f.Value = (Device.*f.Get)(); });
    return v;
}

void StoreParamValues(TDevice_VZR40 &Device, const TParamValues &Values)
{
    ForEachInt(ParamRows(), [&](const TParamRow &, const auto &f) { (Device.*f.Set)(Values.*f.Value); });
}

void StoreParamReply(TDevice_VZR40 &Device, const TDeviceCmd_31_R &Reply)
{
    ForEachInt(ParamRows(), [&](const TParamRow &, const auto &f) { (Device.*f.Set)((Reply.*f.FromReply)()); });
}

void PackParams(TDeviceCmd_30_S &Cmd, const TDevice_VZR40 &Device)
{
    // The parameter version is set before the fields, and every field is taken from the record.
    Cmd.SetParamVer(ParamVersion);
    ForEachInt(ParamRows(), [&](const TParamRow &, const auto &f) { (Cmd.*f.ToCmd)((Device.*f.Get)()); });
}

TTagValues TagValuesOf(const TDevice_VZR40 &Device)
{
    return {Device.ProjectName(), Device.DeviceName()};
}

void StoreTagValues(TDevice_VZR40 &Device, const TTagValues &Values)
{
    Device.SetProjectName(Values.ProjectName);
    Device.SetDeviceName(Values.DeviceName);
}

TAdvParamValues AdvParamValuesOf(const TDevice_VZR40 &Device)
{
    TAdvParamValues v;
    ForEachInt(AdvRows(), [&](const TAdvRow &, const auto &f) { v.*f.Value = (Device.*f.Get)(); });
    // Byte texts are turned into QString with AnsiToText here and turned back with TextToAnsi when
    // stored.
    ForEachText(AdvRows(), [&](const TAdvRow &, const auto &f) { v.*f.Value = AnsiToText((Device.*f.Get)()); });
    return v;
}

void StoreAdvParamValues(TDevice_VZR40 &Device, const TAdvParamValues &Values)
{
    ForEachInt(AdvRows(), [&](const TAdvRow &Row, const auto &f) {
        // Shown-only rows (address, language, counters) are skipped, so page values can never
        // change what the record has for them.
        if (!Row.ShownOnly())
            (Device.*f.Set)(Values.*f.Value);
    });
    ForEachText(AdvRows(), [&](const TAdvRow &Row, const auto &f) {
        if (!Row.ShownOnly())
            (Device.*f.Set)(TextToAnsi(Values.*f.Value));
    });
}

void StoreAdvParamReply(TDevice_VZR40 &Device, const TDeviceCmd_39_R &Reply)
{
    // Unlike StoreAdvParamValues, this also stores the shown-only fields, since the reply is where
    // their values come from.
    ForEachField(AdvRows(), [&](const TAdvRow &, const auto &f) { (Device.*f.Set)((Reply.*f.FromReply)()); });
}

void PackAdvParams(TDeviceCmd_40_S &Cmd, const TDevice_VZR40 &Device)
{
    Cmd.SetParamVer(ParamVersion);
    ForEachField(AdvRows(), [&](const TAdvRow &, const auto &f) {
        // A null setter marks a shown-only row. Such a row is read from the door station but never
        // sent.
        if (f.ToCmd)
            (Cmd.*f.ToCmd)((Device.*f.Get)());
    });
}

void RestoreAdvDefaults(TAdvParamValues &Values)
{
    // This local holds each row's default through the constructor.
    const TAdvParamValues defaults;
    auto restore = [&](const TAdvRow &Row, const auto &f) {
        // For example, CardMemory goes back to 0, while UnlockCode1 (KeptOnRestore) and the
        // counters (shown only) keep their current values.
        if (!Row.ShownOnly() && !Row.Has(KeptOnRestore))
            Values.*f.Value = defaults.*f.Value;
    };
    ForEachField(AdvRows(), restore);
}

namespace {

// A text the door station is asked for because the record has none.
template <class TField>
bool ValueMissing(const TDevice_VZR40 &Device, const TAdvRow &Row, const TField &f)
{
    // The check is only called from ForEachText, so it only ever tests byte-text rows flagged
    // ReadWhenEmpty: the two unlock codes and the input mode.
    return Row.Has(ReadWhenEmpty) && (Device.*f.Get)().isEmpty();
}

} // namespace

bool AdvValuesMissing(const TDevice_VZR40 &Device)
{
    bool missing = false;
    // Once missing is true, the || skips further getter calls, but the loop still visits every
    // remaining row.
    ForEachText(AdvRows(), [&](const TAdvRow &Row, const auto &f) { missing = missing || ValueMissing(Device, Row, f); });
    return missing;
}

void StoreMissingAdvValues(TDevice_VZR40 &Device, const TDeviceCmd_39_R &Reply)
{
    ForEachText(AdvRows(), [&](const TAdvRow &Row, const auto &f) {
        // Only empty values are replaced. A code the user already typed stays as it is and is what
        // gets sent.
        if (ValueMissing(Device, Row, f))
            (Device.*f.Set)((Reply.*f.FromReply)());
    });
}

void StoreAdvValuesNotInFile(TDevice_VZR40 &Device, const TDeviceCmd_39_R &Reply)
{
    ForEachField(AdvRows(), [&](const TAdvRow &Row, const auto &f) {
        // The rows that match are the not-shown ones with no file name. These are the two unlock
        // codes, the input mode and the room table mode.
        if (!Row.ShownOnly() && !Row.File.Name)
            (Device.*f.Set)((Reply.*f.FromReply)());
    });
}

QString AdvParamLayoutError(const TDevice_VZR40 &Device)
{
    QString error;
    ForEachText(AdvRows(), [&](const TAdvRow &Row, const auto &f) {
        // Only the first failing field is reported. Only text rows that are written and have a
        // MaxLength are checked, so the address (shown only, MaxLength 0) never fails. An input
        // mode of 7 bytes fails against 8.
        if (error.isEmpty() && f.ToCmd && Row.Look.MaxLength > 0)
            error = LengthError(Row.Look.Caption, (Device.*f.Get)(), Row.Look.MaxLength);
    });
    return error;
}

QString LanguageName(int Language)
{
    // There are thirteen names, and device language n maps to names[n - 1].
    const QString *const names[] = {
        &Txt::Label_Language1, &Txt::Label_Language2, &Txt::Label_Language3, &Txt::Label_Language4,
        &Txt::Label_Language5, &Txt::Label_Language6, &Txt::Label_Language7, &Txt::Label_Language8,
        &Txt::Label_Language9, &Txt::Label_Language10, &Txt::Label_Language11, &Txt::Label_Language12,
        &Txt::Label_Language13,
    };
    // Values out of range fall back to the first name. This includes the default 0, so
    // LanguageName(0) and LanguageName(14) both give Label_Language1, while LanguageName(3) gives
    // Label_Language3.
    if (Language < 1 || Language > int(std::size(names)))
        return *names[0];
    return *names[Language - 1];
}
