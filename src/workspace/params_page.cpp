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

// The parameter groups' fields, each once: where it lives in the values the
// pages show, in the record, in the door station's reply and in the command
// that writes it. A field without a command is shown only.
template <class TValues, class TReply, class TCmd>
struct TIntField {
    int TValues::*Value;
    const int &(TDevice_VZR40::*Get)() const;
    void (TDevice_VZR40::*Set)(const int &);
    const int &(TReply::*FromReply)() const;
    void (TCmd::*ToCmd)(const int &);
};

using TParamField = TIntField<TParamValues, TDeviceCmd_31_R, TDeviceCmd_30_S>;
using TAdvIntField = TIntField<TAdvParamValues, TDeviceCmd_39_R, TDeviceCmd_40_S>;

using D = TDevice_VZR40;
using P = TParamValues;
using A = TAdvParamValues;
using R31 = TDeviceCmd_31_R;
using R39 = TDeviceCmd_39_R;
using C30 = TDeviceCmd_30_S;
using C40 = TDeviceCmd_40_S;

const TParamField ParamFields[] = {
    {&P::MonTime, &D::MonTime, &D::SetMonTime, &R31::MonTime, &C30::SetMonTime},
    {&P::CamSwitchTime, &D::CamSwitchTime, &D::SetCamSwitchTime, &R31::CameraSwitchTime, &C30::SetCameraSwitchTime},
    {&P::WaitTime, &D::WaitTime, &D::SetWaitTime, &R31::WaitTime, &C30::SetWaitTime},
    {&P::TalkTime, &D::TalkTime, &D::SetTalkTime, &R31::TalkTime, &C30::SetTalkTime},
    {&P::UnLockTime, &D::UnLockTime, &D::SetUnLockTime, &R31::UnlockTime, &C30::SetUnlockTime},
    {&P::MonSpeak, &D::MonSpeak, &D::SetMonSpeak, &R31::MonSpeak, &C30::SetMonSpeak},
    {&P::MonUnLock, &D::MonUnLock, &D::SetMonUnLock, &R31::MonUnLock, &C30::SetMonUnLock},
    {&P::UnLockRelay, &D::UnLockRelay, &D::SetUnLockRelay, &R31::UnlockRelay, &C30::SetUnlockRelay},
    {&P::RingNum, &D::RingNum, &D::SetRingNum, &R31::RingNum, &C30::SetRingNum},
};

const TAdvIntField AdvIntFields[] = {
    {&A::CardMemory, &D::CardMemory, &D::SetCardMemory, &R39::CardMemory, &C40::SetCardMemory},
    {&A::DoorplateMode, &D::DoorplateMode, &D::SetDoorplateMode, &R39::DoorplateMode, &C40::SetDoorplateMode},
    {&A::DSIMTalking, &D::DSIMTalking, &D::SetDSIMTalking, &R39::DSIMTalking, &C40::SetDSIMTalking},
    {&A::DSNTTalking, &D::DSNTTalking, &D::SetDSNTTalking, &R39::DSNTTalking, &C40::SetDSNTTalking},
    {&A::ToneSelect, &D::ToneSelect, &D::SetToneSelect, &R39::ToneSelect, &C40::SetToneSelect},
    {&A::ToneVoluem, &D::ToneVoluem, &D::SetToneVoluem, &R39::ToneVoluem, &C40::SetToneVoluem},
    {&A::DateMode, &D::DateMode, &D::SetDateMode, &R39::DateMode, &C40::SetDateMode},
    {&A::TimeMode, &D::TimeMode, &D::SetTimeMode, &R39::TimeMode, &C40::SetTimeMode},
    {&A::NameListDisplayMode, &D::NameListDisplayMode, &D::SetNameListDisplayMode, &R39::NameListDisplayMode,
     &C40::SetNameListDisplayMode},
    {&A::WorkingMode, &D::WorkingMode, &D::SetWorkingMode, &R39::WorkingMode, &C40::SetWorkingMode},
    {&A::DisplayMode, &D::DisplayMode, &D::SetDisplayMode, &R39::DisplayMode, &C40::SetDisplayMode},
    {&A::RoomTableMode, &D::RoomTableMode, &D::SetRoomTableMode, &R39::RoomTableMode, &C40::SetRoomTableMode},
    {&A::TotalCallCount, &D::TotalCallCount, &D::SetTotalCallCount, &R39::TotalCallCount, nullptr},
    {&A::SuccCallCount, &D::SuccCallCount, &D::SetSuccCallCount, &R39::SuccCallCount, nullptr},
    {&A::UnLockCount, &D::UnLockCount, &D::SetUnLockCount, &R39::UnLockCount, nullptr},
};

// Byte texts of the Advance page, shown and edited as text in the ANSI
// code page.
struct TAdvTextField {
    QString A::*Value;
    const QByteArray &(D::*Get)() const;
    void (D::*Set)(const QByteArray &);
    const QByteArray &(R39::*FromReply)() const;
    void (C40::*ToCmd)(const QByteArray &);
};

const TAdvTextField AdvTextFields[] = {
    {&A::UnlockCode1, &D::Unlockcode1, &D::SetUnlockcode1, &R39::Unlockcode1, &C40::SetUnlockCode1},
    {&A::UnlockCode2, &D::Unlockcode2, &D::SetUnlockcode2, &R39::Unlockcode2, &C40::SetUnlockCode2},
    {&A::InputMode, &D::InputMode, &D::SetInputMode, &R39::InputMode, &C40::SetInputMode},
    {&A::Address, &D::MRAddr, &D::SetMRAddr, &R39::MRAddr, nullptr},
};

QString LengthError(const QString &Field, const QByteArray &Value, int Wanted)
{
    if (Value.size() == Wanted)
        return QString();
    return QStringLiteral("%1 must be exactly %2 bytes long, not %3. Nothing was sent to the device.")
        .arg(Field)
        .arg(Wanted)
        .arg(Value.size());
}

} // namespace

void RestoreAdvDefaults(TAdvParamValues &Values)
{
    const TAdvParamValues defaults;
    for (const TAdvIntField &f : AdvIntFields)
        if (f.ToCmd && f.Value != &A::RoomTableMode)
            Values.*f.Value = defaults.*f.Value;
}

TParamValues ParamValuesOf(const TDevice_VZR40 &Device)
{
    TParamValues v;
    for (const TParamField &f : ParamFields)
        v.*f.Value = (Device.*f.Get)();
    return v;
}

void StoreParamValues(TDevice_VZR40 &Device, const TParamValues &Values)
{
    for (const TParamField &f : ParamFields)
        (Device.*f.Set)(Values.*f.Value);
}

void StoreParamReply(TDevice_VZR40 &Device, const TDeviceCmd_31_R &Reply)
{
    for (const TParamField &f : ParamFields)
        (Device.*f.Set)((Reply.*f.FromReply)());
}

void PackParams(TDeviceCmd_30_S &Cmd, const TDevice_VZR40 &Device)
{
    Cmd.SetParamVer(ParamVersion);
    for (const TParamField &f : ParamFields)
        (Cmd.*f.ToCmd)((Device.*f.Get)());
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
    for (const TAdvIntField &f : AdvIntFields)
        v.*f.Value = (Device.*f.Get)();
    for (const TAdvTextField &f : AdvTextFields)
        v.*f.Value = AnsiToText((Device.*f.Get)());
    v.LanguageName = LanguageName(Device.Language());
    return v;
}

void StoreAdvParamValues(TDevice_VZR40 &Device, const TAdvParamValues &Values)
{
    for (const TAdvIntField &f : AdvIntFields)
        if (f.ToCmd)
            (Device.*f.Set)(Values.*f.Value);
    for (const TAdvTextField &f : AdvTextFields)
        if (f.ToCmd)
            (Device.*f.Set)(TextToAnsi(Values.*f.Value));
}

void StoreAdvParamReply(TDevice_VZR40 &Device, const TDeviceCmd_39_R &Reply)
{
    for (const TAdvIntField &f : AdvIntFields)
        (Device.*f.Set)((Reply.*f.FromReply)());
    for (const TAdvTextField &f : AdvTextFields)
        (Device.*f.Set)((Reply.*f.FromReply)());
    Device.SetLanguage(Reply.Language());
}

void PackAdvParams(TDeviceCmd_40_S &Cmd, const TDevice_VZR40 &Device)
{
    Cmd.SetParamVer(ParamVersion);
    for (const TAdvIntField &f : AdvIntFields)
        if (f.ToCmd)
            (Cmd.*f.ToCmd)((Device.*f.Get)());
    for (const TAdvTextField &f : AdvTextFields)
        if (f.ToCmd)
            (Cmd.*f.ToCmd)((Device.*f.Get)());
}

QString AdvParamLayoutError(const TDevice_VZR40 &Device)
{
    // In the order the fields travel.
    QString error = LengthError(QStringLiteral("Unlock Code 1"), Device.Unlockcode1(), UnlockCodeBytes);
    if (error.isEmpty())
        error = LengthError(QStringLiteral("Input Mode"), Device.InputMode(), InputModeBytes);
    if (error.isEmpty())
        error = LengthError(QStringLiteral("Unlock Code 2"), Device.Unlockcode2(), UnlockCodeBytes);
    return error;
}

QString LanguageName(int Language)
{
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
    const TTagValues typed = TagView().CollectTags();
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation(FContext);
    StoreTagValues(FContext.Device, typed);
    WriteProjectName();
    WriteDeviceName();
    ShowTags();
    FContext.Prompts.ShowInfo(Txt::APP_DownloadSucc);
}

void TParamPage::Btn_ClearTagsClick()
{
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

void TParamPage::WriteProjectName()
{
    TDeviceCmd_33_S cmd;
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
    TAdvParamValues values = View().CollectAdvParams();
    RestoreAdvDefaults(values);
    View().ShowAdvParams(values);
}

void TAdvParamPage::Btn_AdvParameterDownloadClick()
{
    CollectAdvParams();
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation(FContext);
    WriteAdvParams();
    FContext.Prompts.ShowInfo(Txt::APP_DownloadSucc);
}

void TAdvParamPage::WriteAdvParams()
{
    const QString layoutError = AdvParamLayoutError(FContext.Device);
    if (!layoutError.isEmpty())
        FContext.Prompts.ShowErrorAbort(layoutError);
    TDeviceCmd_40_S cmd;
    PackAdvParams(cmd, FContext.Device);
    WriteOrAbort(FContext, cmd);
}

void TAdvParamPage::ReadAdvCodes()
{
    const TDeviceOperation operation(FContext);
    TDeviceCmd_39_S cmd;
    const auto reply = ExecuteForReply<TDeviceCmd_39_R>(FContext.Link, cmd);
    if (!reply)
        FContext.Prompts.ShowErrorAbort(Txt::APP_UploadFail);
    TDevice_VZR40 &device = FContext.Device;
    device.SetUnlockcode1(reply->Unlockcode1());
    device.SetUnlockcode2(reply->Unlockcode2());
    device.SetInputMode(reply->InputMode());
    device.SetRoomTableMode(reply->RoomTableMode());
    ShowAdvParams();
    FContext.MarkChanged();
}
