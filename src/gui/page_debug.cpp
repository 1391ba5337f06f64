/*
 * Constructs the debug page widget and gives it the object name Page_Debug.
 */
#include "gui/page_debug.h"

TPageDebug::TPageDebug(TDefDeviceWorkFrame &Frame) : TWorkPageWidget(Frame)
{
    setObjectName(QStringLiteral("Page_Debug"));
}

void TPageDebug::SetVoltageColumnsShown(bool) {}
void TPageDebug::RefreshDebugGrid() {}
