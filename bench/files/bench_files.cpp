// Loading and saving the device file and the access-card file at the sizes
// the program meets (a full room table, 1000 cards) and far beyond (100,000
// cards), with the memory a huge card file takes to load.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include "device/device_data.h"

namespace {

// Median of Runs timings, in milliseconds.
double MedianMs(int Runs, const std::function<void()> &Work)
{
    std::vector<double> ms;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        Work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// VmRSS or VmHWM of this process, in KB.
long StatusKb(const char *Field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(Field))
            return line.mid(qsizetype(std::strlen(Field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Lets VmHWM start again from the present resident size.
bool ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

TCardList Cards(int Count)
{
    TCardList cards;
    cards.reserve(size_t(Count));
    for (int i = 0; i < Count; ++i)
        cards.push_back({QStringLiteral("%1").arg(10000000 + i * 13, 8, 10, QLatin1Char('0')),
                         QStringLiteral("%1").arg(i % 33, 2, 10, QLatin1Char('0')), QString()});
    return cards;
}

// Every address named and called, as after reading a fully occupied building.
void FillDevice(TDevice_VZR40 &D)
{
    TNameList names;
    TCallTableList calls;
    for (int addr = 1; addr <= 32; ++addr) {
        names.push_back(std::make_unique<TNameListItem>(QStringLiteral("Occupant %1").arg(addr), addr,
                                                        QStringLiteral("%1A").arg(addr)));
        calls.push_back(std::make_unique<TCallTableItem>(QByteArray::number(1000 + addr),
                                                         QByteArray::number(addr).rightJustified(2, '0')));
    }
    D.SetNameList(names);
    D.SetCallTableList(calls);
    D.SetProjectName(QStringLiteral("Residence Zurich"));
    D.SetDeviceName(QStringLiteral("Block B"));
}

void Report(const char *What, double SaveMs, double LoadMs, const QString &Path)
{
    std::printf("%-28s save %8.3f ms   load %8.3f ms   %9lld bytes\n", What, SaveMs, LoadMs,
                static_cast<long long>(QFileInfo(Path).size()));
}

} // namespace

// Loads one card file and prints the memory it took.
int MeasurePeak(const QString &Path)
{
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    QString add, del;
    const TCardList cards = TDevice_VZR40::LoadCardList(Path, add, del);
    const long held = StatusKb("VmRSS:") - before;
    const long peak = StatusKb("VmHWM:") - before;
    std::printf("loading %zu cards (%lld bytes): peak %ld KB above the start, %ld KB held afterwards\n",
                cards.size(), static_cast<long long>(QFileInfo(Path).size()), peak, held);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return MeasurePeak(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    {
        const QString path = dir.filePath(QStringLiteral("full.ddx"));
        TDevice_VZR40 device;
        FillDevice(device);
        const double save = MedianMs(50, [&] { device.SaveToFile(path); });
        const double load = MedianMs(50, [&] {
            TDevice_VZR40 loaded;
            loaded.LoadFromFile(path);
        });
        Report("device file, 32 + 32 entries", save, load, path);
    }

    for (const int count : {1000, 100000}) {
        const QString path = dir.filePath(QStringLiteral("cards%1.acd").arg(count));
        const TCardList cards = Cards(count);
        const int runs = count > 1000 ? 5 : 50;
        const double save = MedianMs(runs, [&] { TDevice_VZR40::SaveCardList(cards, {}, {}, path); });
        const double load = MedianMs(runs, [&] {
            QString add, del;
            TDevice_VZR40::LoadCardList(path, add, del);
        });
        Report(count > 1000 ? "card file, 100000 cards" : "card file, 1000 cards", save, load, path);
    }

    // Memory in a fresh process, so that nothing above counts.
    std::fflush(stdout);
    const QByteArray huge = dir.filePath(QStringLiteral("cards100000.acd")).toLocal8Bit();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "bench_files", "--peak", huge.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return 0;
}
