/*
 * Declares the trace page widget, with setters for its running state and its timer state.
 */
#pragma once

#include "gui/work_page.h"

// Page_Trace, the bus trace.
class TPageTrace : public TWorkPageWidget {
    Q_OBJECT
public:
    explicit TPageTrace(TDefDeviceWorkFrame &Frame);

    void SetTraceRunning(bool Running);
    void SetTraceTimer(bool On);
};
