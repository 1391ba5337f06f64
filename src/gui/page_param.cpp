/*
 * Builds the Parameter page: a group box of rows generated from the static field table below, with
 * Restore To Default and Download Parameter under it. One binding connects the rows to
 * TParamValues in both directions. ShowParams pushes values into the rows, and CollectParams reads
 * them back. Each button click and each value change goes through Run into the workspace's
 * parameter page or MarkChanged. The page registers itself as that page's view only at the end of
 * the constructor, once every widget and connection exists.
 */
#include "gui/page_param.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/language_str.h"
#include "workspace/workspace.h"

namespace {

using P = TParamValues;

// A function-local static, so the table is built once on first use and shared by the binding and
// the row-stretch call. Each entry holds a control name, a member pointer into TParamValues and
// two label keys. It also holds either a value range (the five time edits) or a list of choice
// texts (the four combo boxes), and a final number.
const std::vector<TParamField<P>> &Fields()
{
    static const std::vector<TParamField<P>> fields {
        {"Edit_MonTime", &P::MonTime, "Label_PMonitorTiming", "Label_FMonitorTiming", MonTimeRange, {}, 0},
        {"Edit_CameraSwitchTime", &P::CamSwitchTime, "Label_PCameraSwitchTiming", "Label_FCameraSwitchTiming",
         CamSwitchTimeRange, {}, 0},
        {"Edit_WaitTime", &P::WaitTime, "Label_PWaitTiming", "Label_FWaitTiming", WaitTimeRange, {}, 0},
        {"Edit_TalkTime", &P::TalkTime, "Label_PTalkTiming", "Label_FTalkTiming", TalkTimeRange, {}, 0},
        {"Edit_UnlockTime", &P::UnLockTime, "Label_PUnLockTiming", "Label_FUnLockTiming", UnLockTimeRange, {}, 0},
        {"CB_MonSpeak", &P::MonSpeak, "Label_PMonSpeak", "Label_FMonSpeak", {}, {"Label_Disabled", "Label_Enabled"}, 0},
        {"CB_MonUnlock", &P::MonUnLock, "Label_PMonUnlock", "Label_FMonUnlock", {},
         {"Label_Disable", "Label_Enable", "Label_EnableAndClose", "Label_EnableAndCloseIn5s"}, 0},
        {"CB_UnlockRelay", &P::UnLockRelay, "Label_PUnLockRelay", "Label_FUnLockRelay", {},
         {"Label_NormallyOpen", "Label_NormallyClose"}, 0},
        {"CB_RingNum", &P::RingNum, "Label_PRingNumbers", "Label_FRingNumbers", {},
         {"Label_RingOnce", "Label_RingTwice", "Label_RingThrice", "Label_CycleRing"}, 1},
    };
    return fields;
}

} // namespace

// FRows is created with FGBDevParam as its parent, so the group box must already exist; the header
// declares FGBDevParam before FRows, which keeps that order.
TPageParam::TPageParam(TDeviceWorkspace &Workspace, TParamPage &Page)
    : TWorkPageWidget(Workspace),
      FPage(Page),
      FGBDevParam(new QGroupBox(this)),
      FRows(std::make_unique<TParamRows>(FGBDevParam)),
      FBtnResetParams(NotedButton("Btn_ResetParams", "Btn_ResetParams", "Label_PRestoreToDefault", this)),
      FBtnParameterDownload(
          NotedButton("Btn_ParameterDownload", "Btn_ParameterDownload", "Label_PDownLoadParam", this))
{
    setObjectName(QStringLiteral("Page_Param"));
    FGBDevParam->setObjectName(QStringLiteral("GB_DevParam"));
    // Every change of a value, typed or filled by a read, marks the document.
    FBinding.Build(Fields(), *FRows, FGBDevParam, [this] { Run([this] { MarkChanged(); }); });
    // Stretches the grid row whose index equals the field count, nine here, so spare height
    // collects below the rows rather than between them.
    FRows->Layout()->setRowStretch(int(Fields().size()), 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->setSpacing(12);
    // Only the group box takes spare height; the button bar keeps its natural height at the
    // bottom.
    page->addWidget(FGBDevParam, 1);
    page->addWidget(NotedButtonBar({FBtnResetParams, FBtnParameterDownload}, this));

    connect(FBtnResetParams.Button, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ResetParamsClick(); }); });
    connect(FBtnParameterDownload.Button, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ParameterDownloadClick(); }); });
    // The page may call ShowParams or CollectParams from now on, so this comes after all setup.
    Page.SetView(*this);
}

TPageParam::~TPageParam() = default;

void TPageParam::ApplyLanguage()
{
    FGBDevParam->setTitle(Txt::Label_GBDevParam);
    FRows->ApplyLanguage();
    FBinding.ApplyLanguage();
    FBtnResetParams.ApplyLanguage();
    FBtnParameterDownload.ApplyLanguage();
}

void TPageParam::ShowParams(const TParamValues &Values)
{
    FBinding.Show(Values);
}

TParamValues TPageParam::CollectParams()
{
    // Starts from a default TParamValues; any member the binding does not write keeps that
    // default. The Advance page differs: it starts from the values last shown.
    TParamValues values;
    FBinding.Collect(values);
    return values;
}
