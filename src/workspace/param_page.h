#pragma once

struct TWorkspaceContext;
class TParamView;

// The Parameter page: the door station's timings and options, written with
// 0x30. Its fields are the rows of ParamRows() (device/param_fields.h).
class TParamPage {
public:
    explicit TParamPage(TWorkspaceContext &Context);
    // The window that shows the page; until attached, none.
    void SetView(TParamView &View) { FView = &View; }

    // Record to the page, and back.
    void ShowParams();
    void CollectParams();

    void Btn_ResetParamsClick();
    // Collects even without a linked device; sends nothing then.
    void Btn_ParameterDownloadClick();
    void WriteParams();

private:
    TParamView &View();

    TWorkspaceContext &FContext;
    TParamView *FView = nullptr;
};
