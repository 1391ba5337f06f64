#pragma once

// What the window tests share. Typical use:
//
//   TGuiHarness h;
//   QVERIFY2(h.StartSim(1), qPrintable(h.Error()));   // door station on COM1
//   h.Prompts.AnswerYesNo(true);                      // "Find a new device..."
//   TMainForm &w = h.ShowWindow();                    // start-up, then shown
//   QTRY_COMPARE_WITH_TIMEOUT(h.Text("Label_Serial"), QString("0123456789"), LinkWaitMs);
//   h.Dialogs.Expect("TCommSettingForm", [](QWidget *d) { ... click Btn_OK ... });
//   h.Trigger("MM_Setting_Com");
//   QVERIFY2(h.Problems().isEmpty(), qPrintable(h.Problems()));
//
// Every question, message and file choice of the window and its workspace
// goes to the scripted prompts port; a Qt dialog that a test did not Expect
// is rejected and reported by Problems().

#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <QAbstractButton>
#include <QObject>
#include <QPushButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "common/scripted_prompts.h"
#include "gui/main_form.h"
#include "gui/pages/work_frame.h"
#include "workspace/workspace.h"
#include "sim/door_station_sim.h"
#include "support/test_util.h"


// Generous: the machine may be loaded and the build has sanitizers.
constexpr int LinkWaitMs = 30000;

// What a stand-in for a missing T is made as.
template <class T>
using TStandIn = std::conditional_t<std::is_same_v<T, QAbstractButton>, QPushButton, T>;

// Parent's child called Name. When there is none the test fails, naming it,
// and the caller gets a stand-in of the same kind (a hidden child of
// Parent), so the line that wanted it does not crash the test program.
template <class T>
T *ChildNamed(QWidget &Parent, const char *Name)
{
    if (T *found = Parent.findChild<T *>(QLatin1String(Name)))
        return found;
    QTest::qFail(qPrintable(QStringLiteral("no %1 called %2 in %3")
                                .arg(QLatin1String(T::staticMetaObject.className()), QLatin1String(Name),
                                     Parent.objectName().isEmpty() ? QLatin1String(Parent.metaObject()->className())
                                                                   : Parent.objectName())),
                 __FILE__, __LINE__);
    auto *made = new TStandIn<T>;
    made->setParent(&Parent);
    return made;
}

// A program folder of the test's own: the language files of the source tree,
// Config.xml, Splash.bmp and the rest beside a program that is not there.
// The locale is English and $XDG_CONFIG_HOME points inside the folder while
// it lives; the program folder, the environment and the texts come back
// afterwards.
class TProgramFolder {
public:
    TProgramFolder();
    ~TProgramFolder();
    TProgramFolder(const TProgramFolder &) = delete;
    TProgramFolder &operator=(const TProgramFolder &) = delete;

    bool IsValid() const { return FDir.isValid(); }
    // Ends with "/".
    QString Path() const;
    QString FilePath(const QString &Name) const { return Path() + Name; }
    bool Write(const QString &Name, const QByteArray &Bytes) const;
    bool Remove(const QString &Name) const;
    void WriteConfig(int Port, const QString &Language = QStringLiteral("ENU")) const;
    QByteArray Config() const;

    // Start-up steps of the program before its windows: the language list,
    // Config.xml (created when missing) and the texts.
    void StartUp() const;

private:
    QTemporaryDir FDir;
    TSavedEnv FEnv;
};

// Fails a test that meets a modal dialog it did not expect. A test that
// expects one says so before it causes it; the handler gets the dialog on
// its own turn of the event loop and must close it.
class TDialogWatcher : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<void(QWidget *Dialog)>;

    TDialogWatcher();
    ~TDialogWatcher() override;

    // Name: the dialog's objectName or class name.
    void Expect(const QString &Name, THandler Handler);
    int Waiting() const { return int(FExpected.size()); }
    // "QMessageBox 'Error': text" for each dialog nobody expected; each was
    // rejected.
    QStringList Unexpected() const { return FUnexpected; }
    void Clear();

private:
    void Check();

    struct TExpected {
        QString Name;
        THandler Handler;
    };
    std::deque<TExpected> FExpected;
    QStringList FUnexpected;
    QList<QPointer<QWidget>> FSeen;
    QTimer *FTimer;
};

// A program folder, a port folder ($VZR40_PORT_DIR), a data folder
// ($XDG_DATA_HOME), the door-station simulator, the scripted prompts, the
// dialog watcher and the main window.
class TGuiHarness {
public:
    TGuiHarness();
    ~TGuiHarness();
    TGuiHarness(const TGuiHarness &) = delete;
    TGuiHarness &operator=(const TGuiHarness &) = delete;

    TProgramFolder Folder;
    TScriptedPrompts Prompts;
    TDialogWatcher Dialogs;

    QString PortDir() const { return FPortDir.path(); }
    // COM<Port> is a link that leads nowhere: the port is missing for sure,
    // whatever /dev/ttyUSB the machine has.
    bool MissingPort(int Port) const;
    // The simulator on COM<Port>; Options.PortDir is set here.
    bool StartSim(int Port, TSimOptions Options = {});
    TDoorStationSim &Sim() { return *FSim; }
    QString Error() const { return FError; }

    // Start-up with Config.xml as it is (a default one when missing), then
    // the main window on the scripted prompts, shown; with QtBoxes on the
    // window's own message boxes and file dialogs instead, which a test
    // answers through Dialogs; with StartFile, as "vzr40-config StartFile"
    // starts it.
    TMainForm &ShowWindow(bool QtBoxes = false, const QString &StartFile = QString());
    TMainForm &Window() { return *FWindow; }
    // Deletes the window; its thread stops.
    void CloseWindow();

    // The window's control, action or timer called Name (see ChildNamed).
    template <class T>
    T *Find(const char *Name) const
    {
        if (FWindow)
            return ChildNamed<T>(*FWindow, Name);
        QTest::qFail(qPrintable(QStringLiteral("no window to find %1 in").arg(QLatin1String(Name))), __FILE__, __LINE__);
        FStandIns.push_back(std::make_unique<TStandIn<T>>());
        return static_cast<T *>(FStandIns.back().get());
    }
    // The text of a label, line edit or button of the window; a marker when
    // there is no such control.
    QString Text(const char *Name) const;
    // Triggers a menu command of the window by its objectName; the test
    // fails when there is none.
    void Trigger(const char *Name) const;
    // The tab of a page of the workspace, as the frame's tab table has it,
    // and that page in front.
    int TabOf(TWorkPage Page) const;
    void ShowPage(TWorkPage Page) const;

    // Unexpected dialogs and questions without a scripted answer.
    QString Problems() const;

private:
    template <class T>
    T *Lookup(const char *Name) const
    {
        return FWindow ? FWindow->findChild<T *>(QLatin1String(Name)) : nullptr;
    }

    QTemporaryDir FPortDir;
    QTemporaryDir FDataDir;
    TSavedEnv FEnv;
    std::unique_ptr<TDoorStationSim> FSim;
    std::unique_ptr<TMainForm> FWindow;
    mutable std::vector<std::unique_ptr<QObject>> FStandIns;
    QString FError;
};

// A window test case: every test function gets a fresh harness with COM1 in
// Config.xml, and fails on what the harness saw go wrong (an unexpected
// dialog, a question without an answer).
class TGuiTestCase : public QObject {
    Q_OBJECT
protected:
    TGuiHarness *FH = nullptr;
    TGuiHarness &H() { return *FH; }

protected slots:
    void init()
    {
        FH = new TGuiHarness;
        QVERIFY(H().Folder.IsValid());
        H().Folder.WriteConfig(1);
    }
    void cleanup()
    {
        const QString problems = H().Problems();
        delete FH;
        FH = nullptr;
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }
};
