#include "bench_util.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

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
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 13)
        return -1;
    const std::int64_t ticks = rest.at(11).toLongLong() + rest.at(12).toLongLong();
    return ticks * 1'000'000'000 / sysconf(_SC_CLK_TCK);
}

QList<int> ProcessThreads()
{
    QList<int> tids;
    for (const QString &name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        tids << name.toInt();
    return tids;
}
