/*
 * Test fixtures for the main window. TProgramFolder fixes the locale variables, points the
 * program's config home and app path at a temporary folder, and copies the language files there.
 * TDialogWatcher polls for modal dialogs: it hands the expected ones, in queue order, to their
 * handlers and rejects and records every other one. TGuiHarness redirects the port and data
 * folders, runs a door-station simulator, shows the main form, reads controls by name, and gathers
 * all unexpected events in Problems. ShowWindow runs Folder.StartUp before building the form, and
 * the harness closes the form before it stops the simulator.
 */
#include "gui/gui_harness.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>

#include "app/config.h"
#include "app/startup.h"
#include "common/utility.h"
#include "gui/main_form.h"
#include "l10n/language_file.h"
#include "l10n/language_list.h"
#include "l10n/language_str.h"

namespace {

// Saved on construction and restored on destruction; the language variables are cleared so that
// LANG alone decides the locale.
const char *const FolderEnv[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "XDG_CONFIG_HOME"};
// The ports, and the card backups made before a clear, in folders of the test.
const char *const HarnessEnv[] = {"VZR40_PORT_DIR", "XDG_DATA_HOME"};

} // namespace

// ---- TProgramFolder

TProgramFolder::TProgramFolder()
{
    FEnv.Save(FolderEnv);
    qunsetenv("LANGUAGE");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", "en_US.UTF-8");
    // Without a temporary folder, only the locale is fixed; neither the config home nor the app
    // path is redirected.
    if (!FDir.isValid())
        return;
    qputenv("XDG_CONFIG_HOME", (FDir.path() + QStringLiteral("/xdg")).toUtf8());
    const QDir lang(QStringLiteral(VZR40_SOURCE_DIR "/lang"));
    for (const QString &name : lang.entryList(QDir::Files))
        QFile::copy(lang.filePath(name), Path() + name);
    SetAppPathForTesting(Path());
}

// Besides the app path and environment, it drops loaded language strings and built-in text changes
// so the next test starts fresh.
TProgramFolder::~TProgramFolder()
{
    SetAppPathForTesting(QString());
    FEnv.Restore();
    LanguageStrings().Clear();
    RestoreBuiltInTexts();
}

QString TProgramFolder::Path() const
{
    return FDir.path() + QLatin1Char('/');
}

bool TProgramFolder::Write(const QString &Name, const QByteArray &Bytes) const
{
    return WriteBytes(FilePath(Name), Bytes);
}

bool TProgramFolder::Remove(const QString &Name) const
{
    return QFile::remove(FilePath(Name));
}

void TProgramFolder::WriteConfig(int Port, const QString &Language) const
{
    // The return value of Write is ignored, so a failed write goes unnoticed here.
    Write(QStringLiteral("Config.xml"),
          QStringLiteral("<Root>\n  <ComPort PortNum=\"%1\" BaudRate=\"9615\" />\n  <Language Language=\"%2\" />\n</Root>\n")
              .arg(Port)
              .arg(Language)
              .toUtf8());
}

QByteArray TProgramFolder::Config() const
{
    return ReadBytes(FilePath(QStringLiteral("Config.xml")));
}

void TProgramFolder::StartUp() const
{
    // Resets the configuration globals and language texts left by an earlier test before the two
    // startup steps run, in this order.
    ConfigPort = DefaultConfigPort;
    ConfigBaud = DefaultConfigBaud;
    ConfigNetAddress.clear();
    ConfigUseNetwork = false;
    LanguageStrings().Clear();
    RestoreBuiltInTexts();
    StartUpBeforeApplication();
    StartUpConfiguration();
}

// ---- TDialogWatcher

TDialogWatcher::TDialogWatcher() : FTimer(new QTimer(this))
{
    // Polls every 20 ms.
    FTimer->setInterval(20);
    connect(FTimer, &QTimer::timeout, this, &TDialogWatcher::Check);
    FTimer->start();
}

TDialogWatcher::~TDialogWatcher() = default;

void TDialogWatcher::Expect(const QString &Name, THandler Handler)
{
    FExpected.push_back({Name, std::move(Handler)});
}

void TDialogWatcher::Clear()
{
    FExpected.clear();
    FUnexpected.clear();
}

void TDialogWatcher::Check()
{
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible())
        return;
    // Destroyed dialogs leave null pointers, which are dropped; a dialog still on screen after
    // being handled or rejected is skipped, so each dialog is acted on once.
    FSeen.removeAll(nullptr);
    for (const QPointer<QWidget> &seen : std::as_const(FSeen))
        if (seen == dialog)
            return;
    FSeen << dialog;

    const QString className = QString::fromLatin1(dialog->metaObject()->className());
    // Only the front of the queue is tried, so expected dialogs must appear in the order given; a
    // match is by object name or class name.
    if (!FExpected.empty()
        && (FExpected.front().Name == dialog->objectName() || FExpected.front().Name == className)) {
        THandler handler = std::move(FExpected.front().Handler);
        FExpected.pop_front();
        // Its own turn: a handler whose click opens the next dialog must
        // not hold up this timer.
        QPointer<QWidget> target(dialog);
        // Posted with the dialog as context, so the handler cannot run after the dialog has gone.
        QTimer::singleShot(0, dialog, [handler, target] {
            if (target)
                handler(target);
        });
        return;
    }

    // An unexpected dialog is recorded as "Class 'title'", plus the text if it is a message box,
    // then rejected or closed by a queued call.
    QString what = QStringLiteral("%1 '%2'").arg(className, dialog->windowTitle());
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        what += QStringLiteral(": ") + box->text();
    FUnexpected << what;
    if (auto *d = qobject_cast<QDialog *>(dialog))
        QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(dialog, &QWidget::close, Qt::QueuedConnection);
}

// ---- TGuiHarness

TGuiHarness::TGuiHarness()
{
    FEnv.Save(HarnessEnv);
    qputenv("VZR40_PORT_DIR", FPortDir.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", FDataDir.path().toLocal8Bit());
}

TGuiHarness::~TGuiHarness()
{
    CloseWindow();
    if (FSim)
        FSim->Stop();
    FSim.reset();
    FEnv.Restore();
}

// Makes COMn in the port folder a link to a target that does not exist; returns whether the link
// was created.
bool TGuiHarness::MissingPort(int Port) const
{
    return QFile::link(FPortDir.path() + QStringLiteral("/no-such-device"),
                       FPortDir.path() + QStringLiteral("/COM%1").arg(Port));
}

bool TGuiHarness::StartSim(int Port, TSimOptions Options)
{
    Options.Port = Port;
    Options.PortDir = FPortDir.path();
    // Port and port folder always come from the harness, overriding Options; Start fills FError on
    // failure.
    FSim = std::make_unique<TDoorStationSim>(Options);
    FError.clear();
    return FSim->Start(&FError);
}

TMainForm &TGuiHarness::ShowWindow(bool QtBoxes, const QString &StartFile)
{
    Folder.StartUp();
    // A null prompt object lets real Qt message boxes appear; otherwise Prompts answers them.
    FWindow = std::make_unique<TMainForm>(QtBoxes ? nullptr : &Prompts);
    if (!StartFile.isEmpty())
        FWindow->OpenWhenShown(StartFile);
    FWindow->show();
    return *FWindow;
}

void TGuiHarness::CloseWindow()
{
    FWindow.reset();
}

QString TGuiHarness::Text(const char *Name) const
{
    // Tries a label, a line edit, then a button; if none is found, returns text naming the
    // control, so a comparison fails with that name.
    if (const auto *label = Lookup<QLabel>(Name))
        return label->text();
    if (const auto *edit = Lookup<QLineEdit>(Name))
        return edit->text();
    if (const auto *button = Lookup<QAbstractButton>(Name))
        return button->text();
    return QStringLiteral("<no control %1>").arg(QLatin1String(Name));
}

void TGuiHarness::Trigger(const char *Name) const
{
    Find<QAction>(Name)->trigger();
}

int TGuiHarness::TabOf(TWorkPage Page) const
{
    return FWindow->DefDeviceWorkFrame()->TabOf(Page);
}

void TGuiHarness::ShowPage(TWorkPage Page) const
{
    Find<QTabWidget>("WorkPage")->setCurrentIndex(TabOf(Page));
}

QString TGuiHarness::Problems() const
{
    // Empty when nothing went wrong; otherwise one line per problem.
    QStringList problems;
    for (const QString &d : Dialogs.Unexpected())
        problems << QStringLiteral("unexpected dialog: ") + d;
    for (const QString &q : Prompts.Unexpected())
        problems << QStringLiteral("question without an answer: ") + q;
    if (Dialogs.Waiting() > 0)
        problems << QStringLiteral("%1 expected dialog(s) never came").arg(Dialogs.Waiting());
    return problems.join(QLatin1Char('\n'));
}
