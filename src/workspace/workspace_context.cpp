#include "workspace/workspace_context.h"

#include "l10n/language_str.h"
#include "workspace/workspace_view.h"

void WriteOrAbort(TWorkspaceContext &Context, TBaseDeviceCmd &Cmd, int TimeOut)
{
    if (TimeOut > 0)
        Cmd.SetTimeOutLen(TimeOut);
    if (!ExecuteNoReply(Context.Link, Cmd))
        Context.Prompts.ShowErrorAbort(Txt::APP_DownloadFail);
}

TUnbrokenWrite::TUnbrokenWrite(TWorkspaceView &View, const QString &What, int Total)
    : FView(View)
{
    FView.UnbrokenWriteBegun(What, Total);
}

TUnbrokenWrite::~TUnbrokenWrite()
{
    FView.UnbrokenWriteEnded();
}

void TUnbrokenWrite::Add(int Items)
{
    FWritten += Items;
    FView.UnbrokenWriteProgress(FWritten);
}
