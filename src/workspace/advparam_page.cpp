/*
 * Moves the advanced parameters between the window, the device record held in the workspace
 * context, and the door station. Show and collect copy values between the view and
 * FContext.Device. A download first collects the window, may read command 0x39 to fill values the
 * record lacks, and then writes the group with command 0x40. An upload stores the whole 0x39
 * reply. Reads and writes go through ReadOrAbort and WriteOrAbort, so a failed exchange ends the
 * method at that point instead of returning.
 */
#include "workspace/advparam_page.h"

#include "device/param_fields.h"
#include "l10n/language_str.h"
#include "protocol/commands_param.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

TAdvParamPage::TAdvParamPage(TWorkspaceContext &Context)
    : FContext(Context)
{
}

TAdvParamView &TAdvParamPage::View()
{
    // Until SetView is called this returns FContext.NoWindow, so the page can run without a window
    // of its own.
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
    // The defaults are applied to the values in the window only; the record changes only on a
    // later collect.
    RestoreAdvDefaults(values);
    View().ShowAdvParams(values);
}

void TAdvParamPage::Btn_AdvParameterDownloadClick()
{
    // The collect comes first, so the record holds what the window shows even when no device is
    // linked and nothing is sent.
    CollectAdvParams();
    if (!FContext.DeviceLinked())
        return;
    DownloadAdvParams(TAdvDocument::Shown);
}

void TAdvParamPage::DownloadAdvParams(TAdvDocument Document)
{
    const bool fromFile = Document == TAdvDocument::DeviceFileOnly;
    // A device file always needs the read. Shown values need it only when AdvValuesMissing finds a
    // value the door station requires and the record lacks.
    const bool read = fromFile || AdvValuesMissing(FContext.Device);
    // Asked before the operation: no busy cursor over the question.
    if (!fromFile && read && !FContext.Prompts.ConfirmYesNo(Txt::APP_ConfirmReadAdvCodes))
        SilentAbort();
    // The operation object lives until the method returns, so the read and the write fall under
    // one operation.
    const TDeviceOperation operation(FContext);
    if (read) {
        const auto reply = ReadReply();
        // For a device file, only the values the file does not carry come from the reply. For
        // shown values, only the missing ones do.
        if (fromFile)
            StoreAdvValuesNotInFile(FContext.Device, *reply);
        else
            StoreMissingAdvValues(FContext.Device, *reply);
        ShowAdvParams();
        FContext.MarkChanged();
    }
    // A layout error raised here aborts after the values that were read are already stored and
    // marked as changed.
    WriteAdvParams();
    FContext.Prompts.ShowInfo(Txt::APP_DownloadSucc);
}

std::unique_ptr<TDeviceCmd_39_R> TAdvParamPage::ReadReply()
{
    TDeviceCmd_39_S cmd;
    return ReadOrAbort<TDeviceCmd_39_R>(FContext, cmd);
}

void TAdvParamPage::ReadAdvParams()
{
    StoreAdvParamReply(FContext.Device, *ReadReply());
    ShowAdvParams();
    FContext.MarkChanged();
    FContext.Prompts.StepProgress(-1);
}

void TAdvParamPage::WriteAdvParams()
{
    // The layout is checked before the 0x40 command is built, so a byte text that does not fit
    // sends nothing.
    const QString layoutError = AdvParamLayoutError(FContext.Device);
    if (!layoutError.isEmpty())
        FContext.Prompts.ShowErrorAbort(layoutError);
    TDeviceCmd_40_S cmd;
    PackAdvParams(cmd, FContext.Device);
    WriteOrAbort(FContext, cmd);
}
