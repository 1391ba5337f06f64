/*
 * Benchmark helpers that read one thread's CPU time from Linux /proc, list the process's thread
 * ids, and start the simulator or a communication thread on COM1. The starters print why they
 * failed on standard error, so callers only need to return 1.
 */
#include "bench_util.h"

#include <cstdio>

#include <QDir>
#include <QFile>

#include <unistd.h>

#include "protocol/comm_thread.h"
#include "sim/door_station_sim.h"
#include "support/link_thread.h"
#include "support/test_util.h"

// Prefers the first field of schedstat, the time on a CPU in nanoseconds. It falls back to stat,
// which counts only whole clock ticks.
std::int64_t ThreadCpuNs(int Tid)
{
    QFile sched(QStringLiteral("/proc/self/task/%1/schedstat").arg(Tid));
    if (sched.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const std::int64_t ns = sched.readAll().split(' ').value(0).toLongLong(&ok);
        if (ok)
            return ns;
    }
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(Tid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields after the command name, which may hold blanks: utime is the
    // 14th field of the line, stime the 15th.
    const QByteArray line = stat.readAll();
    // The command name sits in parentheses and may hold blanks or ')'. Cutting after the last ')'
    // and the blank that follows leaves the state field at index 0, so utime lands at index 11 and
    // stime at 12.
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 13)
        return -1;
    const std::int64_t ticks = rest.at(11).toLongLong() + rest.at(12).toLongLong();
    // Ticks become nanoseconds through the tick rate: 150 ticks at 100 Hz give 1,500,000,000 ns.
    return ticks * 1'000'000'000 / sysconf(_SC_CLK_TCK);
}

QList<int> ProcessThreads()
{
    QList<int> tids;
    for (const QString &name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        tids << name.toInt();
    return tids;
}

bool StartSim(TDoorStationSim &Sim)
{
    QString error;
    if (Sim.Start(&error))
        return true;
    std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
    return false;
}

bool StartLinkedThread(TRS485CommThread &Thread)
{
    Thread.SetComPort(1);
    Thread.Start();
    // Polls every 10 ms for up to 10 s until the thread has identified the simulated door station.
    if (WaitUntil([&] { return DeviceKnown(Thread); }, 10000, 10))
        return true;
    std::fprintf(stderr, "the simulator was not found\n");
    return false;
}
