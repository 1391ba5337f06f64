/*
 * Builds the device workspace frame in a fixed order: the core TDeviceWorkspace first, then the
 * frame as its document view, then each page widget on the workspace and its core page, and only
 * then starts the workspace and applies the texts. FTabs is the one table behind tab order,
 * captions, Upload visibility and page lookups, so its index equals the QTabWidget index
 * everywhere. Every tab change passes through WorkPageChange, which asks the workspace about the
 * page being left; when it refuses, the old tab is put back under the FKeepingPage guard.
 */
#include "gui/pages/work_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/widgets/gui_action.h"
#include "gui/pages/page_access.h"
#include "gui/pages/page_advparam.h"
#include "gui/pages/page_debug.h"
#include "gui/pages/page_info.h"
#include "gui/pages/page_param.h"
#include "gui/pages/page_roomtable.h"
#include "gui/pages/page_trace.h"
#include "gui/widgets/page_widgets.h"
#include "l10n/language_str.h"
#include "workspace/workspace.h"

namespace {

// The Room Table page has no named text.
const QString RoomTableCaption = QStringLiteral("Room Table");

// Names for the UploadShown column of the FTabs rows below.
constexpr bool WithUpload = true;
constexpr bool WithoutUpload = false;

} // namespace

TDefDeviceWorkFrame::TDefDeviceWorkFrame(TDeviceLink &Link, TPrompts &Prompts, QWidget *Parent)
    : TBaseFrame(Parent), FPrompts(Prompts), FWorkspace(std::make_unique<TDeviceWorkspace>(Link, Prompts))
{
    setObjectName(QStringLiteral("DefDeviceWorkFrame"));
    // Attached before any page is built or the workspace started, so SetDocumentTitle calls from
    // either reach DocumentTitleChanged.
    FWorkspace->SetDocumentView(*this);

    FBtnUpload = new QPushButton(this);
    FBtnUpload->setObjectName(QStringLiteral("Btn_Upload"));
    FBtnUpload->setMinimumWidth(110);
    FLabelUploadTip = new QLabel(this);
    FLabelUploadTip->setObjectName(QStringLiteral("Label_UploadTip"));
    ShowsValue(FLabelUploadTip);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setFixedWidth(260);
    FProgressBar->setVisible(false);
    // The bar comes and goes; the row keeps its height.
    FBtnUpload->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    // Each page is the view of its core page from here on.
    TDeviceWorkspace &ws = *FWorkspace;
    // Also kept in their own members, since ShowLinked, StopCardScan, ShowCardFilePage and
    // WorkPageChange call these two directly.
    FPageInfo = new TPageInfo(ws, ws.InfoPage());
    FPageAccess = new TPageAccess(ws, ws.CardFilePage(), ws.DeviceCardPage());
    // Captions are pointers that each ApplyLanguage reads again, so a language switch changes them
    // in place; the Room Table row points at its fixed caption.
    FTabs = {
        {TWorkPage::Info, FPageInfo, &Txt::Label_PageInfo, WithUpload},
        {TWorkPage::Param, new TPageParam(ws, ws.ParamPage()), &Txt::Label_PageParam, WithUpload},
        {TWorkPage::AdvParam, new TPageAdvParam(ws, ws.AdvParamPage()), &Txt::Label_PageAdvParam, WithUpload},
        {TWorkPage::Access, FPageAccess, &Txt::Label_PageAccess, WithoutUpload},
        {TWorkPage::RoomTable, new TPageRoomTable(ws, ws.RoomTablePage()), &RoomTableCaption, WithUpload},
        {TWorkPage::Debug, new TPageDebug(ws, ws.DebugPage()), &Txt::Label_PageDebug, WithoutUpload},
        {TWorkPage::Trace, new TPageTrace(ws, ws.TracePage()), &Txt::Label_PageTrace, WithoutUpload},
    };
    FWorkPage = new QTabWidget(this);
    FWorkPage->setObjectName(QStringLiteral("WorkPage"));
    for (const TTab &tab : FTabs)
        FWorkPage->addTab(tab.Widget, QString());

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

    connect(FBtnUpload, &QPushButton::clicked, this, [this] { Run([this] { FWorkspace->Btn_UploadClick(); }); });
    // Connected only after the tabs exist, so selecting the first tab does not pass through
    // WorkPageChange; FCurrentTab's 0 and the button's default visibility already fit the Info
    // row.
    connect(FWorkPage, &QTabWidget::currentChanged, this, [this](int Index) { Run([this, Index] { WorkPageChange(Index); }); });
    // The next and the previous page from anywhere in the window, the Upload
    // button included, as the tabs themselves take them only from a page.
    const auto turnPage = [this](int Step) {
        const int count = FWorkPage->count();
        // Adding count keeps the left operand non-negative, because % of a negative number is
        // negative in C++. With seven tabs, Step -1 from tab 0 gives (0 - 1 + 7) % 7 = 6, the last
        // tab.
        FWorkPage->setCurrentIndex((FWorkPage->currentIndex() + Step + count) % count);
    };
    for (const auto &[keys, step] : {std::pair {QKeySequence(QKeySequence::NextChild), 1},
                                     std::pair {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                     std::pair {QKeySequence(QKeySequence::PreviousChild), -1},
                                     std::pair {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // An init-capture copies step, since a structured binding cannot be captured by name
        // before C++20.
        connect(shortcut, &QShortcut::activated, this, [turnPage, step = step] { turnPage(step); });
    }

    // Started only once every page has attached itself as its core page's view.
    FWorkspace->Start();
    ApplyLanguage();
}

TDefDeviceWorkFrame::~TDefDeviceWorkFrame() = default;

bool TDefDeviceWorkFrame::Run(const std::function<void()> &Body)
{
    return RunGuiAction(FPrompts, Body);
}

void TDefDeviceWorkFrame::ApplyLanguage()
{
    FBtnUpload->setText(Txt::Btn_Upload);
    FBtnUpload->setToolTip(Txt::Btn_UploadHint);
    FLabelUploadTip->setAccessibleDescription(Txt::Label_WorkStatus);
    FProgressBar->setAccessibleName(Txt::Label_WorkProgress);
    // Index i fits both FTabs and FWorkPage because the tabs were added from FTabs in order.
    for (int i = 0; i < int(FTabs.size()); ++i) {
        FWorkPage->setTabText(i, *FTabs[std::size_t(i)].Caption);
        FTabs[std::size_t(i)].Widget->ApplyLanguage();
    }
    FWorkspace->ApplyLanguage();
}

void TDefDeviceWorkFrame::ShowLinked(bool Linked)
{
    FPageInfo->ShowLinked(Linked);
}

void TDefDeviceWorkFrame::StopCardScan()
{
    FPageAccess->StopCardScan();
}

std::vector<TWorkPage> TDefDeviceWorkFrame::TabPages() const
{
    std::vector<TWorkPage> pages;
    for (const TTab &tab : FTabs)
        pages.push_back(tab.Page);
    return pages;
}

int TDefDeviceWorkFrame::TabOf(TWorkPage Page) const
{
    for (int i = 0; i < int(FTabs.size()); ++i)
        if (FTabs[std::size_t(i)].Page == Page)
            return i;
    return -1;
}

void TDefDeviceWorkFrame::ShowCardFilePage()
{
    // setCurrentIndex runs WorkPageChange at once through currentChanged, so FCurrentTab
    // afterwards shows whether Access really came to the front. If Access was already in front, no
    // change fires and the file pager still shows.
    FWorkPage->setCurrentIndex(TabOf(TWorkPage::Access));
    // A page that may not be left (a running trace) stays in front.
    if (FTabs[std::size_t(FCurrentTab)].Page == TWorkPage::Access)
        FPageAccess->ShowFilePager();
}

void TDefDeviceWorkFrame::WorkPageChange(int Index)
{
    // Set while a refused change is undone: the restoring setCurrentIndex fires currentChanged
    // again, and that call must not ask the workspace a second time.
    if (FKeepingPage)
        return;
    // The tab has already changed; when the page left may not be left (a
    // trace that would not stop), it comes back before anything is painted.
    if (!FWorkspace->WorkPageChanging(FTabs[std::size_t(FCurrentTab)].Page)) {
        FKeepingPage = true;
        FWorkPage->setCurrentIndex(FCurrentTab);
        FKeepingPage = false;
        return;
    }
    // FCurrentTab moves only once the change is accepted, so it names the page that stays in
    // front.
    FCurrentTab = Index;
    const TTab &tab = FTabs[std::size_t(Index)];
    FBtnUpload->setVisible(tab.UploadShown);
    FPageAccess->WorkPageChanged(tab.Page == TWorkPage::Access);
}
