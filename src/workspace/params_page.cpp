/*
 * Keeps one table per parameter group, ParamRows and AdvRows. In each row, member pointers tie how
 * a window shows a field to where it sits in the page values, the TDevice_VZR40 record, the door
 * station's reply (0x31 or 0x39) and the writing command (0x30 or 0x40). The free functions walk
 * these rows with ForEachInt and ForEachText to copy values between record, pages, replies and
 * commands, so one row feeds every direction. TParamPage and TAdvParamPage sit on top: Show fills
 * the window from the record, Collect stores the window back into it, and the download buttons
 * collect, check the link and send inside a TDeviceOperation.
 */
#include "workspace/params_page.h"

#include <iterator>

#include "common/ansi_text.h"
#include "common/prompts.h"
#include "device/device_data.h"
#include "l10n/language_str.h"
#include "protocol/commands_param.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

namespace {

using D = TDevice_VZR40;
using P = TParamValues;
using A = TAdvParamValues;
using R31 = TDeviceCmd_31_R;
using R39 = TDeviceCmd_39_R;
using C30 = TDeviceCmd_30_S;
using C40 = TDeviceCmd_40_S;

// Where a field lives in the values the pages show, in the record, in the
// door station's reply and in the command that writes it. A field without
// a command is shown only; one without a record getter is worked out apart.
template <class TValues, class TReply, class TCmd, class T, class TShown>
struct TWire {
    // A null pointer marks a route the field lacks: without Get the ForEach loops skip the field,
    // and without ToCmd it is read and shown but never packed or stored from the window.
    TShown TValues::*Value = nullptr;
    const T &(D::*Get)() const = nullptr;
    void (D::*Set)(const T &) = nullptr;
    const T &(TReply::*FromReply)() const = nullptr;
    void (TCmd::*ToCmd)(const T &) = nullptr;
};

// Ints as they are; byte texts shown and edited as text in the ANSI code page.
template <class TValues, class TReply, class TCmd>
using TIntWire = TWire<TValues, TReply, TCmd, int, int>;
template <class TValues, class TReply, class TCmd>
using TTextWire = TWire<TValues, TReply, TCmd, QByteArray, QString>;

// One row per field: all that is known of it, once.
template <class TValues, class TReply, class TCmd>
struct TFieldRow {
    TFieldLook Look;
    // A row fills only one of Int and Text; the other stays value-initialized with null pointers,
    // so the loops skip it and PageFieldsOf hands the window a null member for it.
    TIntWire<TValues, TReply, TCmd> Int {};
    TTextWire<TValues, TReply, TCmd> Text {};
    int Part = 1;
};

using TParamRow = TFieldRow<P, R31, C30>;
using TAdvRow = TFieldRow<A, R39, C40>;

// Builders that fill only the TFieldLook members their kind uses, in aggregate order: Control,
// Caption, Description, Kind, Range, Items, Offset, MaxLength.
TFieldLook Spin(const char *Control, const char *Caption, const char *Description, TSpinRange Range)
{
    return {Control, Caption, Description, TFieldKind::Spin, Range};
}

// Offset is added to the chosen item's index; RingNum passes 1, so item 0 (Label_RingOnce) gives
// 1, the value TParamValues starts with.
TFieldLook List(const char *Control, const char *Caption, const char *Description,
                std::vector<const char *> Items, int Offset = 0)
{
    return {Control, Caption, Description, TFieldKind::List, {}, std::move(Items), Offset};
}

// No Offset: the item's index is the value, and typed text that matches no item gives -1.
TFieldLook TypedList(const char *Control, const char *Caption, const char *Description,
                     std::vector<const char *> Items)
{
    return {Control, Caption, Description, TFieldKind::TypedList, {}, std::move(Items)};
}

// MaxLength is taken from the layout constants in the table (UnlockCodeBytes), so the edit cannot
// take more characters than the layout holds.
TFieldLook Secret(const char *Control, const char *Caption, const char *Description, int MaxLength)
{
    return {Control, Caption, Description, TFieldKind::Secret, {}, {}, 0, MaxLength};
}

TFieldLook Text(const char *Control, const char *Caption, const char *Description, int MaxLength)
{
    return {Control, Caption, Description, TFieldKind::Text, {}, {}, 0, MaxLength};
}

// No range, items or length: the window only displays the value.
TFieldLook Shown(const char *Control, const char *Caption, const char *Description)
{
    return {Control, Caption, Description, TFieldKind::Shown};
}

const std::vector<TParamRow> &ParamRows()
{
    // Built on first call as a function-local static and shared by every caller; its order is the
    // order the window shows the fields in.
    static const std::vector<TParamRow> rows {
        {Spin("Edit_MonTime", "Label_PMonitorTiming", "Label_FMonitorTiming", MonTimeRange),
         {&P::MonTime, &D::MonTime, &D::SetMonTime, &R31::MonTime, &C30::SetMonTime}},
        {Spin("Edit_CameraSwitchTime", "Label_PCameraSwitchTiming", "Label_FCameraSwitchTiming", CamSwitchTimeRange),
         {&P::CamSwitchTime, &D::CamSwitchTime, &D::SetCamSwitchTime, &R31::CameraSwitchTime,
          &C30::SetCameraSwitchTime}},
        {Spin("Edit_WaitTime", "Label_PWaitTiming", "Label_FWaitTiming", WaitTimeRange),
         {&P::WaitTime, &D::WaitTime, &D::SetWaitTime, &R31::WaitTime, &C30::SetWaitTime}},
        {Spin("Edit_TalkTime", "Label_PTalkTiming", "Label_FTalkTiming", TalkTimeRange),
         {&P::TalkTime, &D::TalkTime, &D::SetTalkTime, &R31::TalkTime, &C30::SetTalkTime}},
        {Spin("Edit_UnlockTime", "Label_PUnLockTiming", "Label_FUnLockTiming", UnLockTimeRange),
         {&P::UnLockTime, &D::UnLockTime, &D::SetUnLockTime, &R31::UnlockTime, &C30::SetUnlockTime}},
        {List("CB_MonSpeak", "Label_PMonSpeak", "Label_FMonSpeak", {"Label_Disabled", "Label_Enabled"}),
         {&P::MonSpeak, &D::MonSpeak, &D::SetMonSpeak, &R31::MonSpeak, &C30::SetMonSpeak}},
        {List("CB_MonUnlock", "Label_PMonUnlock", "Label_FMonUnlock",
              {"Label_Disable", "Label_Enable", "Label_EnableAndClose", "Label_EnableAndCloseIn5s"}),
         {&P::MonUnLock, &D::MonUnLock, &D::SetMonUnLock, &R31::MonUnLock, &C30::SetMonUnLock}},
        {List("CB_UnlockRelay", "Label_PUnLockRelay", "Label_FUnLockRelay",
              {"Label_NormallyOpen", "Label_NormallyClose"}),
         {&P::UnLockRelay, &D::UnLockRelay, &D::SetUnLockRelay, &R31::UnlockRelay, &C30::SetUnlockRelay}},
        {List("CB_RingNum", "Label_PRingNumbers", "Label_FRingNumbers",
              {"Label_RingOnce", "Label_RingTwice", "Label_RingThrice", "Label_CycleRing"}, 1),
         {&P::RingNum, &D::RingNum, &D::SetRingNum, &R31::RingNum, &C30::SetRingNum}},
    };
    return rows;
}

// Part 1 holds the door station's options, Part 2 its address, language,
// codes and counters.
const std::vector<TAdvRow> &AdvRows()
{
    // Part 1 rows carry ints only; ToneSelect's Offset of 1 makes item 0 tone 1, so the default
    // ToneSelect of 3 selects the third item. In Part 2, Address has a text route without ToCmd,
    // so it is read from record and reply but never packed. The Language row has only a page
    // member and no Get, so the loops skip it and AdvParamValuesOf fills it apart. The three
    // counters have no ToCmd. The unlock codes and the input mode are texts that are sent.
    static const std::vector<TAdvRow> rows {
        {List("CB_CardMemory", "Label_PCardMemory", "Label_FCardMemory", {"Label_CardMemory_0", "Label_CardMemory_1"}),
         {&A::CardMemory, &D::CardMemory, &D::SetCardMemory, &R39::CardMemory, &C40::SetCardMemory}},
        {List("CB_DoorplateMode", "Label_PDoorplateMode", "Label_FDoorplateMode",
              {"Label_DoorplateMode_0", "Label_DoorplateMode_1"}),
         {&A::DoorplateMode, &D::DoorplateMode, &D::SetDoorplateMode, &R39::DoorplateMode, &C40::SetDoorplateMode}},
        {List("CB_DSIMTalking", "Label_PDSIMTalking", "Label_FDSIMTalking",
              {"Label_DSIMTalking_0", "Label_DSIMTalking_1"}),
         {&A::DSIMTalking, &D::DSIMTalking, &D::SetDSIMTalking, &R39::DSIMTalking, &C40::SetDSIMTalking}},
        {List("CB_DSNTTalking", "Label_PDSNTTalking", "Label_FDSNTTalking",
              {"Label_DSNTTalking_0", "Label_DSNTTalking_1"}),
         {&A::DSNTTalking, &D::DSNTTalking, &D::SetDSNTTalking, &R39::DSNTTalking, &C40::SetDSNTTalking}},
        {List("CB_ToneSelect", "Label_PToneSelect", "Label_FToneSelect",
              {"Label_ToneSelect_1", "Label_ToneSelect_2", "Label_ToneSelect_3", "Label_ToneSelect_4",
               "Label_ToneSelect_5", "Label_ToneSelect_6", "Label_ToneSelect_7", "Label_ToneSelect_8",
               "Label_ToneSelect_9", "Label_ToneSelect_10", "Label_ToneSelect_11", "Label_ToneSelect_12"},
              1),
         {&A::ToneSelect, &D::ToneSelect, &D::SetToneSelect, &R39::ToneSelect, &C40::SetToneSelect}},
        {Spin("Edit_ToneVolume", "Label_PToneVolume", "Label_FToneVolume", ToneVolumeRange),
         {&A::ToneVoluem, &D::ToneVoluem, &D::SetToneVoluem, &R39::ToneVoluem, &C40::SetToneVoluem}},
        {List("CB_DateMode", "Label_PDateMode", "Label_FDateMode", {"Label_DateMode_0", "Label_DateMode_1"}),
         {&A::DateMode, &D::DateMode, &D::SetDateMode, &R39::DateMode, &C40::SetDateMode}},
        {List("CB_TimeMode", "Label_PTimeMode", "Label_FTimeMode", {"Label_TimeMode_0", "Label_TimeMode_1"}),
         {&A::TimeMode, &D::TimeMode, &D::SetTimeMode, &R39::TimeMode, &C40::SetTimeMode}},
        {List("CB_NameListDisplayMode", "Label_PNameListDisplayMode", "Label_FNameListDisplayMode",
              {"Label_NameListDisplayMode_0", "Label_NameListDisplayMode_1"}),
         {&A::NameListDisplayMode, &D::NameListDisplayMode, &D::SetNameListDisplayMode, &R39::NameListDisplayMode,
          &C40::SetNameListDisplayMode}},
        {List("CB_WorkingMode", "Label_PWorkingMode", "Label_FWorkingMode",
              {"Label_WorkingMode_0", "Label_WorkingMode_1"}),
         {&A::WorkingMode, &D::WorkingMode, &D::SetWorkingMode, &R39::WorkingMode, &C40::SetWorkingMode}},
        {List("CB_DisplayMode", "Label_PDisplayMode", "Label_FDisplayMode",
              {"Label_DisplayMode_0", "Label_DisplayMode_1"}),
         {&A::DisplayMode, &D::DisplayMode, &D::SetDisplayMode, &R39::DisplayMode, &C40::SetDisplayMode}},

        {Shown("Edit_Address", "Label_PAddress", "Label_FAddress"), {},
         {&A::Address, &D::MRAddr, &D::SetMRAddr, &R39::MRAddr, nullptr}, 2},
        // The door station's language by its name, worked out from the record.
        {Shown("Edit_Language", "Label_PLanguage", "Label_FLanguage"), {}, {&A::LanguageName}, 2},
        {Secret("Edit_UnlockCode1", "Label_PUnlockCode1", "Label_FUnlockCode1", UnlockCodeBytes), {},
         {&A::UnlockCode1, &D::Unlockcode1, &D::SetUnlockcode1, &R39::Unlockcode1, &C40::SetUnlockCode1}, 2},
        {Secret("Edit_UnlockCode2", "Label_PUnlockCode2", "Label_FUnlockCode2", UnlockCodeBytes), {},
         {&A::UnlockCode2, &D::Unlockcode2, &D::SetUnlockcode2, &R39::Unlockcode2, &C40::SetUnlockCode2}, 2},
        {Text("Edit_InputMode", "Label_PInputMode", "Label_FInputMode", InputModeBytes), {},
         {&A::InputMode, &D::InputMode, &D::SetInputMode, &R39::InputMode, &C40::SetInputMode}, 2},
        {TypedList("Edit_RoomTableMode", "Label_PRoomTableMode", "Label_FRoomTableMode",
                   {"Label_RoomTableMode1", "Label_RoomTableMode2"}),
         {&A::RoomTableMode, &D::RoomTableMode, &D::SetRoomTableMode, &R39::RoomTableMode, &C40::SetRoomTableMode},
         {},
         2},
        {Shown("Edit_CallCount", "Label_PCallCount", "Label_FCallCount"),
         {&A::TotalCallCount, &D::TotalCallCount, &D::SetTotalCallCount, &R39::TotalCallCount, nullptr},
         {},
         2},
        {Shown("Edit_SuccCallCount", "Label_PSuccCallCount", "Label_FSuccCallCount"),
         {&A::SuccCallCount, &D::SuccCallCount, &D::SetSuccCallCount, &R39::SuccCallCount, nullptr},
         {},
         2},
        {Shown("Edit_UnlockCount", "Label_PUnlockCount", "Label_FUnlockCount"),
         {&A::UnLockCount, &D::UnLockCount, &D::SetUnLockCount, &R39::UnLockCount, nullptr},
         {},
         2},
    };
    return rows;
}

// Drops the wire routes and keeps what a window binds: each row's look, its part, and the page
// member of its Int and Text routes (one of them null), in table order.
template <class TValues, class TReply, class TCmd>
std::vector<TPageField<TValues>> PageFieldsOf(const std::vector<TFieldRow<TValues, TReply, TCmd>> &Rows)
{
    std::vector<TPageField<TValues>> fields;
    for (const auto &row : Rows)
        fields.push_back({row.Look, row.Int.Value, row.Text.Value, row.Part});
    return fields;
}

// The wire parts of a table's rows that carry a record field.
template <class TRow, class TDo>
void ForEachInt(const std::vector<TRow> &Rows, TDo Do)
{
    // A row counts only when it has both a page member and a record getter, which excludes the
    // Language row and every row whose Int route is empty.
    for (const TRow &row : Rows)
        if (row.Int.Value && row.Int.Get)
            Do(row.Int);
}

template <class TRow, class TDo>
void ForEachText(const std::vector<TRow> &Rows, TDo Do)
{
    // The same filter as ForEachInt, over the QByteArray routes.
    for (const TRow &row : Rows)
        if (row.Text.Value && row.Text.Get)
            Do(row.Text);
}

// Compares the byte size, not the character count: a 3-byte unlock code against 4 gives
// APP_FieldLengthError filled with the field name, "4" and "3".
QString LengthError(const QString &Field, const QByteArray &Value, int Wanted)
{
    if (Value.size() == Wanted)
        return QString();
    return Txt::APP_FieldLengthError.arg(Field, QString::number(Wanted), QString::number(Value.size()));
}

} // namespace

const std::vector<TPageField<TParamValues>> &ParamPageFields()
{
    // Converted once from the table; the returned reference stays valid for the rest of the
    // program.
    static const std::vector<TPageField<TParamValues>> fields = PageFieldsOf(ParamRows());
    return fields;
}

const std::vector<TPageField<TAdvParamValues>> &AdvParamPageFields()
{
    static const std::vector<TPageField<TAdvParamValues>> fields = PageFieldsOf(AdvRows());
    return fields;
}

void RestoreAdvDefaults(TAdvParamValues &Values)
{
    const TAdvParamValues defaults;
    // Only fields that are sent are reset, to a default-constructed TAdvParamValues. The counters
    // have no ToCmd and keep their values, RoomTableMode is left out by name, and the text fields
    // are never visited because ForEachInt walks int routes only.
    ForEachInt(AdvRows(), [&](const auto &f) {
        if (f.ToCmd && f.Value != &A::RoomTableMode)
            Values.*f.Value = defaults.*f.Value;
    });
}

TParamValues ParamValuesOf(const TDevice_VZR40 &Device)
{
    TParamValues v;
    // Every parameter row has Get and Set, so all nine values come from the record.
    ForEachInt(ParamRows(), [&](const auto &f) { v.*f.Value = (Device.*f.Get)(); });
    return v;
}

void StoreParamValues(TDevice_VZR40 &Device, const TParamValues &Values)
{
    // Sets every field on the record, with no range check here; the ranges live in the spin edits.
    ForEachInt(ParamRows(), [&](const auto &f) { (Device.*f.Set)(Values.*f.Value); });
}

void StoreParamReply(TDevice_VZR40 &Device, const TDeviceCmd_31_R &Reply)
{
    // The same rows, read through each reply getter, so a 0x31 reply replaces all nine values in
    // the record.
    ForEachInt(ParamRows(), [&](const auto &f) { (Device.*f.Set)((Reply.*f.FromReply)()); });
}

void PackParams(TDeviceCmd_30_S &Cmd, const TDevice_VZR40 &Device)
{
    // The version goes in first; each field then takes the record's current value, so the window
    // has to be collected into the record before this runs.
    Cmd.SetParamVer(ParamVersion);
    ForEachInt(ParamRows(), [&](const auto &f) { (Cmd.*f.ToCmd)((Device.*f.Get)()); });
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
    // Int rows, counters included, are copied as they are; the text rows (Address, unlock codes,
    // input mode) are turned from ANSI code-page bytes into QString.
    ForEachInt(AdvRows(), [&](const auto &f) { v.*f.Value = (Device.*f.Get)(); });
    ForEachText(AdvRows(), [&](const auto &f) { v.*f.Value = AnsiToText((Device.*f.Get)()); });
    // Language has no record route in the table, so its name is worked out from the record's
    // number.
    v.LanguageName = LanguageName(Device.Language());
    return v;
}

void StoreAdvParamValues(TDevice_VZR40 &Device, const TAdvParamValues &Values)
{
    // The ToCmd filter keeps the shown-only Address and counters from overwriting the record; the
    // texts go back as ANSI bytes, whose lengths are checked only when the values are sent.
    ForEachInt(AdvRows(), [&](const auto &f) {
        if (f.ToCmd)
            (Device.*f.Set)(Values.*f.Value);
    });
    ForEachText(AdvRows(), [&](const auto &f) {
        if (f.ToCmd)
            (Device.*f.Set)(TextToAnsi(Values.*f.Value));
    });
}

void StoreAdvParamReply(TDevice_VZR40 &Device, const TDeviceCmd_39_R &Reply)
{
    // Unlike StoreAdvParamValues there is no ToCmd filter: the reply also refreshes the Address
    // and the counters. Language has no row route and is set from the reply apart.
    ForEachInt(AdvRows(), [&](const auto &f) { (Device.*f.Set)((Reply.*f.FromReply)()); });
    ForEachText(AdvRows(), [&](const auto &f) { (Device.*f.Set)((Reply.*f.FromReply)()); });
    Device.SetLanguage(Reply.Language());
}

void PackAdvParams(TDeviceCmd_40_S &Cmd, const TDevice_VZR40 &Device)
{
    // Only rows with ToCmd are packed; no lengths are checked here, so callers run
    // AdvParamLayoutError first, as WriteAdvParams does.
    Cmd.SetParamVer(ParamVersion);
    ForEachInt(AdvRows(), [&](const auto &f) {
        if (f.ToCmd)
            (Cmd.*f.ToCmd)((Device.*f.Get)());
    });
    ForEachText(AdvRows(), [&](const auto &f) {
        if (f.ToCmd)
            (Cmd.*f.ToCmd)((Device.*f.Get)());
    });
}

QString AdvParamLayoutError(const TDevice_VZR40 &Device)
{
    // In the order the fields travel.
    QString error = LengthError(Txt::Label_PUnlockCode1, Device.Unlockcode1(), UnlockCodeBytes);
    // Each check runs only while no error has been found, so only the first wrong field is named
    // even when several are wrong.
    if (error.isEmpty())
        error = LengthError(Txt::Label_PInputMode, Device.InputMode(), InputModeBytes);
    if (error.isEmpty())
        error = LengthError(Txt::Label_PUnlockCode2, Device.Unlockcode2(), UnlockCodeBytes);
    return error;
}

QString LanguageName(int Language)
{
    // Numbers start at 1: language 3 gives Label_Language3 at index 2; 0, 14 or a negative value
    // gives Label_Language1.
    const QString *const names[] = {
        &Txt::Label_Language1, &Txt::Label_Language2, &Txt::Label_Language3, &Txt::Label_Language4,
        &Txt::Label_Language5, &Txt::Label_Language6, &Txt::Label_Language7, &Txt::Label_Language8,
        &Txt::Label_Language9, &Txt::Label_Language10, &Txt::Label_Language11, &Txt::Label_Language12,
        &Txt::Label_Language13,
    };
    if (Language < 1 || Language > int(std::size(names)))
        return *names[0];
    return *names[Language - 1];
}

// ---- Parameter page and tags ----

TParamPage::TParamPage(TWorkspaceContext &Context)
    : FContext(Context)
{
}

// NoWindow stands in until SetView, so the page's methods can run before a window is attached.
TParamView &TParamPage::View()
{
    return FView ? *FView : FContext.NoWindow;
}

TTagView &TParamPage::TagView()
{
    return FTagView ? *FTagView : FContext.NoWindow;
}

void TParamPage::ShowParams()
{
    View().ShowParams(ParamValuesOf(FContext.Device));
    // The tags are shown and collected together with the parameters, so one Show/Collect pair
    // covers both views.
    ShowTags();
}

void TParamPage::CollectParams()
{
    StoreParamValues(FContext.Device, View().CollectParams());
    CollectTags();
}

void TParamPage::ShowTags()
{
    TagView().ShowTags(TagValuesOf(FContext.Device));
}

void TParamPage::CollectTags()
{
    StoreTagValues(FContext.Device, TagView().CollectTags());
}

void TParamPage::Btn_ResetParamsClick()
{
    View().ShowParams(TParamValues {});
}

void TParamPage::Btn_ParameterDownloadClick()
{
    CollectParams();
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation(FContext);
    WriteParams();
    FContext.Prompts.ShowInfo(Txt::APP_DownloadSucc);
}

void TParamPage::Btn_DownloadTagsClick()
{
    // Unlike the parameter download, the typed tags reach the record only once a device is linked;
    // without one they stay in the edits.
    const TTagValues typed = TagView().CollectTags();
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation(FContext);
    StoreTagValues(FContext.Device, typed);
    WriteTags();
    // Redisplays from the record after sending, so the edits show what was written.
    ShowTags();
    FContext.Prompts.ShowInfo(Txt::APP_DownloadSucc);
}

void TParamPage::Btn_ClearTagsClick()
{
    // Checked before clearing so that MarkChanged fires only when something was erased; clearing
    // empty tags leaves the document unmarked. Clearing sends nothing to the door station.
    const bool hadTags = !FContext.Device.ProjectName().isEmpty() || !FContext.Device.DeviceName().isEmpty();
    StoreTagValues(FContext.Device, TTagValues {});
    ShowTags();
    if (hadTags)
        FContext.MarkChanged();
}

void TParamPage::WriteParams()
{
    TDeviceCmd_30_S cmd;
    PackParams(cmd, FContext.Device);
    WriteOrAbort(FContext, cmd);
}

void TParamPage::WriteTags()
{
    // The device name is checked only when the project name passes, so the message names a single
    // field.
    QString error = CodePageError(Txt::Label_PProjectName, FContext.Device.ProjectName());
    if (error.isEmpty())
        error = CodePageError(Txt::Label_PBlockName, FContext.Device.DeviceName());
    if (!error.isEmpty())
        FContext.Prompts.ShowErrorAbort(error);
    WriteProjectName();
    WriteDeviceName();
}

void TParamPage::WriteProjectName()
{
    TDeviceCmd_33_S cmd;
    // Both tags travel in 0x33; the frame type chooses which one this frame carries, and the text
    // is converted to ANSI bytes.
    cmd.SetFrameType(TagFrame::ProjectName);
    cmd.SetProjectName(TextToAnsi(FContext.Device.ProjectName()));
    WriteOrAbort(FContext, cmd);
}

void TParamPage::WriteDeviceName()
{
    TDeviceCmd_33_S cmd;
    cmd.SetFrameType(TagFrame::DeviceName);
    cmd.SetDeviceName(TextToAnsi(FContext.Device.DeviceName()));
    WriteOrAbort(FContext, cmd);
}

// ---- Advance page ----

TAdvParamPage::TAdvParamPage(TWorkspaceContext &Context)
    : FContext(Context)
{
}

TAdvParamView &TAdvParamPage::View()
{
    return FView ? *FView : FContext.NoWindow;
}

void TAdvParamPage::ShowAdvParams()
{
    View().ShowAdvParams(AdvParamValuesOf(FContext.Device));
}

void TAdvParamPage::CollectAdvParams()
{
    StoreAdvParamValues(FContext.Device, View().CollectAdvParams());
}

void TAdvParamPage::Btn_ResetAdvParamsClick()
{
    // Starts from what the window holds, not from the record, so the codes, input mode, room table
    // mode and shown values stay as typed; the record changes only when the page is collected.
    TAdvParamValues values = View().CollectAdvParams();
    RestoreAdvDefaults(values);
    View().ShowAdvParams(values);
}

namespace {

bool AdvCodesMissing(const TDevice_VZR40 &Device)
{
    // Any single empty one triggers the question; the check looks at the record, so the page must
    // be collected first.
    return Device.Unlockcode1().isEmpty() || Device.Unlockcode2().isEmpty() || Device.InputMode().isEmpty();
}

} // namespace

void TAdvParamPage::Btn_AdvParameterDownloadClick()
{
    CollectAdvParams();
    if (!FContext.DeviceLinked())
        return;
    // Asked before the operation: no busy cursor over the question.
    const bool readCodes = AdvCodesMissing(FContext.Device);
    // Declining ends the click through SilentAbort, with no message and before the
    // TDeviceOperation is created.
    if (readCodes && !FContext.Prompts.ConfirmYesNo(Txt::APP_ConfirmReadAdvCodes))
        SilentAbort();
    const TDeviceOperation operation(FContext);
    // ReadMissingAdvCodes opens its own TDeviceOperation while this one is still held.
    if (readCodes)
        ReadMissingAdvCodes();
    WriteAdvParams();
    FContext.Prompts.ShowInfo(Txt::APP_DownloadSucc);
}

void TAdvParamPage::WriteAdvParams()
{
    // The lengths are checked before the command is built, so a code of the wrong size stops the
    // send before anything goes out.
    const QString layoutError = AdvParamLayoutError(FContext.Device);
    if (!layoutError.isEmpty())
        FContext.Prompts.ShowErrorAbort(layoutError);
    TDeviceCmd_40_S cmd;
    PackAdvParams(cmd, FContext.Device);
    WriteOrAbort(FContext, cmd);
}

void TAdvParamPage::ReadMissingAdvCodes()
{
    // Holds its own operation so that it can also be called outside the download button.
    const TDeviceOperation operation(FContext);
    TDeviceCmd_39_S cmd;
    // Reads the full 0x39 reply over the link, but only the unlock codes and the input mode are
    // taken from it below.
    const auto reply = ExecuteForReply<TDeviceCmd_39_R>(FContext.Link, cmd);
    if (!reply)
        FContext.Prompts.ShowErrorAbort(Txt::APP_UploadFail);
    TDevice_VZR40 &device = FContext.Device;
    // What the user typed is what the user wants sent.
    if (device.Unlockcode1().isEmpty())
        device.SetUnlockcode1(reply->Unlockcode1());
    if (device.Unlockcode2().isEmpty())
        device.SetUnlockcode2(reply->Unlockcode2());
    if (device.InputMode().isEmpty())
        device.SetInputMode(reply->InputMode());
    // Shown again and marked changed, since the record now holds values it did not have before the
    // read.
    ShowAdvParams();
    FContext.MarkChanged();
}
