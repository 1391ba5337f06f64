#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "gui/dialogs/base_form.h"
#include "workspace/workspace_view.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TDeviceLink;
class TDeviceWorkspace;
class TPageAccess;
class TPageInfo;
class TPrompts;
class TWorkPageWidget;
enum class TWorkPage;

// The device workspace that fills the main window: the Upload bar with its
// status label and progress bar above the seven pages. It owns the core's
// TDeviceWorkspace, builds it first, then the pages on it (each page the
// view of its core page), then starts it; it shows the document's title.
class TDefDeviceWorkFrame : public TBaseFrame, public TDocumentView {
    Q_OBJECT
public:
    TDefDeviceWorkFrame(TDeviceLink &Link, TPrompts &Prompts, QWidget *Parent = nullptr);
    ~TDefDeviceWorkFrame() override;

    TDeviceWorkspace &Workspace() { return *FWorkspace; }
    TPrompts &Prompts() { return FPrompts; }
    // Runs a slot's body through the one handler wrapper.
    bool Run(const std::function<void()> &Body);

    void ApplyLanguage() override;
    // The main window's link display: which of the two link labels shows.
    void ShowLinked(bool Linked);
    // At close: the quick card scan stops and its box is unticked.
    void StopCardScan();
    // The Access Control page in front with its File Operation part.
    void ShowCardFilePage();

    QProgressBar *ProgressBar() const { return FProgressBar; }
    QLabel *Label_UploadTip() const { return FLabelUploadTip; }
    QTabWidget *WorkPage() const { return FWorkPage; }
    // The pages in tab order, and the tab of one.
    std::vector<TWorkPage> TabPages() const;
    int TabOf(TWorkPage Page) const;

    void SetDocumentTitle(const QString &Title) override { emit DocumentTitleChanged(Title); }

signals:
    // The application title and the main window's caption.
    void DocumentTitleChanged(const QString &Title);

private:
    // A tab of WorkPage, in tab order; Upload shows above some pages only.
    struct TTab {
        TWorkPage Page;
        TWorkPageWidget *Widget;
        const QString *Caption;
        bool UploadShown;
    };

    void WorkPageChange(int Index);

    TPrompts &FPrompts;
    // First: the pages are built on it.
    std::unique_ptr<TDeviceWorkspace> FWorkspace;
    QPushButton *FBtnUpload;
    QLabel *FLabelUploadTip;
    QProgressBar *FProgressBar;
    QTabWidget *FWorkPage;
    TPageInfo *FPageInfo;
    TPageAccess *FPageAccess;
    std::vector<TTab> FTabs;
    int FCurrentTab = 0;
    bool FKeepingPage = false;
};
