// CPU the communication thread takes while nothing happens on the bus:
// with a linked, silent door station, with a port but no device, and with
// no port at all. Goal: at most 0.5 % of one core.
#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include "bench_util.h"
#include "protocol/comm_thread.h"
#include "sim/door_station_sim.h"
#include "support/link_thread.h"
#include "support/test_util.h"

namespace {

constexpr int MeasureMs = 10000;

// The communication thread is the one thread that starting it adds.
double MeasureThread(const char *Label, const std::function<bool(TRS485CommThread &)> &Ready, int Port)
{
    const QList<int> before = ProcessThreads();
    TRS485CommThread thread;
    thread.SetComPort(Port);
    thread.Start();
    if (!WaitUntil([&] { return thread.IsRunning(); }, 5000, 10)) {
        std::printf("%-34s thread did not start\n", Label);
        return -1;
    }
    int tid = -1;
    for (int t : ProcessThreads())
        if (!before.contains(t))
            tid = t;
    if (tid < 0 || !WaitUntil([&] { return Ready(thread); }, 10000, 10)) {
        std::printf("%-34s not ready\n", Label);
        return -1;
    }
    // Past the start-up: detection and the first type query.
    QThread::msleep(1000);
    thread.TakeLogLines();
    const std::int64_t cpu0 = ThreadCpuNs(tid);
    QElapsedTimer wall;
    wall.start();
    QThread::msleep(MeasureMs);
    const std::int64_t cpu1 = ThreadCpuNs(tid);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double percent = double(cpu1 - cpu0) / 1e9 / seconds * 100.0;
    const int lines = int(thread.TakeLogLines().size());
    std::printf("%-34s %6.3f %% of one core over %.1f s (%d log lines)\n", Label, percent, seconds, lines);
    return percent;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("VZR40_PORT_DIR", dir.path().toLocal8Bit());

    double worst = 0;
    {
        TSimOptions options;
        options.PortDir = dir.path();
        options.Pace = true;
        TDoorStationSim sim(options);
        if (!StartSim(sim))
            return 1;
        worst = std::max(worst, MeasureThread("linked, silent device:", [](TRS485CommThread &t) {
            return DeviceKnown(t);
        }, 1));
    }
    {
        TSimOptions options;
        options.PortDir = dir.path();
        options.Pace = true;
        options.Faults.Absent = true;
        TDoorStationSim sim(options);
        if (!StartSim(sim))
            return 1;
        worst = std::max(worst, MeasureThread("port open, no device:", [](TRS485CommThread &t) {
            return t.Connected();
        }, 1));
    }
    {
        QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("COM2")));
        worst = std::max(worst, MeasureThread("no port:", [](TRS485CommThread &t) {
            return t.PortError() == TPortError::NoSuchPort;
        }, 2));
    }
    std::printf("worst: %.3f %% of one core (goal: at most 0.5 %%)\n", worst);
    return 0;
}
