#pragma once

#include <memory>

#include "gui/widgets/param_controls.h"
#include "gui/pages/work_page.h"
#include "workspace/workspace_view.h"

class QGroupBox;
class TParamPage;

// Page_Param, the Parameter page: the door station's timings and options
// in GB_DevParam, Restore To Default and Download Parameter below.
class TPageParam : public TWorkPageWidget, public TParamView {
    Q_OBJECT
public:
    TPageParam(TDeviceWorkspace &Workspace, TParamPage &Page);
    ~TPageParam() override;

    void ApplyLanguage() override;

    void ShowParams(const TParamValues &Values) override;
    TParamValues CollectParams() override;

private:
    TParamPage &FPage;
    QGroupBox *FGBDevParam;
    std::unique_ptr<TParamRows> FRows;
    TParamBinding<TParamRow> FBinding;
    TNotedButton FBtnResetParams;
    TNotedButton FBtnParameterDownload;
};
