#pragma once

#include <memory>

#include "gui/widgets/param_controls.h"
#include "gui/pages/work_page.h"
#include "workspace/workspace_view.h"

class QTabWidget;
class TAdvParamPage;

// Page_AdvParam, the Advance page: the door station's options on "Part 1",
// its address, language, codes and counters on "Part 2", Restore To
// Default and Download Parameter below.
class TPageAdvParam : public TWorkPageWidget, public TAdvParamView {
    Q_OBJECT
public:
    TPageAdvParam(TDeviceWorkspace &Workspace, TAdvParamPage &Page);
    ~TPageAdvParam() override;

    void ApplyLanguage() override;

    void ShowAdvParams(const TAdvParamValues &Values) override;
    // The address, language and counters come back as they were shown.
    TAdvParamValues CollectAdvParams() override;

private:
    TAdvParamPage &FPage;
    QTabWidget *FPager;
    QWidget *FPart1;
    QWidget *FPart2;
    std::unique_ptr<TParamRows> FRows1;
    std::unique_ptr<TParamRows> FRows2;
    TParamBinding<TAdvRow> FBinding;
    TNotedButton FBtnResetAdvParams;
    TNotedButton FBtnAdvParameterDownload;
    TAdvParamValues FShown;
};
