/*
 * Builds and runs the main window: menus, link status bar, device workspace frame, and the link
 * session to the door station. Menu commands and timer ticks go through Run, which hands them to
 * RunGuiAction with the window's prompts port. The link starts on the first show and on each
 * activation. A 100 ms timer then polls the session for a newly found device and for link status
 * changes, and a device reported on the communication thread is also queued back to the window.
 * Closing asks about unsaved changes, then stops the timer, the link and any demo station.
 */
#include "gui/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "app/config.h"
#include "app/demo_station.h"
#include "app/startup.h"
#include "common/user_file.h"
#include "gui/dialogs/comm_setting_form.h"
#include "gui/widgets/gui_action.h"
#include "gui/widgets/link_status_bar.h"
#include "gui/widgets/pictures.h"
#include "gui/dialogs/qt_prompts.h"
#include "gui/dialogs/view_log_form.h"
#include "gui/dialogs/window_prompts.h"
#include "gui/pages/work_frame.h"
#include "l10n/language_file.h"
#include "l10n/language_list.h"
#include "l10n/language_str.h"
#include "workspace/workspace.h"

namespace {

// Poll interval of the link monitor, ten ticks a second.
constexpr int MonitorMs = 100;

// With no port given, the window makes and owns a TQtPrompts. Either way a TWindowPrompts wraps
// the port for the busy cursor, and the window uses that wrapper.
TPrompts &ChosenPrompts(TPrompts *Given, std::unique_ptr<TQtPrompts> &Own, std::unique_ptr<TWindowPrompts> &Window)
{
    if (!Given) {
        Own = std::make_unique<TQtPrompts>();
        Given = Own.get();
    }
    Window = std::make_unique<TWindowPrompts>(*Given);
    return *Window;
}

} // namespace

TMainForm::TMainForm(TPrompts *Prompts, QWidget *Parent)
    : QMainWindow(Parent),
      FPrompts(ChosenPrompts(Prompts, FOwnPrompts, FWindowPrompts))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(ProgramIcon());
    // Fixed size: minimise and close, no maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    BuildMenu();
    FLinkBar = new TLinkStatusBar(this);
    setStatusBar(FLinkBar);

    FRS485MonTimer = new QTimer(this);
    FRS485MonTimer->setObjectName(QStringLiteral("RS485MonTimer"));
    FRS485MonTimer->setInterval(MonitorMs);
    // Ticks go through Run like menu commands, so their errors reach the same prompts.
    connect(FRS485MonTimer, &QTimer::timeout, this, [this] { Run([this] { RS485MonTimerTimer(); }); });
    // Comes on the communication thread; the window is reached through its
    // event queue only. The session stops its thread before the window goes.
    FLinkSession.SetOnNewDevice([this] {
        // Posts the call to the window's event queue, so HandleNewDevice runs on the GUI thread in
        // a later turn.
        QMetaObject::invokeMethod(this, [this] { Run([this] { HandleNewDevice(); }); }, Qt::QueuedConnection);
    });

    FFrame = new TDefDeviceWorkFrame(FLinkSession.Link(), FPrompts, this);
    setCentralWidget(FFrame);
    // Only the window's own TQtPrompts gets the main window and progress controls; a port passed
    // in is left as it is.
    if (FOwnPrompts) {
        FOwnPrompts->SetMainWindow(this);
        FOwnPrompts->SetProgressControls(FFrame->ProgressBar(), FFrame->Label_UploadTip());
    }
    connect(FFrame, &TDefDeviceWorkFrame::DocumentTitleChanged, this, &TMainForm::SetShownTitle);
    setAcceptDrops(true);
    // The window opens on a new device document.
    Run([this] { FFrame->Workspace().NewDevice(); });

    // The menu mark, language file and texts must be in place before ApplyLanguage, which sets
    // every caption from the loaded texts.
    MarkConfiguredLanguage();
    LoadLanguageFile(LanguageFilePath(GetLanguageCode()));
    LoadLanguageTexts();
    ApplyLanguage();
    FFrame->ApplyLanguage();

    // The client area (workspace and status bar) is fixed; the menu bar
    // comes on top of it.
    setFixedSize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect box(QPoint(0, 0), size());
        // Centres the window in the primary screen's available area.
        box.moveCenter(screen->availableGeometry().center());
        move(box.topLeft());
    }
}

TMainForm::~TMainForm()
{
    // The timer and session stop first, so no tick and no session callback arrives while the frame
    // is being deleted.
    FRS485MonTimer->stop();
    FLinkSession.Stop();
    // The workspace uses the link and the prompts port, which go before the
    // child widgets do.
    delete takeCentralWidget();
    FFrame = nullptr;
}

bool TMainForm::Run(const std::function<void()> &Body)
{
    return RunGuiAction(FPrompts, Body);
}

void TMainForm::BuildMenu()
{
    auto action = [this](QMenu *Menu, const char *Name, void (TMainForm::*Handler)()) {
        // Captions stay empty until ApplyLanguage fills them.
        QAction *a = Menu->addAction(QString());
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, [this, Handler] { Run([this, Handler] { (this->*Handler)(); }); });
        return a;
    };
    auto menu = [this](QMenu *Parent, const char *Name) {
        QMenu *m = Parent ? Parent->addMenu(QString()) : menuBar()->addMenu(QString());
        m->setObjectName(QLatin1String(Name));
        return m;
    };

    FMMFile = menu(nullptr, "MM_File");
    FMMFileNew = action(FMMFile, "MM_File_New", &TMainForm::MM_File_NewClick);
    FMMFileOpen = action(FMMFile, "MM_File_Open", &TMainForm::MM_File_OpenClick);
    FMMFileSave = FMMFile->addAction(QString());
    FMMFileSave->setObjectName(QStringLiteral("MM_File_Save"));
    connect(FMMFileSave, &QAction::triggered, this, [this] { Run([this] { FFrame->Workspace().Save(); }); });
    FMMFileSaveAs = FMMFile->addAction(QString());
    FMMFileSaveAs->setObjectName(QStringLiteral("MM_File_SaveAs"));
    connect(FMMFileSaveAs, &QAction::triggered, this, [this] { Run([this] { FFrame->Workspace().SaveAs(); }); });
    FMMFile->addSeparator();
    FMMFileExit = FMMFile->addAction(QString());
    FMMFileExit->setObjectName(QStringLiteral("MM_File_Exit"));
    // Closing goes through the close query.
    connect(FMMFileExit, &QAction::triggered, this, &QWidget::close);

    FMMSetting = menu(nullptr, "MM_Setting");
    FMMSettingCom = action(FMMSetting, "MM_Setting_Com", &TMainForm::ShowCommSettings);
    FMMSettingLanguage = menu(FMMSetting, "MM_Setting_Language");
    FLanguageGroup = new QActionGroup(this);
    // Checking one language unchecks the others.
    FLanguageGroup->setExclusive(true);
    for (const TLanguage &language : Languages()) {
        const QString code = QLatin1String(language.Code);
        QAction *action = FMMSettingLanguage->addAction(language.OwnName);
        action->setObjectName(QStringLiteral("MM_Setting_Language_") + QLatin1String(language.Name));
        action->setCheckable(true);
        FLanguageGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, code] { Run([this, code] { SwitchLanguage(code); }); });
        FLanguageItems.push_back({code, action});
    }
    // The first language is checked until MarkConfiguredLanguage checks the configured one.
    FLanguageItems.front().Action->setChecked(true);

    FMMHelp = menu(nullptr, "MM_Help");
    FMMHelpContent = action(FMMHelp, "MM_Help_Content", &TMainForm::MM_Help_ContentClick);
    FMMHelpViewLog = action(FMMHelp, "MM_Help_ViewLog", &TMainForm::MM_Help_ViewLogClick);
}

void TMainForm::MarkConfiguredLanguage()
{
    CheckLanguageItem(ConfiguredLanguageCode());
}

void TMainForm::CheckLanguageItem(const QString &Code)
{
    for (TLanguageItem &item : FLanguageItems)
        if (Code.compare(item.Code, Qt::CaseInsensitive) == 0)
            item.Action->setChecked(true);
}

void TMainForm::ApplyLanguage()
{
    FMMFile->setTitle(Txt::Label_MM_File);
    FMMFileNew->setText(Txt::Label_MM_File_New);
    FMMFileOpen->setText(Txt::Label_MM_File_Open);
    FMMFileSave->setText(Txt::Label_MM_File_Save);
    FMMFileSaveAs->setText(Txt::Label_MM_File_SaveAs);
    FMMFileExit->setText(Txt::Label_MM_File_Exit);
    FMMSetting->setTitle(Txt::Label_MM_Setting);
    FMMSettingCom->setText(Txt::Label_MM_Setting_Com);
    FMMSettingLanguage->setTitle(Txt::Label_MM_Setting_Language);
    // A language is offered when its file is there; its name needs none.
    for (TLanguageItem &item : FLanguageItems)
        item.Action->setVisible(LanguageFileExists(LanguageFilePath(item.Code)));
    FMMHelp->setTitle(Txt::Label_MM_Help);
    FMMHelpContent->setText(Txt::Label_MM_Help_Content);
    FMMHelpViewLog->setText(Txt::Label_MM_Help_ViewLog);
    FLinkBar->ApplyLanguage();
}

// ---- showing, activation, closing

void TMainForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // Only the first show emits FirstShown and schedules the start file and the link.
    if (FShown)
        return;
    FShown = true;
    emit FirstShown();
    if (!FStartFile.isEmpty())
        QTimer::singleShot(0, this, [this] { OpenGivenFile(FStartFile); });
    // A window manager may never activate the window (or not at once): the
    // link starts when it is first shown as well.
    QTimer::singleShot(0, this, [this] { Run([this] { FormActivate(); }); });
}

void TMainForm::changeEvent(QEvent *Event)
{
    QMainWindow::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        Run([this] { FormActivate(); });
}

void TMainForm::FormActivate()
{
    // Once a close has been accepted, a late activation does not start the link again.
    if (FClosed)
        return;
    // Runs on the first show and on each activation, with the port read anew each time.
    FLinkSession.Start(LinkPort(), ConfigBaud);
    if (!FRS485MonTimer->isActive())
        FRS485MonTimer->start();
}

TLinkPort TMainForm::LinkPort() const
{
    // In demo mode the demo's port stands in for the configured one.
    if (FDemo)
        return FDemoPort;
    return ConfiguredLinkPort(ConfigPort, ConfigUseNetwork, ConfigNetAddress);
}

bool TMainForm::StartDemo(QString &Error)
{
    // If Start fails, nothing in the window changes and Error holds the reason.
    auto demo = std::make_unique<TDemoStation>();
    if (!demo->Start(Error))
        return false;
    // The demo is reached as a network port at its Url, with the configured serial port left as it
    // is.
    FDemoPort = ConfiguredLinkPort(ConfigPort, true, demo->Url());
    FDemo = std::move(demo);
    // The port dialog would write the user's Config.xml and leave the demo.
    FMMSettingCom->setEnabled(false);
    FLinkBar->SetDemo(true);
    SetShownTitle(windowTitle());
    // A running link moves to the demo at once. Otherwise the next FormActivate starts it, because
    // LinkPort now returns the demo port.
    if (FLinkSession.Running())
        FLinkSession.Restart(FDemoPort, ConfigBaud);
    return true;
}

void TMainForm::SetShownTitle(const QString &Title)
{
    // With a demo text of "Demo", "Unnamed" becomes "Unnamed [Demo]". The endsWith check keeps a
    // title that already carries the mark from getting it twice.
    const QString mark = QStringLiteral(" [%1]").arg(Txt::APP_Demo);
    QString shown = Title;
    if (FDemo && !shown.endsWith(mark))
        shown += mark;
    setWindowTitle(shown);
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    // A sequence running under the progress display finishes first.
    if (FFrame->Workspace().OperationRunning() || !Run([this] { QuerySaveChanges(); })) {
        Event->ignore();
        return;
    }
    FRS485MonTimer->stop();
    FLinkSession.Stop();
    if (FDemo)
        FDemo->Stop();
    // Any running card scan stops as well, through Run so that its errors are reported.
    Run([this] { FFrame->StopCardScan(); });
    FClosed = true;
    Event->accept();
}

void TMainForm::QuerySaveChanges()
{
    FFrame->Workspace().QuerySaveChanges();
}

// ---- files handed to the program

void TMainForm::OpenGivenFile(const QString &FileName)
{
    // FileName is captured by reference, which holds only because Run calls the body before
    // returning.
    Run([this, &FileName] {
        if (FFrame->Workspace().OpenGivenFile(FileName) == TGivenFileKind::Cards)
            FFrame->ShowCardFilePage();
    });
}

QString TMainForm::DroppedFile(const QMimeData *Data) const
{
    // Not while a device operation runs: its steps own the document.
    if (!Data || FFrame->Workspace().OperationRunning() || !Data->hasUrls())
        return QString();
    const QList<QUrl> urls = Data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString file = urls.first().toLocalFile();
    return GivenFileKind(file) == TGivenFileKind::Unknown ? QString() : file;
}

void TMainForm::dragEnterEvent(QDragEnterEvent *Event)
{
    // Accepting the enter event makes the cursor show that a drop is allowed.
    if (!DroppedFile(Event->mimeData()).isEmpty())
        Event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *Event)
{
    const QString file = DroppedFile(Event->mimeData());
    if (file.isEmpty())
        return;
    Event->acceptProposedAction();
    // The drag source waits for the drop to end; the questions and the
    // file's errors come after it, on the window's own turn.
    QMetaObject::invokeMethod(this, [this, file] { OpenGivenFile(file); }, Qt::QueuedConnection);
}

// ---- link display

void TMainForm::RS485MonTimerTimer()
{
    // HandleNewDevice returns before taking the device while a modal box or an operation is
    // active. The device stays with the session, so each tick tries again.
    HandleNewDevice();
    // ShowStatus reports Same when nothing changed, so the frame is updated only when the link
    // comes or goes.
    switch (FLinkBar->ShowStatus(FLinkSession.Status())) {
    case TLinkStatusBar::TShown::Linked:
        FFrame->ShowLinked(true);
        break;
    case TLinkStatusBar::TShown::Unlinked:
        FFrame->ShowLinked(false);
        // Losing the link also clears the shown device information.
        FFrame->Workspace().InfoPage().ClearDevInfo();
        break;
    case TLinkStatusBar::TShown::Same:
        break;
    }
}

// ---- a newly found door station

void TMainForm::HandleNewDevice()
{
    // FInNewDevice stops re-entry: a box raised inside WM_NewDevice runs an event loop in which a
    // tick could call this again.
    if (FInNewDevice || FFrame->Workspace().OperationRunning() || QApplication::activeModalWidget())
        return;
    const std::optional<TDeviceIdentity> device = FLinkSession.TakeNewDevice();
    if (!device)
        return;
    FInNewDevice = true;
    // The device is captured by reference, which is valid because Run calls the body before
    // returning.
    Run([this, &device] { WM_NewDevice(*device); });
    FInNewDevice = false;
}

void TMainForm::WM_NewDevice(const TDeviceIdentity &Device)
{
    // A device whose model is not valid gets an error and is not checked further.
    if (!Device.ModelValid) {
        FPrompts.ShowError(Txt::APP_InvalidDeviceLink);
        return;
    }
    FFrame->Workspace().CheckNewDevice();
}

// ---- menu commands

void TMainForm::MM_File_NewClick()
{
    QuerySaveChanges();
    FFrame->Workspace().NewDevice();
    // The title falls back to the unnamed document.
    SetShownTitle(ApplicationTitleText(Txt::APP_UnNamed));
}

void TMainForm::MM_File_OpenClick()
{
    QuerySaveChanges();
    FFrame->Workspace().LoadFromFile();
}

void TMainForm::ShowCommSettings()
{
    TCommSettingForm dialog(FPrompts, this);
    // Cancel leaves both the configuration and the link untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    // A failed save is reported, but the link still restarts with the settings now held in memory.
    if (!SaveConfig(&error))
        FPrompts.ShowError(error);
    FLinkSession.Restart(LinkPort(), ConfigBaud);
}

void TMainForm::SwitchLanguage(const QString &Code)
{
    // An unknown code changes nothing.
    const int index = FindLanguage(Code);
    if (index < 0)
        return;
    // The file path comes from GetLanguageCode, which is called after LanguageIndex changes.
    LanguageIndex = index;
    LoadLanguageFile(LanguageFilePath(GetLanguageCode()));
    LoadLanguageTexts();
    CheckLanguageItem(Code);
    ApplyLanguage();
    FFrame->ApplyLanguage();
    QString error;
    // The configuration is saved after the switch; if saving fails, the error is shown and the new
    // language stays.
    if (!SaveConfig(&error))
        FPrompts.ShowError(error);
}

void TMainForm::MM_Help_ContentClick()
{
    const QString path = ProgramFolder() + QStringLiteral("KZConfig_VZR40.pdf");
    // The manual opens only when it is a regular file; otherwise the command does nothing.
    if (UserFile(path).Kind == TUserFileKind::Regular)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TMainForm::MM_Help_ViewLogClick()
{
    // The dialog gets the lines once, so lines that arrive while it is open are not shown in it.
    const QStringList lines = FLinkSession.TakeLogLines();
    TViewLogForm dialog(FPrompts, this);
    dialog.SetLines(lines);
    dialog.exec();
}
