// How long the window stops answering during a device operation: the
// largest gap between the ticks of a 10 ms timer during a full Upload and
// during a Room Table download against the simulator pacing its bytes at
// 9615 baud, with each operation's total time. The window runs as it does
// for a person (progress bar, message boxes answered at once), offscreen
// when there is no display. The goal is no gap longer than one frame's
// wire time plus 50 ms; nothing is asserted.
#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "gui/filled_station.h"
#include "gui/gui_harness.h"
#include "gui/main_form.h"
#include "gui/qt_prompts.h"
#include "gui/work_frame.h"
#include "l10n/language_str.h"
#include "protocol/commands_roomtable.h"
#include "workspace/room_table.h"
#include "workspace/workspace.h"

namespace {

// The Qt prompts with the progress bar and the status label; the boxes are
// answered at once (No to a new door station: the bench presses Upload).
class TBenchPrompts : public TQtPrompts {
public:
    QStringList Messages;
    void ShowError(const QString &Msg) override { Messages << QStringLiteral("error: ") + Msg; }
    void ShowInfo(const QString &Msg) override { Messages << Msg; }
    bool ConfirmYesNo(const QString &) override { return false; }
    TConfirmResult ConfirmYesNoCancel(const QString &) override { return TConfirmResult::No; }
};

struct TGaps {
    double TotalMs = 0;
    double LargestMs = 0;
    int Ticks = 0;
};

// Clicks the button and measures the event loop until the click returns.
TGaps Measure(QPushButton *Button)
{
    TGaps gaps;
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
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

double WireMs(int Bytes)
{
    return Bytes * 10 * 1000.0 / 9615.0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    TProgramFolder folder;
    QTemporaryDir ports;
    if (!folder.IsValid() || !ports.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    qputenv("VZR40_PORT_DIR", ports.path().toLocal8Bit());
    folder.WriteConfig(1);

    // Every name and user code, so both operations run their longest.
    TSimState state = FilledStation(TSimState());
    state.RoomTable.clear();
    for (int a = 1; a <= RoomTableRows; ++a) {
        state.Names[a - 1] = QStringLiteral("[%1]Tenant %1").arg(a, 3, 10, QLatin1Char('0')).toLatin1();
        state.RoomTable.append({QByteArray::number(1000 + a), RoomAddrText(a).toLatin1()});
    }
    TSimOptions options;
    options.Port = 1;
    options.PortDir = ports.path();
    options.Pace = true;
    TDoorStationSim sim(options);
    QString error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    sim.SetState(state);

    folder.StartUp();
    TBenchPrompts prompts;
    TMainForm window(&prompts);
    TDefDeviceWorkFrame &frame = *window.DefDeviceWorkFrame();
    prompts.SetMainWindow(&window);
    prompts.SetProgressControls(frame.ProgressBar(), frame.Label_UploadTip());
    window.show();

    QElapsedTimer wait;
    wait.start();
    while (!(window.DeviceLinked() && frame.Workspace().Device().Serial() == state.Serial)) {
        if (wait.elapsed() > 30000) {
            std::fprintf(stderr, "the door station was not found\n");
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    auto *upload = window.findChild<QPushButton *>(QStringLiteral("Btn_Upload"));
    auto *download = window.findChild<QPushButton *>(QStringLiteral("Btn_DownloadRoomTable"));
    window.findChild<QTabWidget *>(QStringLiteral("WorkPage"))->setCurrentIndex(TDefDeviceWorkFrame::PageRoomTable);

    // The longest frame either way: a call-table reply of seven entries.
    const int longest = 6 + 4 + CallTableChunk * TCallTableItem::PackSize;
    std::printf("paced simulator, %d names, %d user codes; longest frame %d bytes = %.0f ms on the wire, "
                "goal: no gap above %.0f ms\n",
                RoomTableRows, RoomTableRows, longest, WireMs(longest), WireMs(longest) + 50);
    for (int run = 1; run <= runs; ++run) {
        prompts.Messages.clear();
        const TGaps up = Measure(upload);
        const bool upOk = prompts.Messages == QStringList {Txt::APP_UploadSucc};
        prompts.Messages.clear();
        const TGaps down = Measure(download);
        const bool downOk = prompts.Messages == QStringList {Txt::APP_DownloadSucc};
        std::printf("run %d: Upload %.0f ms, largest gap %.1f ms (%d ticks)%s; "
                    "Room Table download %.0f ms, largest gap %.1f ms (%d ticks)%s\n",
                    run, up.TotalMs, up.LargestMs, up.Ticks, upOk ? "" : " FAILED", down.TotalMs, down.LargestMs,
                    down.Ticks, downOk ? "" : " FAILED");
        if (!upOk || !downOk)
            std::printf("  %s\n", qPrintable(prompts.Messages.join(QStringLiteral("; "))));
    }
    window.close();
    sim.Stop();
    return 0;
}
