#include "workspace/params_page.h"

#include "common/ansi_text.h"
#include "common/prompts.h"
#include "l10n/language_str.h"
#include "protocol/commands_param.h"
#include "workspace/workspace.h"

namespace {

constexpr std::uint8_t ParamVersion = '1';
constexpr std::uint8_t ProjectNameFrame = '0';
constexpr std::uint8_t DeviceNameFrame = '1';

void WriteOrAbort(TDeviceLink &Link, TBaseDeviceCmd &Cmd)
{
    if (!ExecuteNoReply(Link, Cmd))
        ShowErrorAbort(Txt::APP_DownloadFail);
}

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

void TDeviceWorkspace::Btn_ResetParamsClick()
{
    View().ShowParamDefaults(TParamValues {});
}

void TDeviceWorkspace::Btn_ResetAdvParamsClick()
{
    View().ShowAdvParamDefaults(TAdvParamDefaults {});
}

void TDeviceWorkspace::Btn_ParameterDownloadClick()
{
    View().CollectParams();
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation;
    WriteParams();
    ShowInfo(Txt::APP_DownloadSucc);
}

void TDeviceWorkspace::Btn_AdvParameterDownloadClick()
{
    View().CollectAdvParams();
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation;
    WriteAdvParams();
    ShowInfo(Txt::APP_DownloadSucc);
}

void TDeviceWorkspace::Btn_DownloadTagsClick()
{
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation;
    View().CollectTags();
    WriteProjectName();
    WriteDeviceName();
    View().ShowTags();
    ShowInfo(Txt::APP_DownloadSucc);
}

void TDeviceWorkspace::Btn_ClearTagsClick()
{
    const bool hadTags = !FDevice.ProjectName().isEmpty() || !FDevice.DeviceName().isEmpty();
    FDevice.SetProjectName(QString());
    FDevice.SetDeviceName(QString());
    View().ShowTags();
    if (hadTags)
        MarkChanged();
}

void TDeviceWorkspace::WriteParams()
{
    TDeviceCmd_30_S cmd;
    cmd.SetParamVer(ParamVersion);
    cmd.SetMonTime(FDevice.MonTime());
    cmd.SetCameraSwitchTime(FDevice.CamSwitchTime());
    cmd.SetWaitTime(FDevice.WaitTime());
    cmd.SetTalkTime(FDevice.TalkTime());
    cmd.SetUnlockTime(FDevice.UnLockTime());
    cmd.SetMonSpeak(FDevice.MonSpeak());
    cmd.SetMonUnLock(FDevice.MonUnLock());
    cmd.SetUnlockRelay(FDevice.UnLockRelay());
    cmd.SetRingNum(FDevice.RingNum());
    WriteOrAbort(FContext.Link, cmd);
}

void TDeviceWorkspace::WriteAdvParams()
{
    const QString layoutError = AdvParamLayoutError(FDevice);
    if (!layoutError.isEmpty())
        ShowErrorAbort(layoutError);
    TDeviceCmd_40_S cmd;
    cmd.SetParamVer(ParamVersion);
    cmd.SetCardMemory(FDevice.CardMemory());
    cmd.SetDoorplateMode(FDevice.DoorplateMode());
    cmd.SetDSIMTalking(FDevice.DSIMTalking());
    cmd.SetDSNTTalking(FDevice.DSNTTalking());
    cmd.SetToneSelect(FDevice.ToneSelect());
    cmd.SetToneVoluem(FDevice.ToneVoluem());
    cmd.SetDateMode(FDevice.DateMode());
    cmd.SetTimeMode(FDevice.TimeMode());
    cmd.SetNameListDisplayMode(FDevice.NameListDisplayMode());
    cmd.SetWorkingMode(FDevice.WorkingMode());
    cmd.SetDisplayMode(FDevice.DisplayMode());
    cmd.SetRoomTableMode(FDevice.RoomTableMode());
    cmd.SetUnlockCode1(FDevice.Unlockcode1());
    cmd.SetUnlockCode2(FDevice.Unlockcode2());
    cmd.SetInputMode(FDevice.InputMode());
    WriteOrAbort(FContext.Link, cmd);
}

void TDeviceWorkspace::ReadAdvCodes()
{
    const TDeviceOperation operation;
    TDeviceCmd_39_S cmd;
    const auto reply = ExecuteForReply<TDeviceCmd_39_R>(FContext.Link, cmd);
    if (!reply)
        ShowErrorAbort(Txt::APP_UploadFail);
    FDevice.SetUnlockcode1(reply->Unlockcode1());
    FDevice.SetUnlockcode2(reply->Unlockcode2());
    FDevice.SetInputMode(reply->InputMode());
    FDevice.SetRoomTableMode(reply->RoomTableMode());
    View().ShowAdvParams();
    MarkChanged();
}

void TDeviceWorkspace::WriteProjectName()
{
    TDeviceCmd_33_S cmd;
    cmd.SetFrameType(ProjectNameFrame);
    cmd.SetProjectName(TextToAnsi(FDevice.ProjectName()));
    WriteOrAbort(FContext.Link, cmd);
}

void TDeviceWorkspace::WriteDeviceName()
{
    TDeviceCmd_33_S cmd;
    cmd.SetFrameType(DeviceNameFrame);
    cmd.SetDeviceName(TextToAnsi(FDevice.DeviceName()));
    WriteOrAbort(FContext.Link, cmd);
}
