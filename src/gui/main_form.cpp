#include "gui/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "app/config.h"
#include "app/startup.h"
#include "common/user_file.h"
#include "gui/comm_setting_form.h"
#include "gui/gui_action.h"
#include "gui/pictures.h"
#include "gui/qt_prompts.h"
#include "gui/view_log_form.h"
#include "gui/work_frame.h"
#include "l10n/language_file.h"
#include "l10n/language_list.h"
#include "l10n/language_str.h"
#include "protocol/comm_thread.h"
#include "protocol/commands_param.h"
#include "workspace/workspace.h"

namespace {

constexpr int MonitorMs = 100;
constexpr int BlinkMs = 500;

TPrompts &ChosenPrompts(TPrompts *Given, std::unique_ptr<TQtPrompts> &Own)
{
    if (Given)
        return *Given;
    Own = std::make_unique<TQtPrompts>();
    return *Own;
}

QString PortAdvice(TPortError Error)
{
    switch (Error) {
    case TPortError::NoSuchPort:
        return QStringLiteral("Nothing is at that path: check the converter and the port number (Setting, Com Setting).");
    case TPortError::Busy:
        return QStringLiteral("Another program (or a second copy of this one) holds the port: close it first.");
    case TPortError::PermissionDenied:
        return QStringLiteral("Add your user to the dialout group (sudo usermod -aG dialout $USER), then log in again.");
    case TPortError::SettingsRefused:
        return QStringLiteral("The driver does not take 9615 baud.");
    case TPortError::Lost:
        return QStringLiteral("The converter was pulled or failed; the port is opened again as soon as it is back.");
    default:
        return QString();
    }
}

} // namespace

TMainForm::TMainForm(TPrompts *Prompts, QWidget *Parent)
    : QMainWindow(Parent),
      FPrompts(ChosenPrompts(Prompts, FOwnPrompts)),
      FLanguageItems {{
          {"MM_Setting_Language_English", &Txt::Language_English, "ENU"},
          {"MM_Setting_Language_French", &Txt::Language_French, "FRA"},
          {"MM_Setting_Language_German", &Txt::Language_German, "DEU"},
          {"MM_Setting_Language_Italian", &Txt::Language_Italian, "ITA"},
          {"MM_Setting_Language_Portuguese", &Txt::Language_Portuguese, "PTG"},
          {"MM_Setting_Language_Spanish", &Txt::Language_Spanish, "ESP"},
          {"MM_Setting_Language_Turkish", &Txt::Language_Turkish, "TRK"},
          {"MM_Setting_Language_Slovak", &Txt::Language_Slovak, "SKY"},
          {"MM_Setting_Language_Russian", &Txt::Language_Russian, "RUS"},
          {"MM_Setting_Language_Czech", &Txt::Language_Czech, "CSY"},
      }}
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(ProgramIcon());
    // Fixed size: minimise and close, no maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    BuildMenu();
    BuildStatusBar();

    FRS485MonTimer = new QTimer(this);
    FRS485MonTimer->setObjectName(QStringLiteral("RS485MonTimer"));
    FRS485MonTimer->setInterval(MonitorMs);
    FComUnlinkTimer = new QTimer(this);
    FComUnlinkTimer->setObjectName(QStringLiteral("ComUnlinkTimer"));
    FComUnlinkTimer->setInterval(BlinkMs);
    FDevUnlinkTimer = new QTimer(this);
    FDevUnlinkTimer->setObjectName(QStringLiteral("DevUnlinkTimer"));
    FDevUnlinkTimer->setInterval(BlinkMs);
    connect(FRS485MonTimer, &QTimer::timeout, this, [this] { Run([this] { RS485MonTimerTimer(); }); });
    connect(FComUnlinkTimer, &QTimer::timeout, this,
            [this] { Run([this] { BlinkPanel(0, ImagePortClosed, Txt::APP_Com); }); });
    connect(FDevUnlinkTimer, &QTimer::timeout, this,
            [this] { Run([this] { BlinkPanel(1, ImageNoDevice, Txt::APP_Device); }); });

    FFrame = new TDefDeviceWorkFrame(FLink, FPrompts, this);
    setCentralWidget(FFrame);
    if (FOwnPrompts) {
        FOwnPrompts->SetMainWindow(this);
        FOwnPrompts->SetProgressControls(FFrame->ProgressBar(), FFrame->Label_UploadTip());
    }
    connect(FFrame, &TDefDeviceWorkFrame::DocumentTitleChanged, this, &QWidget::setWindowTitle);
    Run([this] { FFrame->Workspace().NewDevice(); });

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
        box.moveCenter(screen->availableGeometry().center());
        move(box.topLeft());
    }
}

TMainForm::~TMainForm()
{
    FRS485MonTimer->stop();
    StopCommThread();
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
    FLanguageGroup->setExclusive(true);
    for (TLanguageItem &item : FLanguageItems) {
        item.Action = FMMSettingLanguage->addAction(QString());
        item.Action->setObjectName(QLatin1String(item.Name));
        item.Action->setCheckable(true);
        FLanguageGroup->addAction(item.Action);
        const QString code = QLatin1String(item.Code);
        connect(item.Action, &QAction::triggered, this, [this, code] { Run([this, code] { SwitchLanguage(code); }); });
    }
    FLanguageItems[0].Action->setChecked(true);

    FMMHelp = menu(nullptr, "MM_Help");
    FMMHelpContent = action(FMMHelp, "MM_Help_Content", &TMainForm::MM_Help_ContentClick);
    FMMHelpViewLog = action(FMMHelp, "MM_Help_ViewLog", &TMainForm::MM_Help_ViewLogClick);
}

void TMainForm::BuildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    const int widths[3] = {100, 100, 200};
    for (int i = 0; i < 3; ++i) {
        TStatusPanel &panel = FPanels[std::size_t(i)];
        auto *box = new QFrame(bar);
        box->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        box->setFrameShape(QFrame::StyledPanel);
        box->setFrameShadow(QFrame::Sunken);
        auto *layout = new QHBoxLayout(box);
        // Tight: "Устройство" has to fit beside the icon in 100 pixels.
        layout->setContentsMargins(3, 1, 2, 1);
        layout->setSpacing(3);
        if (i < 2) {
            panel.Icon = new QLabel(box);
            panel.Icon->setFixedSize(16, 16);
            layout->addWidget(panel.Icon);
        }
        panel.Text = new QLabel(box);
        layout->addWidget(panel.Text, 1);
        panel.Box = box;
        if (i < 2) {
            box->setFixedWidth(widths[i]);
            bar->addWidget(box);
        } else {
            // The last panel takes the rest of the bar, as status bars do.
            box->setMinimumWidth(widths[i]);
            bar->addWidget(box, 1);
        }
    }
}

void TMainForm::MarkConfiguredLanguage()
{
    const QString code = ConfiguredLanguageCode();
    for (TLanguageItem &item : FLanguageItems)
        if (code.compare(QLatin1String(item.Code), Qt::CaseInsensitive) == 0)
            item.Action->setChecked(true);
}

QString TMainForm::PanelText(int Panel) const
{
    return FPanels[std::size_t(Panel)].Text->text();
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
    for (TLanguageItem &item : FLanguageItems) {
        item.Action->setText(*item.Text);
        item.Action->setVisible(!item.Text->isEmpty()
                                && LanguageFileExists(LanguageFilePath(QLatin1String(item.Code))));
    }
    FMMHelp->setTitle(Txt::Label_MM_Help);
    FMMHelpContent->setText(Txt::Label_MM_Help_Content);
    FMMHelpViewLog->setText(Txt::Label_MM_Help_ViewLog);
    FPanels[0].Box->setAccessibleName(Txt::APP_Com);
    FPanels[1].Box->setAccessibleName(Txt::APP_Device);
    // At once rather than at the next look at the link; a blinking panel
    // that is dark now stays dark.
    if (!PanelText(0).isEmpty())
        SetPanelText(0, Txt::APP_Com);
    if (!PanelText(1).isEmpty())
        SetPanelText(1, Txt::APP_Device);
}

// ---- showing, activation, closing

void TMainForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    if (FShown)
        return;
    FShown = true;
    emit FirstShown();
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
    if (FClosed)
        return;
    StartCommThread();
    if (!FRS485MonTimer->isActive())
        FRS485MonTimer->start();
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    // A sequence running under the progress display finishes first.
    if (FFrame->Workspace().OperationRunning() || !Run([this] { QuerySaveChanges(); })) {
        Event->ignore();
        return;
    }
    FRS485MonTimer->stop();
    StopCommThread();
    Run([this] { FFrame->StopCardScan(); });
    FClosed = true;
    Event->accept();
}

void TMainForm::QuerySaveChanges()
{
    TDeviceWorkspace &workspace = FFrame->Workspace();
    workspace.CardFilePage().QuerySaveAccessFile();
    if (workspace.DataChanged() && FPrompts.ConfirmYesNo(Txt::APP_ConfirmFileSave))
        workspace.Save();
}

// ---- communication thread

void TMainForm::StartCommThread()
{
    if (FCommThread)
        return;
    auto thread = std::make_unique<TRS485CommThread>();
    thread->SetComPort(ConfigPort);
    thread->SetBaud(ConfigBaud);
    const std::uint64_t generation = ++FThreadGeneration;
    // Called on the communication thread; the window is reached through
    // its event queue only. The thread ends before the window goes.
    thread->SetOnNewDevice([this, generation](std::unique_ptr<TDeviceCmd_37_R> Reply) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, reply = std::move(Reply)]() mutable { NewDeviceFound(generation, std::move(reply)); },
            Qt::QueuedConnection);
    });
    FLink.SetThread(thread.get());
    FCommThread = std::move(thread);
    FCommThread->Start();
}

void TMainForm::StopCommThread()
{
    if (!FCommThread)
        return;
    FLink.SetThread(nullptr);
    FCommThread->Terminate();
    // Waits for the thread to end; it closes the port on its way out.
    FCommThread.reset();
    FPendingNewDevice.reset();
}

// ---- link display

void TMainForm::SetPanelImage(int Panel, int Image)
{
    TStatusPanel &panel = FPanels[std::size_t(Panel)];
    panel.Image = Image;
    if (Image == ImageNone)
        panel.Icon->clear();
    else
        panel.Icon->setPixmap(StatusImage(Image));
}

void TMainForm::SetPanelText(int Panel, const QString &Text)
{
    FPanels[std::size_t(Panel)].Text->setText(Text);
}

void TMainForm::RS485MonTimerTimer()
{
    HandleNewDevice();
    ShowPortProblem();
    if (!FCommThread || !FCommThread->Connected()) {
        // Already shown: the panels blink.
        if (FComUnlinkTimer->isActive())
            return;
        SetPanelImage(0, ImagePortClosed);
        SetPanelText(0, Txt::APP_Com);
        SetPanelImage(1, ImageNoDevice);
        SetPanelText(1, Txt::APP_Device);
        FFrame->ShowLinked(false);
        FFrame->Workspace().ClearDevInfo();
        FComUnlinkTimer->start();
        FDevUnlinkTimer->start();
        return;
    }
    if (FComUnlinkTimer->isActive())
        FComUnlinkTimer->stop();
    if (PanelImage(0) != ImagePortOpen)
        SetPanelImage(0, ImagePortOpen);
    if (PanelText(0) != Txt::APP_Com)
        SetPanelText(0, Txt::APP_Com);
    if (DeviceLinked()) {
        if (FDevUnlinkTimer->isActive())
            FDevUnlinkTimer->stop();
        if (PanelImage(1) != ImageDeviceLinked)
            SetPanelImage(1, ImageDeviceLinked);
        if (PanelText(1) != Txt::APP_Device)
            SetPanelText(1, Txt::APP_Device);
        FFrame->ShowLinked(true);
        return;
    }
    if (FDevUnlinkTimer->isActive())
        return;
    SetPanelImage(1, ImageNoDevice);
    SetPanelText(1, Txt::APP_Device);
    FDevUnlinkTimer->start();
    FFrame->ShowLinked(false);
    FFrame->Workspace().ClearDevInfo();
}

void TMainForm::BlinkPanel(int Panel, int Image, const QString &Text)
{
    if (PanelImage(Panel) == ImageNone) {
        SetPanelImage(Panel, Image);
        SetPanelText(Panel, Text);
    } else {
        SetPanelImage(Panel, ImageNone);
        SetPanelText(Panel, QString());
    }
}

void TMainForm::ShowPortProblem()
{
    QString text;
    QString tip;
    if (FCommThread && !FCommThread->Connected()) {
        text = FCommThread->PortErrorText();
        const QString advice = PortAdvice(FCommThread->PortError());
        tip = advice.isEmpty() ? text : text + QLatin1Char('\n') + advice;
    }
    if (PanelText(2) != text) {
        SetPanelText(2, text);
        FPanels[2].Box->setToolTip(tip);
        FPanels[0].Box->setToolTip(tip);
    }
}

// ---- a newly found door station

void TMainForm::NewDeviceFound(std::uint64_t Generation, std::unique_ptr<TDeviceCmd_37_R> Reply)
{
    if (Generation != FThreadGeneration || !FCommThread)
        return;
    FPendingNewDevice = std::move(Reply);
    Run([this] { HandleNewDevice(); });
}

void TMainForm::HandleNewDevice()
{
    if (!FPendingNewDevice || FInNewDevice || FFrame->Workspace().OperationRunning()
        || QApplication::activeModalWidget())
        return;
    const std::unique_ptr<TDeviceCmd_37_R> reply = std::move(FPendingNewDevice);
    FInNewDevice = true;
    Run([this, &reply] { WM_NewDevice(*reply); });
    FInNewDevice = false;
}

void TMainForm::WM_NewDevice(const TDeviceCmd_37_R &Reply)
{
    if (!IsValidDeviceModel(Reply.Modal())) {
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
    setWindowTitle(ApplicationTitleText(Txt::APP_UnNamed));
}

void TMainForm::MM_File_OpenClick()
{
    QuerySaveChanges();
    FFrame->Workspace().LoadFromFile();
}

void TMainForm::ShowCommSettings()
{
    TCommSettingForm dialog(FPrompts, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!SaveConfig(&error))
        FPrompts.ShowError(error);
    if (FCommThread) {
        StopCommThread();
        StartCommThread();
    }
}

void TMainForm::SwitchLanguage(const QString &Code)
{
    const int index = FindLanguage(Code);
    if (index < 0)
        return;
    LanguageIndex = index;
    LoadLanguageFile(LanguageFilePath(GetLanguageCode()));
    LoadLanguageTexts();
    for (TLanguageItem &item : FLanguageItems)
        if (Code.compare(QLatin1String(item.Code), Qt::CaseInsensitive) == 0)
            item.Action->setChecked(true);
    ApplyLanguage();
    FFrame->ApplyLanguage();
    QString error;
    if (!SaveConfig(&error))
        FPrompts.ShowError(error);
}

void TMainForm::MM_Help_ContentClick()
{
    const QString path = ProgramFolder() + QStringLiteral("KZConfig_VZR40.pdf");
    if (UserFile(path).Kind == TUserFileKind::Regular)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TMainForm::MM_Help_ViewLogClick()
{
    const QStringList lines = FCommThread ? FCommThread->TakeLogLines() : QStringList();
    TViewLogForm dialog(FPrompts, this);
    dialog.SetLines(lines);
    dialog.exec();
}
