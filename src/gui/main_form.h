#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <QMainWindow>

#include "workspace/device_link.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTimer;
class TDefDeviceWorkFrame;
class TDeviceCmd_37_R;
class TPrompts;
class TQtPrompts;
class TRS485CommThread;

// The program's window: menu, the device workspace and the status bar that
// shows whether the serial port is open and a door station linked. It owns
// the communication thread, starts it when first shown or activated and
// stops it when closed.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 926;
    static constexpr int ClientHeight = 608;
    // Status images (see StatusImage); -1 is the dark phase of a blink.
    enum { ImagePortOpen, ImagePortClosed, ImageDeviceLinked, ImageNoDevice, ImageNone = -1 };

    // Prompts: the port the window and its workspace talk to the user
    // through; none gives Qt's message boxes and file dialogs.
    explicit TMainForm(TPrompts *Prompts = nullptr, QWidget *Parent = nullptr);
    ~TMainForm() override;

    TRS485CommThread *CommThread() const { return FCommThread.get(); }
    TDefDeviceWorkFrame *DefDeviceWorkFrame() const { return FFrame; }
    TPrompts &Prompts() const { return FPrompts; }
    // A thread exists and reports a door station whose model begins "VZR40".
    bool DeviceLinked() const { return FLink.DeviceLinked(); }

    int PanelImage(int Panel) const { return FPanels[std::size_t(Panel)].Image; }
    QString PanelText(int Panel) const;

    void ApplyLanguage();
    void QuerySaveChanges();
    void ShowCommSettings();
    void SwitchLanguage(const QString &Code);
    void StartCommThread();
    void StopCommThread();

signals:
    // The first time the window is shown; the splash goes then.
    void FirstShown();

protected:
    void showEvent(QShowEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    struct TStatusPanel {
        QWidget *Box = nullptr;
        QLabel *Icon = nullptr;
        QLabel *Text = nullptr;
        int Image = ImageNone;
    };
    struct TLanguageItem {
        const char *Name;
        QString *Text;
        const char *Code;
        QAction *Action = nullptr;
    };

    void BuildMenu();
    void BuildStatusBar();
    void MarkConfiguredLanguage();
    bool Run(const std::function<void()> &Body);
    void FormActivate();

    void SetPanelImage(int Panel, int Image);
    void SetPanelText(int Panel, const QString &Text);
    void RS485MonTimerTimer();
    void BlinkPanel(int Panel, int Image, const QString &Text);
    void ShowPortProblem();

    // The thread's report of a new door station, queued to this thread.
    void NewDeviceFound(std::uint64_t Generation, std::unique_ptr<TDeviceCmd_37_R> Reply);
    // Handles a waiting report unless an operation or a dialog is running;
    // the monitor timer tries again at its next tick.
    void HandleNewDevice();
    void WM_NewDevice(const TDeviceCmd_37_R &Reply);

    void MM_File_NewClick();
    void MM_File_OpenClick();
    void MM_Help_ContentClick();
    void MM_Help_ViewLogClick();

    std::unique_ptr<TQtPrompts> FOwnPrompts;
    TPrompts &FPrompts;
    TCommThreadLink FLink;
    std::unique_ptr<TRS485CommThread> FCommThread;
    // Counts threads started, so a report queued by a stopped one is dropped.
    std::uint64_t FThreadGeneration = 0;
    std::unique_ptr<TDeviceCmd_37_R> FPendingNewDevice;
    bool FInNewDevice = false;
    bool FShown = false;
    bool FClosed = false;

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
    std::array<TLanguageItem, 10> FLanguageItems;

    std::array<TStatusPanel, 3> FPanels;
    QTimer *FRS485MonTimer = nullptr;
    QTimer *FComUnlinkTimer = nullptr;
    QTimer *FDevUnlinkTimer = nullptr;
};
