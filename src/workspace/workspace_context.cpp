#include "workspace/workspace_context.h"

#include "workspace/workspace_view.h"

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
