/*
 * Lays out the Parameter page: the GB_DevParam group, whose rows FBinding builds and binds from
 * ParamRows(), sits above a bar with the restore-default and download buttons and their notes.
 * ShowParams and CollectParams pass values through FBinding in both directions. Button clicks go
 * through Run to the shared TParamPage, and the page then registers itself as that object's view.
 */
#include "gui/pages/page_param.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/language_str.h"
#include "workspace/param_page.h"
#include "workspace/workspace.h"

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
    FBinding.Build(ParamRows(), 1, *FRows, FGBDevParam, [this] { Run([this] { MarkChanged(); }); });
    // The row at index Count() takes the spare height, keeping the parameter rows above it packed
    // at the top.
    FRows->Layout()->setRowStretch(FRows->Count(), 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->setSpacing(12);
    page->addWidget(FGBDevParam, 1);
    page->addWidget(NotedButtonBar({FBtnResetParams, FBtnParameterDownload}, this));

    connect(FBtnResetParams.Button, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ResetParamsClick(); }); });
    connect(FBtnParameterDownload.Button, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ParameterDownloadClick(); }); });
    // Registering last means the core reaches this view only after the binding is built.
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
    // Starts from a default-constructed value; Collect fills in the fields the binding covers.
    TParamValues values;
    FBinding.Collect(values);
    return values;
}
