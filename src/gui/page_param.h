#pragma once

#include "gui/work_page.h"
#include "workspace/params_page.h"

// Page_Param, the Parameter page. Until its controls exist it keeps the
// values it was shown, so collecting gives them back unchanged.
class TPageParam : public TWorkPageWidget {
    Q_OBJECT
public:
    explicit TPageParam(TDefDeviceWorkFrame &Frame);

    void ShowParams(const TParamValues &Values);
    TParamValues CollectParams();

private:
    TParamValues FValues;
};
