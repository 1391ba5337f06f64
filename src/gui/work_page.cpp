/*
 * Lets each page reach the frame's workspace and its slot wrapper, looking them up on every call.
 */
#include "gui/work_page.h"

#include "gui/work_frame.h"

TWorkPageWidget::TWorkPageWidget(TDefDeviceWorkFrame &Frame) : QWidget(nullptr), FFrame(Frame) {}

TDeviceWorkspace &TWorkPageWidget::Workspace() const
{
    return FFrame.Workspace();
}

void TWorkPageWidget::Run(const std::function<void()> &Body) const
{
    FFrame.Run(Body);
}
