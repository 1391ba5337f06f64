// The Trace page filling its grid: 100,000 trace records moved in by
// TraceTimer into the page shown at the main window's size. For a bus whose
// records wait all at once and for one that keeps delivering, it prints the
// time until the last row is in the grid, the event loop's longest gap (the
// largest interval of a 10 ms timer) and the peak memory. Without a display it runs on the offscreen
// platform.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "common/scripted_prompts.h"
#include "gui/pages/work_frame.h"
#include "workspace/workspace.h"
#include "protocol/commands_roomtable.h"
#include "protocol/frame_codec.h"
#include "sim/sim_device.h"
#include "workspace/device_link.h"

namespace {

constexpr int Records = 100000;

// A door station that takes every command and has trace records waiting:
// all at once, or PerTenth more of them every 100 ms from Clock's start.
class TTraceLink : public TDeviceLink {
public:
    std::deque<std::unique_ptr<TDeviceCmd_91_R>> Waiting;
    size_t PerTenth = 0;
    QElapsedTimer Clock;
    size_t Taken = 0;

    bool DeviceLinked() const override { return true; }
    void Execute(const TBaseDeviceCmd &, TCmdExecuteResult &Result) override { Result.ExecuteSucc = true; }
    void SetDetectDev(bool) override {}
    void SetTracing(bool) override {}
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceRecords() override
    {
        std::vector<std::unique_ptr<TDeviceCmd_91_R>> out;
        size_t n = Waiting.size();
        if (PerTenth > 0) {
            const size_t arrived = PerTenth * size_t(1 + Clock.elapsed() / 100);
            n = std::min(n, arrived > Taken ? arrived - Taken : 0);
        }
        Taken += n;
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            out.push_back(std::move(Waiting.front()));
            Waiting.pop_front();
        }
        return out;
    }
    void ClearTraceRecords() override {}
};

long PeakKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Records as the communication thread makes them from the simulator's frames.
void Queue(TTraceLink &Link, int Count)
{
    for (int i = 0; i < Count; ++i)
        Link.Waiting.push_back(
            ReplyAs<TDeviceCmd_91_R>(FrameToReplyCmd(PackFrameBytes(0x91, TraceRecordData(i, false)))));
}

void Run(const char *Title, size_t PerTenth)
{
    TTraceLink link;
    TScriptedPrompts prompts;
    TDefDeviceWorkFrame frame(link, prompts);
    frame.resize(914, 560);
    frame.show();
    frame.WorkPage()->setCurrentIndex(int(TWorkPage::Trace));
    auto *grid = frame.findChild<QTableView *>(QStringLiteral("Grid_Trace"));
    frame.findChild<QPushButton *>(QStringLiteral("Btn_StartTrace"))->click();
    QCoreApplication::processEvents();

    const long before = PeakKb();
    Queue(link, Records);
    link.PerTenth = PerTenth;
    const long queued = PeakKb();

    QElapsedTimer clock;
    QEventLoop loop;
    QTimer beat;
    beat.setInterval(10);
    qint64 last = 0;
    qint64 largestGap = 0;
    qint64 done = -1;
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - last;
        largestGap = std::max(largestGap, gap);
        last = now;
        if (done < 0 && grid->model()->rowCount() == Records)
            done = now;
        // A few more beats: the last rows are painted too.
        if (done >= 0 && now - done > 50'000'000)
            loop.quit();
    });
    clock.start();
    link.Clock.start();
    beat.start();
    loop.exec();

    std::printf("%s\n", Title);
    std::printf("  %d rows in the grid after %.3f s (goal 1 s in total)\n", grid->model()->rowCount(), double(done) / 1e9);
    std::printf("  longest event-loop gap %.1f ms (goal 100 ms)\n", double(largestGap) / 1e6);
    std::printf("  peak memory %.1f MB: %.1f MB with the records waiting, %.1f MB before\n", double(PeakKb()) / 1024,
                double(queued) / 1024, double(before) / 1024);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (which == QLatin1String("flood")) {
        Run("100,000 trace records waiting at the first tick:", 0);
    } else if (which == QLatin1String("stream")) {
        Run("100,000 trace records, 10,000 more every 100 ms (the last at 0.9 s):", 10000);
    } else {
        // Each in a process of its own, so that each peak is its own.
        for (const char *run : {"flood", "stream"}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QCoreApplication::applicationFilePath(), {QLatin1String(run)});
            p.waitForFinished(-1);
        }
    }
    return 0;
}
