/*
 * Constructs the trace page widget and gives it the object name Page_Trace.
 */
#include "gui/page_trace.h"

TPageTrace::TPageTrace(TDefDeviceWorkFrame &Frame) : TWorkPageWidget(Frame)
{
    setObjectName(QStringLiteral("Page_Trace"));
}

void TPageTrace::SetTraceRunning(bool) {}
void TPageTrace::SetTraceTimer(bool) {}
