#pragma once

#include "gui/work_page.h"

// Page_Debug, the online check and diagnose of the indoor monitors.
class TPageDebug : public TWorkPageWidget {
    Q_OBJECT
public:
    explicit TPageDebug(TDefDeviceWorkFrame &Frame);

    void SetVoltageColumnsShown(bool Shown);
    void RefreshDebugGrid();
};
