/*
 * Builds the Advance page as two tabs whose rows come from one table, AdvRows(), split by part
 * number 1 or 2 into a single binding. ShowAdvParams keeps a copy of the values and shows them.
 * CollectAdvParams starts from that copy and lets the binding overwrite what the rows edit, so
 * every other member returns as it was last shown. Both buttons forward through Run to
 * TAdvParamPage, and the page registers as its view last.
 */
#include "gui/pages/page_advparam.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/language_str.h"
#include "workspace/advparam_page.h"
#include "workspace/workspace.h"

// The header declares FPager, FPart1, FPart2, FRows1 and FRows2 in this order, so each row set is
// built on a part that already exists.
TPageAdvParam::TPageAdvParam(TDeviceWorkspace &Workspace, TAdvParamPage &Page)
    : TWorkPageWidget(Workspace),
      FPage(Page),
      FPager(new QTabWidget(this)),
      FPart1(new QWidget),
      FPart2(new QWidget),
      FRows1(std::make_unique<TParamRows>(FPart1)),
      FRows2(std::make_unique<TParamRows>(FPart2)),
      FBtnResetAdvParams(
          NotedButton("Btn_ResetAdvParams", "Btn_ResetParams", "Label_PAdvRestoreToDefault", this)),
      FBtnAdvParameterDownload(
          NotedButton("Btn_AdvParameterDownload", "Btn_ParameterDownload", "Label_PDownLoadAdvParam", this))
{
    setObjectName(QStringLiteral("Page_AdvParam"));
    FPager->setObjectName(QStringLiteral("AdvParamPager"));
    FPart1->setObjectName(QStringLiteral("Page_AdvParam1"));
    FPart2->setObjectName(QStringLiteral("Page_AdvParam2"));
    // addTab reparents the parentless parts into the tab widget, which then owns them; the tab
    // texts are set later by index 0 and 1.
    FPager->addTab(FPart1, QString());
    FPager->addTab(FPart2, QString());

    // Every change of an edited value, typed or filled by a read, marks the
    // document; the values shown only cannot change.
    const auto changed = [this] { Run([this] { MarkChanged(); }); };
    // Both parts feed the same binding, so one Show or Collect covers both tabs. The part number
    // selects which rows of AdvRows() go to each part.
    FBinding.Build(AdvRows(), 1, *FRows1, FPart1, changed);
    FBinding.Build(AdvRows(), 2, *FRows2, FPart2, changed);
    // Stretches the row after the last one so spare height gathers at the bottom of each tab.
    FRows1->Layout()->setRowStretch(FRows1->Count(), 1);
    FRows2->Layout()->setRowStretch(FRows2->Count(), 1);
    // Part 2's edits as wide as Part 1's lists, so both pages line up.
    FRows2->Layout()->setColumnMinimumWidth(1, 240);
    FRows1->Layout()->setColumnMinimumWidth(1, 240);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 8, 10, 10);
    page->setSpacing(10);
    page->addWidget(FPager, 1);
    page->addWidget(NotedButtonBar({FBtnResetAdvParams, FBtnAdvParameterDownload}, this));

    connect(FBtnResetAdvParams.Button, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ResetAdvParamsClick(); }); });
    connect(FBtnAdvParameterDownload.Button, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_AdvParameterDownloadClick(); }); });
    Page.SetView(*this);
}

TPageAdvParam::~TPageAdvParam() = default;

void TPageAdvParam::ApplyLanguage()
{
    FPager->setTabText(0, Txt::Label_AdvPart1);
    FPager->setTabText(1, Txt::Label_AdvPart2);
    FRows1->ApplyLanguage();
    FRows2->ApplyLanguage();
    FBinding.ApplyLanguage();
    FBtnResetAdvParams.ApplyLanguage();
    FBtnAdvParameterDownload.ApplyLanguage();
}

void TPageAdvParam::ShowAdvParams(const TAdvParamValues &Values)
{
    // The copy is taken before the binding shows the values, so CollectAdvParams always has the
    // full set to start from.
    FShown = Values;
    FBinding.Show(Values);
}

TAdvParamValues TPageAdvParam::CollectAdvParams()
{
    // Members that no edited row covers come back from FShown unchanged.
    TAdvParamValues values = FShown;
    FBinding.Collect(values);
    return values;
}
