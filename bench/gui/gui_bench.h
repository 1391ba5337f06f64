#pragma once

// The window benchmarks' bench: the program's window linked to the
// simulator pacing its bytes at 9615 baud, and the event loop's largest gap
// while a button's work runs (a 10 ms timer ticks beside it; the longest
// wait between two ticks is the gap).
#include <algorithm>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "gui/gui_harness.h"
#include "gui/main_form.h"
#include "gui/dialogs/qt_prompts.h"
#include "gui/pages/work_frame.h"
#include "workspace/workspace.h"

// The Qt prompts with the progress bar and the status label; the boxes are
// answered at once (No to a question, so a new door station is not read).
class TBenchPrompts : public TQtPrompts {
public:
    QStringList Messages;
    bool Answer = false;
    std::optional<QString> OpenFile;
    std::optional<QString> SaveFile;
    void ShowError(const QString &Msg) override { Messages << QStringLiteral("error: ") + Msg; }
    void ShowInfo(const QString &Msg) override { Messages << Msg; }
    bool ConfirmYesNo(const QString &) override { return Answer; }
    TConfirmResult ConfirmYesNoCancel(const QString &) override { return TConfirmResult::No; }
    std::optional<QString> ChooseOpenFile(const TFileDialogOptions &) override { return OpenFile; }
    std::optional<QString> ChooseSaveFile(const TFileDialogOptions &) override { return SaveFile; }
};

struct TGaps {
    double TotalMs = 0;
    double LargestMs = 0;
    // When the largest gap ended, from the click.
    double LargestEndMs = 0;
    int Ticks = 0;
};

// Clicks the button and measures the event loop until the click returns.
inline TGaps Measure(QPushButton *Button)
{
    TGaps gaps;
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (double(now - last) / 1e6 > gaps.LargestMs)
            gaps.LargestEndMs = double(now) / 1e6;
        gaps.LargestMs = std::max(gaps.LargestMs, double(now - last) / 1e6);
        last = now;
        ++gaps.Ticks;
    });
    tick.start();
    clock.start();
    Button->click();
    const qint64 end = clock.nsecsElapsed();
    gaps.LargestMs = std::max(gaps.LargestMs, double(end - last) / 1e6);
    gaps.TotalMs = double(end) / 1e6;
    return gaps;
}

// The window waits for a reply in slices and repaints between them: no gap
// in the event loop during a device operation should be longer than this,
// whatever a frame's wire time.
constexpr double GapGoalMs = 30;

// Wire time of so many bytes at 9615 baud, ten bits a byte.
inline double WireMs(int Bytes)
{
    return Bytes * 10 * 1000.0 / 9615.0;
}

// Offscreen when there is no display; call before the QApplication.
inline void UseOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A program folder, a port folder, the paced simulator on COM1 and the main
// window linked to it.
class TBenchWindow {
public:
    TProgramFolder Folder;
    QTemporaryDir Work;
    TBenchPrompts Prompts;
    std::unique_ptr<TDoorStationSim> Sim;
    std::unique_ptr<TMainForm> Window;

    // False, with the reason on standard error, when the window did not
    // link to the simulator holding State.
    bool Open(const TSimState &State)
    {
        if (!Folder.IsValid() || !Work.isValid()) {
            std::fprintf(stderr, "no temporary folder\n");
            return false;
        }
        qputenv("VZR40_PORT_DIR", Work.path().toLocal8Bit());
        Folder.WriteConfig(1);
        TSimOptions options;
        options.Port = 1;
        options.PortDir = Work.path();
        options.Pace = true;
        Sim = std::make_unique<TDoorStationSim>(options);
        QString error;
        if (!Sim->Start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
            return false;
        }
        Sim->SetState(State);

        Folder.StartUp();
        Window = std::make_unique<TMainForm>(&Prompts);
        TDefDeviceWorkFrame &frame = *Window->DefDeviceWorkFrame();
        Prompts.SetMainWindow(Window.get());
        Prompts.SetProgressControls(frame.ProgressBar(), frame.Label_UploadTip());
        Window->show();

        QElapsedTimer wait;
        wait.start();
        while (!(Window->DeviceLinked() && frame.Workspace().Device().Serial() == State.Serial)) {
            if (wait.elapsed() > 30000) {
                std::fprintf(stderr, "the door station was not found\n");
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    QPushButton *Button(const char *Name) const { return Window->findChild<QPushButton *>(QLatin1String(Name)); }

    ~TBenchWindow()
    {
        if (Window)
            Window->close();
        Window.reset();
        if (Sim)
            Sim->Stop();
    }
};
