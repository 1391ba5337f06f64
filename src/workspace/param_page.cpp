/*
 * Moves the Parameter page between the document's record and its window, and sends the record to
 * the door station as one 0x30 command; until a window is attached, View() returns the context's
 * NoWindow.
 */
#include "workspace/param_page.h"

#include "device/param_fields.h"
#include "l10n/language_str.h"
#include "protocol/commands_param.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

TParamPage::TParamPage(TWorkspaceContext &Context)
    : FContext(Context)
{
}

TParamView &TParamPage::View()
{
    return FView ? *FView : FContext.NoWindow;
}

void TParamPage::ShowParams()
{
    View().ShowParams(ParamValuesOf(FContext.Device));
}

void TParamPage::CollectParams()
{
    StoreParamValues(FContext.Device, View().CollectParams());
}

void TParamPage::Btn_ResetParamsClick()
{
    View().ShowParams(TParamValues {});
}

void TParamPage::Btn_ParameterDownloadClick()
{
    // Collected first so that the record keeps the typed values even when no device is linked and
    // nothing is sent.
    CollectParams();
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation(FContext);
    WriteParams();
    FContext.Prompts.ShowInfo(Txt::APP_DownloadSucc);
}

void TParamPage::WriteParams()
{
    TDeviceCmd_30_S cmd;
    PackParams(cmd, FContext.Device);
    WriteOrAbort(FContext, cmd);
}
