#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QMainWindow>

#include "workspace/link_session.h"

class QAction;
class QActionGroup;
class QMimeData;
class QMenu;
class QTimer;
class TDefDeviceWorkFrame;
class TDemoStation;
class TLinkStatusBar;
class TPrompts;
class TQtPrompts;
class TWindowPrompts;

// The program's window: menu, the device workspace and the status bar that
// shows whether the serial port is open and a door station linked. It owns
// the link session, starts it when first shown or activated and stops it
// when closed.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 926;
    static constexpr int ClientHeight = 608;

    // Prompts: the port the window and its workspace talk to the user
    // through; none gives Qt's message boxes and file dialogs.
    explicit TMainForm(TPrompts *Prompts = nullptr, QWidget *Parent = nullptr);
    ~TMainForm() override;

    TLinkSession &LinkSession() { return FLinkSession; }
    TLinkStatusBar &LinkBar() const { return *FLinkBar; }
    TDefDeviceWorkFrame *DefDeviceWorkFrame() const { return FFrame; }
    TPrompts &Prompts() const { return FPrompts; }
    // The link runs and a door station of this program's model answers.
    bool DeviceLinked() const { return FLinkSession.Status().ModelValid; }

    void ApplyLanguage();
    void QuerySaveChanges();
    // A file named when the program starts or dropped on the window: the
    // workspace opens it as its kind says; an access-card file is then
    // shown on the Access Control page's File Operation part.
    void OpenGivenFile(const QString &FileName);
    // The file named on the command line, opened once the window is first
    // shown (its questions and errors then have a window to sit on).
    void OpenWhenShown(const QString &FileName) { FStartFile = FileName; }
    void ShowCommSettings();
    // "--demo": links to a simulated door station started for this window
    // and says so in the title and the status bar; Config.xml's port stays
    // as it is. False with Error when the simulator cannot be started.
    bool StartDemo(QString &Error);
    bool Demo() const { return FDemo != nullptr; }
    void SwitchLanguage(const QString &Code);

signals:
    // The first time the window is shown; the splash goes then.
    void FirstShown();

protected:
    void showEvent(QShowEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private:
    // The language menu's items, one per language of Languages(), in its
    // order.
    struct TLanguageItem {
        QString Code;
        QAction *Action = nullptr;
    };

    void BuildMenu();
    void MarkConfiguredLanguage();
    void CheckLanguageItem(const QString &Code);
    bool Run(const std::function<void()> &Body);
    void FormActivate();
    // The configured port, or the simulator's in the demo.
    TLinkPort LinkPort() const;
    void SetShownTitle(const QString &Title);
    // The one local file of a drag the window takes, or an empty string.
    QString DroppedFile(const QMimeData *Data) const;

    void RS485MonTimerTimer();

    // Handles the session's waiting report of a new door station unless an
    // operation or a dialog is running; the monitor timer tries again at
    // its next tick.
    void HandleNewDevice();
    void WM_NewDevice(const TDeviceIdentity &Device);

    void MM_File_NewClick();
    void MM_File_OpenClick();
    void MM_Help_ContentClick();
    void MM_Help_ViewLogClick();

    std::unique_ptr<TQtPrompts> FOwnPrompts;
    // The given port or FOwnPrompts, under the window's busy cursor.
    std::unique_ptr<TWindowPrompts> FWindowPrompts;
    TPrompts &FPrompts;
    // Declared before the session, so the simulator outlives the link to it.
    std::unique_ptr<TDemoStation> FDemo;
    TLinkPort FDemoPort;
    TLinkSession FLinkSession;
    bool FInNewDevice = false;
    bool FShown = false;
    bool FClosed = false;
    QString FStartFile;

    TDefDeviceWorkFrame *FFrame = nullptr;

    QMenu *FMMFile = nullptr;
    QMenu *FMMSetting = nullptr;
    QMenu *FMMSettingLanguage = nullptr;
    QMenu *FMMHelp = nullptr;
    QAction *FMMFileNew = nullptr;
    QAction *FMMFileOpen = nullptr;
    QAction *FMMFileSave = nullptr;
    QAction *FMMFileSaveAs = nullptr;
    QAction *FMMFileExit = nullptr;
    QAction *FMMSettingCom = nullptr;
    QAction *FMMHelpContent = nullptr;
    QAction *FMMHelpViewLog = nullptr;
    QActionGroup *FLanguageGroup = nullptr;
    std::vector<TLanguageItem> FLanguageItems;

    TLinkStatusBar *FLinkBar = nullptr;
    QTimer *FRS485MonTimer = nullptr;
};
