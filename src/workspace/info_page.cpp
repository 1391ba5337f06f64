/*
 * Moves door station data between device replies, the shared record FContext.Device and the page.
 * Reads (0x31 identity, the card summary, the 0x36 tags) store into the record and then redraw
 * from it. Writes go the other way: the tags are collected from the view into the record, checked
 * against the code page, and sent as 0x33 frames. View() falls back to the context's NoWindow, so
 * each step also runs when no window is attached.
 */
#include "workspace/info_page.h"

#include "common/ansi_text.h"
#include "device/device_data.h"
#include "device/param_fields.h"
#include "l10n/language_str.h"
#include "protocol/commands_card.h"
#include "protocol/commands_param.h"
#include "workspace/card_ops.h"
#include "workspace/custom_label.h"
#include "workspace/workspace_context.h"

TInfoPage::TInfoPage(TWorkspaceContext &Context, TCardOperations &Cards)
    : FContext(Context), FCards(Cards), FCusLabelList(LoadCusLabelList(CusLabelFileName()))
{
}

TInfoView &TInfoPage::View()
{
    return FView ? *FView : FContext.NoWindow;
}

void TInfoPage::ReadDeviceIdentity()
{
    // Held for the whole read, through storing and redrawing.
    const TDeviceOperation operation(FContext);
    TDeviceCmd_31_S cmd;
    const auto reply = ReadOrAbort<TDeviceCmd_31_R>(FContext, cmd);
    StoreIdentity(*reply);
    ShowDeviceInfo();
}

void TInfoPage::StoreIdentity(const TDeviceCmd_31_R &Reply)
{
    TDevice_VZR40 &device = FContext.Device;
    device.SetHDVersion(Reply.HDVersion());
    device.SetSoftVersion(Reply.SoftVersion());
    device.SetSerial(Reply.Serial());
    device.SetWorkVoltage(Reply.WorkVoltage());
    device.SetStandbyVoltage(Reply.StandbyVoltage());
    device.SetModel(Reply.Modal());
}

void TInfoPage::ReadAccessSummary()
{
    const auto summary = FCards.ReadCardSummary();
    TDevice_VZR40 &device = FContext.Device;
    device.SetHaveAccess(summary->HavAccess());
    device.SetCardCount(summary->CardCount());
    device.SetMCard_Add(summary->MCard_Add());
    device.SetMCard_Del(summary->MCard_Del());
    ShowDeviceInfo();
}

QString DeviceVoltageText(double Voltage)
{
    // Written as a negation so that NaN, which fails every comparison, also shows as "Unknown".
    if (!(Voltage > 0))
        return Txt::APP_Unknown;
    // Width 5 with two decimals: 9.8 becomes " 9.80", 12.5 becomes "12.50".
    return QString::asprintf("%5.2f", Voltage);
}

TDeviceInfoTexts TInfoPage::DeviceInfoTexts() const
{
    const TDevice_VZR40 &device = FContext.Device;
    TDeviceInfoTexts t;
    t.Model = CustomLabel(FCusLabelList, device.Model());
    t.HDVersion = CustomLabel(FCusLabelList, device.HDVersion());
    t.SoftVersion = CustomLabel(FCusLabelList, device.SoftVersion());
    t.Serial = device.Serial();
    t.WorkVoltage = DeviceVoltageText(device.WorkVoltage());
    t.StandbyVoltage = DeviceVoltageText(device.StandbyVoltage());
    // Without access control the card count shown is "0", whatever the record holds.
    if (device.HaveAccess()) {
        t.AccessControl = Txt::APP_Support;
        t.AccessCardNumber = QString::number(device.CardCount());
    } else {
        t.AccessControl = Txt::APP_NotSupport;
        t.AccessCardNumber = QStringLiteral("0");
    }
    return t;
}

TDeviceInfoTexts TInfoPage::UnknownDeviceInfoTexts()
{
    const QString u = Txt::APP_Unknown;
    // One "Unknown" for each of the eight texts, in field order.
    return {u, u, u, u, u, u, u, u};
}

void TInfoPage::ShowDeviceInfo()
{
    View().ShowDeviceInfo(DeviceInfoTexts());
}

void TInfoPage::ClearDevInfo()
{
    View().ShowDeviceInfo(UnknownDeviceInfoTexts());
}

void TInfoPage::ApplyLanguage()
{
    // An empty model is taken as no identity read yet, so the page shows every value as unknown
    // instead of stale texts.
    if (!FContext.Device.Model().isEmpty())
        ShowDeviceInfo();
    else
        ClearDevInfo();
}

void TInfoPage::ShowTags()
{
    View().ShowTags(TagValuesOf(FContext.Device));
}

void TInfoPage::CollectTags()
{
    StoreTagValues(FContext.Device, View().CollectTags());
}

void TInfoPage::ReadProjectName()
{
    ReadTagStep(Txt::APP_UploadingProjectName, TagFrame::ProjectName, &TDeviceCmd_36_R::ProjectName,
                &TDevice_VZR40::SetProjectName);
}

void TInfoPage::ReadDeviceName()
{
    ReadTagStep(Txt::APP_UploadingDeviceName, TagFrame::DeviceName, &TDeviceCmd_36_R::DeviceName,
                &TDevice_VZR40::SetDeviceName);
}

void TInfoPage::ReadTagStep(const QString &Status, std::uint8_t FrameType,
                            const QString &(TDeviceCmd_36_R::*FromReply)() const,
                            void (TDevice_VZR40::*Store)(const QString &))
{
    FContext.Prompts.SetStatusText(Status);
    const auto reply = ReadTextOrAbort(FContext, FrameType, TagFrame::TagAddr);
    (FContext.Device.*Store)((reply.get()->*FromReply)());
    ShowTags();
    FContext.MarkChanged();
    FContext.Prompts.StepProgress(-1);
}

void TInfoPage::Btn_DownloadTagsClick()
{
    // Collected before the link check; when no device is linked the typed text is not stored and
    // nothing is sent.
    const TTagValues typed = View().CollectTags();
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation(FContext);
    // The record must hold the typed tags first, because WriteTags reads and sends them from
    // there.
    StoreTagValues(FContext.Device, typed);
    WriteTags();
    ShowTags();
    FContext.Prompts.ShowInfo(Txt::APP_DownloadSucc);
}

void TInfoPage::Btn_ClearTagsClick()
{
    // Taken before clearing, so the document is marked changed only when a tag was really emptied.
    const bool hadTags = !FContext.Device.ProjectName().isEmpty() || !FContext.Device.DeviceName().isEmpty();
    StoreTagValues(FContext.Device, TTagValues {});
    ShowTags();
    if (hadTags)
        FContext.MarkChanged();
}

void TInfoPage::WriteTags()
{
    // Both tags are checked before either is sent, so a device name the code page cannot hold does
    // not leave a new project name written alone; the project name's error wins.
    QString error = CodePageError(Txt::Label_PProjectName, FContext.Device.ProjectName());
    if (error.isEmpty())
        error = CodePageError(Txt::Label_PBlockName, FContext.Device.DeviceName());
    if (!error.isEmpty())
        FContext.Prompts.ShowErrorAbort(error);
    WriteProjectName();
    WriteDeviceName();
}

void TInfoPage::WriteProjectName()
{
    TDeviceCmd_33_S cmd;
    cmd.SetFrameType(TagFrame::ProjectName);
    // The text goes out in the code page form that CodePageError checked above.
    cmd.SetProjectName(TextToAnsi(FContext.Device.ProjectName()));
    WriteOrAbort(FContext, cmd);
}

void TInfoPage::WriteDeviceName()
{
    TDeviceCmd_33_S cmd;
    cmd.SetFrameType(TagFrame::DeviceName);
    cmd.SetDeviceName(TextToAnsi(FContext.Device.DeviceName()));
    WriteOrAbort(FContext, cmd);
}
