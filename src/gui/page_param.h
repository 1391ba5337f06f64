#pragma once

#include <memory>

#include "gui/param_controls.h"
#include "gui/work_page.h"
#include "workspace/params_page.h"

class QGroupBox;

// Page_Param, the Parameter page: the door station's timings and options
// in GB_DevParam, Restore To Default and Download Parameter below.
class TPageParam : public TWorkPageWidget {
    Q_OBJECT
public:
    explicit TPageParam(TDefDeviceWorkFrame &Frame);
    ~TPageParam() override;

    void ApplyLanguage() override;

    void ShowParams(const TParamValues &Values);
    TParamValues CollectParams();

private:
    QGroupBox *FGBDevParam;
    std::unique_ptr<TParamRows> FRows;
    TParamBinding<TParamValues> FBinding;
    TNotedButton FBtnResetParams;
    TNotedButton FBtnParameterDownload;
};
