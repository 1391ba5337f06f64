// The workspace's long operations against the simulator paced at 9615 baud:
// the full Upload of a door station with 32 names and 32 user codes, a
// backup of 1000 cards and a restore of 1000 cards. Each figure is the
// elapsed time over the wire time of every byte exchanged (10 bits a byte).
// Goal: at most 1.15.
//
// The pseudo-terminal carries the host's bytes at once, so only the door
// station's bytes take their time on the wire here. The second figure adds
// the wire time of the host's bytes to the elapsed time: what a real,
// half-duplex bus would take at the same pace.
//
//   bench_workspace [RUNS]     each operation RUNS times (default 3)
#include <algorithm>
#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "common/prompts.h"
#include "device/device_data.h"
#include "link/bench_util.h"
#include "protocol/comm_thread.h"
#include "sim/door_station_sim.h"
#include "support/fake_view.h"
#include "workspace/workspace.h"

namespace {

// Progress and success messages are not wanted here; errors are.
class TQuietPrompts : public TPrompts {
public:
    void ShowError(const QString &Msg) override { std::fprintf(stderr, "error: %s\n", qPrintable(Msg)); }
    void ShowInfo(const QString &) override {}
    bool ConfirmYesNo(const QString &) override { return false; }
    TConfirmResult ConfirmYesNoCancel(const QString &) override { return TConfirmResult::Cancel; }
    void SetProgressMax(int) override {}
    void StepProgress(int) override {}
    void SetStatusText(const QString &) override {}
    void HideProgress() override {}
    void SetBusy(bool) override {}
    std::optional<QString> ChooseOpenFile(const TFileDialogOptions &) override { return std::nullopt; }
    std::optional<QString> ChooseSaveFile(const TFileDialogOptions &) override { return std::nullopt; }
};

TSimState BenchState()
{
    TSimState s;
    for (int a = 1; a <= 32; ++a) {
        s.Names[a - 1] = QStringLiteral("[%1]Resident %1").arg(a).toLatin1();
        s.RoomTable.append({QByteArray::number(100 + a), QByteArray::number(a).rightJustified(2, '0')});
    }
    s.ProjectName = "Bench Park";
    s.DeviceName = "Block A";
    s.Cards = GeneratedCards(1000);
    return s;
}

struct TFigure {
    double Elapsed = 0;
    double Wire = 0;
    double DeviceWire = 0;
    quint64 Bytes = 0;
    quint64 DeviceBytes = 0;
    double Ratio() const { return Elapsed / Wire; }
    double HostPacedRatio() const { return (Elapsed + Wire - DeviceWire) / Wire; }
};

// Runs Operation once and measures it; false when it failed.
bool Measure(TDeviceWorkspace &Workspace, TDoorStationSim &Sim, const std::function<void()> &Operation, TFigure &Figure)
{
    const quint64 written0 = Sim.BytesWritten();
    const quint64 read0 = Sim.BytesRead();
    QElapsedTimer timer;
    timer.start();
    const bool ok = Workspace.RunAction(Operation);
    Figure.Elapsed = double(timer.nsecsElapsed()) / 1e9;
    const quint64 written = Sim.BytesWritten() - written0;
    Figure.Bytes = written + (Sim.BytesRead() - read0);
    Figure.Wire = double(Figure.Bytes) * 10.0 / 9615.0;
    Figure.DeviceWire = double(written) * 10.0 / 9615.0;
    Figure.DeviceBytes = written;
    return ok;
}

void Report(const char *Name, QList<TFigure> Figures)
{
    std::sort(Figures.begin(), Figures.end(), [](const TFigure &a, const TFigure &b) { return a.Ratio() < b.Ratio(); });
    const TFigure &median = Figures.at(Figures.size() / 2);
    std::printf("%s: %llu bytes (%llu from the door station), wire %.3f s, elapsed %.3f s\n", Name,
                static_cast<unsigned long long>(median.Bytes), static_cast<unsigned long long>(median.DeviceBytes),
                median.Wire, median.Elapsed);
    std::printf("  elapsed/wire %.3f (runs %.3f to %.3f); with the host's bytes paced too: %.3f\n", median.Ratio(),
                Figures.first().Ratio(), Figures.last().Ratio(), median.HostPacedRatio());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    QTemporaryDir dir;
    qputenv("VZR40_PORT_DIR", dir.path().toLocal8Bit());
    TQuietPrompts prompts;

    const TSimState state = BenchState();
    TSimOptions options;
    options.PortDir = dir.path();
    options.Pace = true;
    TDoorStationSim sim(options);
    sim.SetState(state);
    if (!StartSim(sim))
        return 1;
    TRS485CommThread thread;
    if (!StartLinkedThread(thread))
        return 1;
    TCommThreadLink link(&thread);
    TFakeView view;
    TDeviceWorkspace workspace(link, prompts);
    view.Start(workspace);
    const QString backupFile = dir.filePath(QStringLiteral("cards.acd"));

    QList<TFigure> upload;
    QList<TFigure> backup;
    QList<TFigure> restore;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        TFigure f;
        failed += !Measure(workspace, sim, [&] { workspace.ReadAllFromDevice(); }, f);
        upload << f;
        failed += !Measure(workspace, sim, [&] { workspace.DeviceCardPage().BackupAccess(backupFile); }, f);
        backup << f;
        failed += !Measure(workspace, sim, [&] { workspace.DeviceCardPage().RestoreAccess(backupFile); }, f);
        restore << f;
    }
    if (workspace.Device().NameList().size() != 32 || workspace.Device().CallTableList().size() != 32
        || sim.State().Cards != state.Cards) {
        std::fprintf(stderr, "the operations did not carry everything\n");
        ++failed;
    }

    std::printf("%d runs each, median shown; goal: elapsed/wire at most 1.15\n", runs);
    Report("upload (32 names, 32 codes)", upload);
    Report("backup of 1000 cards", backup);
    Report("restore of 1000 cards", restore);
    thread.Terminate();
    thread.WaitFor();
    return failed ? 1 : 0;
}
