#pragma once

#include "gui/work_page.h"
#include "workspace/params_page.h"

// Page_AdvParam, the Advance page. Until its controls exist it keeps the
// values it was shown, so collecting gives them back unchanged.
class TPageAdvParam : public TWorkPageWidget {
    Q_OBJECT
public:
    explicit TPageAdvParam(TDefDeviceWorkFrame &Frame);

    void ShowAdvParams(const TAdvParamValues &Values);
    TAdvParamValues CollectAdvParams();

private:
    TAdvParamValues FValues;
};
