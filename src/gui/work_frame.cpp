/*
 * Builds the device workspace frame: the Upload row and a tab widget holding the seven pages, then
 * the core workspace, which needs the pages to exist because it shows its values at once. Every
 * button and tab slot goes through Run, so errors are handled the same way everywhere. The
 * TWorkspaceView methods pass each request on to the page that owns that part of the screen. A tab
 * switch goes through WorkPageChange, which asks the workspace whether the page being left may be
 * left and switches back when it may not.
 */
#include "gui/work_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/gui_action.h"
#include "gui/page_access.h"
#include "gui/page_advparam.h"
#include "gui/page_debug.h"
#include "gui/page_info.h"
#include "gui/page_param.h"
#include "gui/page_roomtable.h"
#include "gui/page_trace.h"
#include "l10n/language_str.h"
#include "workspace/workspace.h"

TDefDeviceWorkFrame::TDefDeviceWorkFrame(TDeviceLink &Link, TPrompts &Prompts, QWidget *Parent)
    : TBaseFrame(Parent), FPrompts(Prompts)
{
    setObjectName(QStringLiteral("DefDeviceWorkFrame"));

    FBtnUpload = new QPushButton(this);
    FBtnUpload->setObjectName(QStringLiteral("Btn_Upload"));
    FBtnUpload->setMinimumWidth(110);
    FLabelUploadTip = new QLabel(this);
    FLabelUploadTip->setObjectName(QStringLiteral("Label_UploadTip"));
    FLabelUploadTip->setAccessibleName(QStringLiteral("Status"));
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setAccessibleName(QStringLiteral("Progress"));
    FProgressBar->setFixedWidth(260);
    FProgressBar->setVisible(false);
    // The bar comes and goes; the row keeps its height.
    FBtnUpload->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    FWorkPage = new QTabWidget(this);
    FWorkPage->setObjectName(QStringLiteral("WorkPage"));
    // Each page is given the frame rather than the workspace, because the workspace is only made
    // further down.
    FPageInfo = new TPageInfo(*this);
    FPageParam = new TPageParam(*this);
    FPageAdvParam = new TPageAdvParam(*this);
    FPageAccess = new TPageAccess(*this);
    FPageRoomTable = new TPageRoomTable(*this);
    FPageDebug = new TPageDebug(*this);
    FPageTrace = new TPageTrace(*this);
    // The tabs must be added in the order of the Page enum: ApplyLanguage sets tab texts by those
    // indexes, and WorkPageChange turns the tab index into a TWorkPage.
    for (QWidget *page : std::initializer_list<QWidget *> {FPageInfo, FPageParam, FPageAdvParam, FPageAccess,
                                                          FPageRoomTable, FPageDebug, FPageTrace})
        FWorkPage->addTab(page, QString());

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(12);
    bar->addWidget(FBtnUpload);
    bar->addWidget(FLabelUploadTip, 1);
    bar->addWidget(FProgressBar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(6);
    layout->addLayout(bar);
    layout->addWidget(FWorkPage, 1);
    // The bar's height with or without the progress bar.
    FLabelUploadTip->setMinimumHeight(FBtnUpload->sizeHint().height());

    // The workspace is reached only when the button is clicked, and by then it exists.
    connect(FBtnUpload, &QPushButton::clicked, this, [this] { Run([this] { FWorkspace->Btn_UploadClick(); }); });
    // Switching tabs runs through the same wrapper as a button click.
    connect(FWorkPage, &QTabWidget::currentChanged, this, [this](int Index) { Run([this, Index] { WorkPageChange(Index); }); });

    // The one place the core's workspace is made; it shows its defaults at once.
    FWorkspace = std::make_unique<TDeviceWorkspace>(Link, *this, Prompts);
    // This has to follow the workspace's creation, since ApplyLanguage ends by calling it.
    ApplyLanguage();
}

// Defined here, where TDeviceWorkspace is a complete type, so that the unique_ptr can delete it.
TDefDeviceWorkFrame::~TDefDeviceWorkFrame() = default;

bool TDefDeviceWorkFrame::Run(const std::function<void()> &Body)
{
    // The result is passed on to callers that want it; TWorkPageWidget::Run ignores it.
    return RunGuiAction(FPrompts, Body);
}

void TDefDeviceWorkFrame::ApplyLanguage()
{
    FBtnUpload->setText(Txt::Btn_Upload);
    FBtnUpload->setToolTip(Txt::Btn_UploadHint);
    FWorkPage->setTabText(PageInfo, Txt::Label_PageInfo);
    FWorkPage->setTabText(PageParam, Txt::Label_PageParam);
    FWorkPage->setTabText(PageAdvParam, Txt::Label_PageAdvParam);
    FWorkPage->setTabText(PageAccess, Txt::Label_PageAccess);
    // The Room Table page has no named text.
    FWorkPage->setTabText(PageRoomTable, QStringLiteral("Room Table"));
    FWorkPage->setTabText(PageDebug, Txt::Label_PageDebug);
    FWorkPage->setTabText(PageTrace, Txt::Label_PageTrace);
    // Tab texts are set first, then each page's own texts, then the workspace's.
    for (TWorkPageWidget *page : std::initializer_list<TWorkPageWidget *> {
             FPageInfo, FPageParam, FPageAdvParam, FPageAccess, FPageRoomTable, FPageDebug, FPageTrace})
        page->ApplyLanguage();
    FWorkspace->ApplyLanguage();
}

void TDefDeviceWorkFrame::ShowLinked(bool Linked)
{
    FPageInfo->ShowLinked(Linked);
}

void TDefDeviceWorkFrame::MarkChanged()
{
    // Pages are built before the workspace, so a call made while the constructor is still running
    // finds it null and does nothing.
    if (FWorkspace)
        FWorkspace->MarkChanged();
}

void TDefDeviceWorkFrame::StopCardScan()
{
    // The scan is stopped in the workspace first, then the Access page's box is unticked to match.
    FWorkspace->CardFilePage().Chk_ScanFromDeviceClick(false);
    FPageAccess->SetScanFromDevice(false);
}

void TDefDeviceWorkFrame::WorkPageChange(int Index)
{
    // setCurrentIndex below sends currentChanged again, and that call comes back in here. The flag
    // makes it return at once, so the workspace is not asked a second time.
    if (FKeepingPage)
        return;
    // The tab has already changed; when the page left may not be left (a
    // trace that would not stop), it comes back before anything is painted.
    if (!FWorkspace->WorkPageChanging(TWorkPage(FCurrentPage))) {
        FKeepingPage = true;
        FWorkPage->setCurrentIndex(FCurrentPage);
        FKeepingPage = false;
        return;
    }
    FCurrentPage = Index;
    // The workspace decides on which pages the Upload button appears.
    FBtnUpload->setVisible(TDeviceWorkspace::UploadVisibleOn(TWorkPage(Index)));
    // The Access page is told whether it is now the current page, and is told again when it is
    // left.
    FPageAccess->WorkPageChanged(Index == PageAccess);
}

// ---- TWorkspaceView: each page shows what belongs to it.

void TDefDeviceWorkFrame::ShowDeviceInfo(const TDeviceInfoTexts &Texts) { FPageInfo->ShowDeviceInfo(Texts); }
// The frame does not set any caption itself; whoever listens to the signal shows the title.
void TDefDeviceWorkFrame::SetDocumentTitle(const QString &Title) { emit DocumentTitleChanged(Title); }
void TDefDeviceWorkFrame::ShowParams(const TParamValues &Values) { FPageParam->ShowParams(Values); }
TParamValues TDefDeviceWorkFrame::CollectParams() { return FPageParam->CollectParams(); }
void TDefDeviceWorkFrame::ShowTags(const TTagValues &Values) { FPageInfo->ShowTags(Values); }
TTagValues TDefDeviceWorkFrame::CollectTags() { return FPageInfo->CollectTags(); }
void TDefDeviceWorkFrame::ShowAdvParams(const TAdvParamValues &Values) { FPageAdvParam->ShowAdvParams(Values); }
TAdvParamValues TDefDeviceWorkFrame::CollectAdvParams() { return FPageAdvParam->CollectAdvParams(); }
void TDefDeviceWorkFrame::CommitRoomTableEdit() { FPageRoomTable->CommitRoomTableEdit(); }
void TDefDeviceWorkFrame::SetVoltageColumnsShown(bool Shown) { FPageDebug->SetVoltageColumnsShown(Shown); }
void TDefDeviceWorkFrame::RefreshDebugGrid() { FPageDebug->RefreshDebugGrid(); }
void TDefDeviceWorkFrame::SetTraceRunning(bool Running) { FPageTrace->SetTraceRunning(Running); }
void TDefDeviceWorkFrame::SetTraceTimer(bool On) { FPageTrace->SetTraceTimer(On); }
void TDefDeviceWorkFrame::SetCardCount(int Count) { FPageAccess->SetCardCount(Count); }
void TDefDeviceWorkFrame::SetCurrentAccessFileLabel(const QString &Text) { FPageAccess->SetCurrentAccessFileLabel(Text); }
void TDefDeviceWorkFrame::FocusCardNoCell() { FPageAccess->FocusCardNoCell(); }
void TDefDeviceWorkFrame::SetQuickCardNo(const QString &Text) { FPageAccess->SetQuickCardNo(Text); }
void TDefDeviceWorkFrame::FocusQuickCardNo() { FPageAccess->FocusQuickCardNo(); }
void TDefDeviceWorkFrame::SetScanFromDevice(bool Ticked) { FPageAccess->SetScanFromDevice(Ticked); }
void TDefDeviceWorkFrame::SetScanTimer(bool On) { FPageAccess->SetScanTimer(On); }

// Nothing to show: while the writes run the window takes no input, closing
// included (the progress display lets no user event through and the close
// query waits for the operation), so nothing can break them off here.
void TDefDeviceWorkFrame::UnbrokenWriteBegun(const QString &, int) {}
void TDefDeviceWorkFrame::UnbrokenWriteProgress(int) {}
void TDefDeviceWorkFrame::UnbrokenWriteEnded() {}

// The page's result is handed straight back to the workspace.
bool TDefDeviceWorkFrame::ShowCardView(TCardViewMode Mode, TCardViewLogic &Logic)
{
    return FPageAccess->ShowCardView(Mode, Logic);
}

bool TDefDeviceWorkFrame::RunCardInputDialog(TCardInputLogic &Logic)
{
    return FPageAccess->RunCardInputDialog(Logic);
}

void TDefDeviceWorkFrame::RunMasterCardDialog(TMasterCardLogic &Logic)
{
    FPageAccess->RunMasterCardDialog(Logic);
}
