/*
 * Forwards the pages' shared services to the one TDeviceWorkspace: its prompts, the action wrapper
 * run with them, and marking the document changed.
 */
#include "gui/pages/work_page.h"

#include "gui/widgets/gui_action.h"
#include "workspace/workspace.h"

TWorkPageWidget::TWorkPageWidget(TDeviceWorkspace &Workspace) : QWidget(nullptr), FWorkspace(Workspace) {}

TPrompts &TWorkPageWidget::Prompts() const
{
    return FWorkspace.Prompts();
}

bool TWorkPageWidget::Run(const std::function<void()> &Body) const
{
    return RunGuiAction(FWorkspace.Prompts(), Body);
}

void TWorkPageWidget::MarkChanged() const
{
    FWorkspace.MarkChanged();
}
