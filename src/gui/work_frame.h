#pragma once

#include <functional>
#include <memory>

#include "gui/base_form.h"
#include "workspace/workspace_view.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TDeviceLink;
class TDeviceWorkspace;
class TPageAccess;
class TPageAdvParam;
class TPageDebug;
class TPageInfo;
class TPageParam;
class TPageRoomTable;
class TPageTrace;
class TPrompts;

// The device workspace that fills the main window: the Upload bar with its
// status label and progress bar above the seven pages. It owns the core's
// TDeviceWorkspace and is its view; each page shows what belongs to it.
class TDefDeviceWorkFrame : public TBaseFrame, public TWorkspaceView {
    Q_OBJECT
public:
    // Page indexes of WorkPage.
    enum { PageInfo, PageParam, PageAdvParam, PageAccess, PageRoomTable, PageDebug, PageTrace };

    TDefDeviceWorkFrame(TDeviceLink &Link, TPrompts &Prompts, QWidget *Parent = nullptr);
    ~TDefDeviceWorkFrame() override;

    TDeviceWorkspace &Workspace() { return *FWorkspace; }
    TPrompts &Prompts() { return FPrompts; }
    // Runs a slot's body through the one handler wrapper.
    bool Run(const std::function<void()> &Body);

    void ApplyLanguage() override;
    // The main window's link display: which of the two link labels shows.
    void ShowLinked(bool Linked);
    // Marks the document changed; nothing before the workspace exists.
    void MarkChanged();
    // At close: the quick card scan stops and its box is unticked.
    void StopCardScan();

    QProgressBar *ProgressBar() const { return FProgressBar; }
    QLabel *Label_UploadTip() const { return FLabelUploadTip; }
    QTabWidget *WorkPage() const { return FWorkPage; }

signals:
    // The application title and the main window's caption.
    void DocumentTitleChanged(const QString &Title);

public:
    // ---- TWorkspaceView
    void ShowDeviceInfo(const TDeviceInfoTexts &Texts) override;
    void SetDocumentTitle(const QString &Title) override;
    void ShowParams(const TParamValues &Values) override;
    TParamValues CollectParams() override;
    void ShowTags(const TTagValues &Values) override;
    TTagValues CollectTags() override;
    void ShowAdvParams(const TAdvParamValues &Values) override;
    TAdvParamValues CollectAdvParams() override;
    void CommitRoomTableEdit() override;
    void SetVoltageColumnsShown(bool Shown) override;
    void RefreshDebugGrid() override;
    void SetTraceRunning(bool Running) override;
    void SetTraceTimer(bool On) override;
    void SetCardCount(int Count) override;
    void SetCurrentAccessFileLabel(const QString &Text) override;
    void FocusCardNoCell() override;
    void SetQuickCardNo(const QString &Text) override;
    void FocusQuickCardNo() override;
    void SetScanFromDevice(bool Ticked) override;
    void SetScanTimer(bool On) override;
    void UnbrokenWriteBegun(const QString &What, int Total) override;
    void UnbrokenWriteProgress(int Written) override;
    void UnbrokenWriteEnded() override;
    bool ShowCardView(TCardViewMode Mode, TCardViewLogic &Logic) override;
    bool RunCardInputDialog(TCardInputLogic &Logic) override;
    void RunMasterCardDialog(TMasterCardLogic &Logic) override;

private:
    void WorkPageChange(int Index);

    TPrompts &FPrompts;
    QPushButton *FBtnUpload;
    QLabel *FLabelUploadTip;
    QProgressBar *FProgressBar;
    QTabWidget *FWorkPage;
    TPageInfo *FPageInfo;
    TPageParam *FPageParam;
    TPageAdvParam *FPageAdvParam;
    TPageAccess *FPageAccess;
    TPageRoomTable *FPageRoomTable;
    TPageDebug *FPageDebug;
    TPageTrace *FPageTrace;
    int FCurrentPage = PageInfo;
    bool FKeepingPage = false;
    // Last: created once the pages exist, since it shows itself at once.
    std::unique_ptr<TDeviceWorkspace> FWorkspace;
};
