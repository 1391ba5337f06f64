// The workspace's long operations against the simulator at 9615 baud: the
// full Upload of a door station with 32 names and 32 user codes, a backup
// of 1000 cards, a restore of 1000 cards and the room-table download. Each
// figure is the elapsed time over the wire time of every byte exchanged
// (10 bits a byte). Goal: at most 1.15 on the bare line.
//
// Each operation runs on two lines:
//  - the bare line: the simulator paces its own bytes; the pseudo-terminal
//    carries the host's at once, so a second figure adds their wire time
//    to the elapsed time, what a real half-duplex bus would take;
//  - through a USB converter (the simulator's model, latency timer of
//    16 ms unless given): both sides' bytes take their wire time, and the
//    door station's reach the host in packets.
// What each operation brings back must be the same on both (the uploaded
// record, the backup file, the cards and the room table the door station
// holds afterwards), with the same frames written and none broken.
//
//   bench_workspace [RUNS [LATENCY_MS]]     RUNS of each (default 3)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

// HostPaced: the host's bytes took their wire time too; no second figure.
void Report(const char *Name, QList<TFigure> Figures, bool HostPaced = false)
{
    std::sort(Figures.begin(), Figures.end(), [](const TFigure &a, const TFigure &b) { return a.Ratio() < b.Ratio(); });
    const TFigure &median = Figures.at(Figures.size() / 2);
    std::printf("%s: %llu bytes (%llu from the door station), wire %.3f s, elapsed %.3f s\n", Name,
                static_cast<unsigned long long>(median.Bytes), static_cast<unsigned long long>(median.DeviceBytes),
                median.Wire, median.Elapsed);
    std::printf("  elapsed/wire %.3f (runs %.3f to %.3f)", median.Ratio(), Figures.first().Ratio(),
                Figures.last().Ratio());
    if (HostPaced)
        std::printf("\n");
    else
        std::printf("; with the host's bytes paced too: %.3f\n", median.HostPacedRatio());
}

// What the operations of one run left, to be compared between the lines.
struct TOutcome {
    QStringList Record;
    QByteArray Backup;
    QList<TSimCard> Cards;
    QList<QPair<QByteArray, QByteArray>> RoomTable;
    int Frames = 0;
    int Dropped = 0;
    bool operator==(const TOutcome &) const = default;
};

struct TLine {
    QList<TFigure> Upload;
    QList<TFigure> Backup;
    QList<TFigure> Restore;
    QList<TFigure> RoomTable;
    TOutcome Outcome;
    int Failed = 0;
};

QStringList RecordText(const TDevice_VZR40 &Device)
{
    QStringList lines;
    for (const auto &item : Device.NameList())
        lines << QStringLiteral("name %1 %2 %3").arg(item->RoomAddr()).arg(item->RoomNo(), item->OwnerName());
    for (const auto &item : Device.CallTableList())
        lines << QStringLiteral("call %1").arg(QString::fromLatin1(item->GetPack().toHex()));
    return lines;
}

bool RunLine(TSimOptions Options, const TSimState &State, TQuietPrompts &Prompts, int Runs, TLine &Line)
{
    QTemporaryDir dir;
    qputenv("VZR40_PORT_DIR", dir.path().toLocal8Bit());
    Options.PortDir = dir.path();
    TDoorStationSim sim(Options);
    sim.SetState(State);
    std::atomic<int> dropped {0};
    sim.SetLogger([&dropped](const QString &Text) {
        if (Text.startsWith(QLatin1String("dropped")))
            ++dropped;
    });
    if (!StartSim(sim))
        return false;
    TRS485CommThread thread;
    if (!StartLinkedThread(thread))
        return false;
    TCommThreadLink link(&thread);
    TFakeView view;
    TDeviceWorkspace workspace(link, Prompts);
    view.Start(workspace);
    const QString backupFile = dir.filePath(QStringLiteral("cards.acd"));

    const int frames0 = int(sim.ReceivedFrames().size());
    for (int run = 0; run < Runs; ++run) {
        TFigure f;
        Line.Failed += !Measure(workspace, sim, [&] { workspace.ReadAllFromDevice(); }, f);
        Line.Upload << f;
        Line.Failed += !Measure(workspace, sim, [&] { workspace.DeviceCardPage().BackupAccess(backupFile); }, f);
        Line.Backup << f;
        Line.Failed += !Measure(workspace, sim, [&] { workspace.DeviceCardPage().RestoreAccess(backupFile); }, f);
        Line.Restore << f;
        Line.Failed += !Measure(workspace, sim, [&] { workspace.RoomTablePage().Btn_DownloadRoomTableClick(); }, f);
        Line.RoomTable << f;
    }
    TOutcome &o = Line.Outcome;
    o.Record = RecordText(workspace.Device());
    QFile backup(backupFile);
    if (backup.open(QIODevice::ReadOnly))
        o.Backup = backup.readAll();
    o.Cards = sim.State().Cards;
    o.RoomTable = sim.State().RoomTable;
    o.Frames = int(sim.ReceivedFrames().size()) - frames0;
    o.Dropped = dropped;
    thread.Terminate();
    thread.WaitFor();
    return true;
}

void ReportLine(const char *Name, const TLine &Line, bool HostPaced)
{
    std::printf("%s\n", Name);
    Report("  upload (32 names, 32 codes)", Line.Upload, HostPaced);
    Report("  backup of 1000 cards", Line.Backup, HostPaced);
    Report("  restore of 1000 cards", Line.Restore, HostPaced);
    Report("  room table download (32 names, 32 codes)", Line.RoomTable, HostPaced);
    std::printf("  %d frames from the host, %d broken frames dropped by the door station, %d operations failed\n",
                Line.Outcome.Frames, Line.Outcome.Dropped, Line.Failed);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const int latency = argc > 2 ? std::clamp(QString::fromLocal8Bit(argv[2]).toInt(), 1, 255) : 16;
    TQuietPrompts prompts;
    const TSimState state = BenchState();

    TSimOptions bare;
    bare.Pace = true;
    TSimOptions usb;
    usb.UsbLatencyMs = latency;
    TLine bareLine;
    TLine usbLine;
    if (!RunLine(bare, state, prompts, runs, bareLine) || !RunLine(usb, state, prompts, runs, usbLine))
        return 1;

    std::printf("%d runs each, median shown; goal: elapsed/wire at most 1.15 on the bare line\n", runs);
    ReportLine("bare line (the door station's bytes paced):", bareLine, false);
    const QByteArray usbName = QStringLiteral("through a USB converter (latency timer %1 ms):").arg(latency).toLatin1();
    ReportLine(usbName.constData(), usbLine, true);

    int failed = bareLine.Failed + usbLine.Failed;
    const TOutcome &o = bareLine.Outcome;
    if (o.Record.size() != 32 + 32 || o.Cards != state.Cards || o.RoomTable != state.RoomTable || o.Backup.isEmpty()) {
        std::fprintf(stderr, "the operations did not carry everything\n");
        ++failed;
    }
    if (!(usbLine.Outcome == bareLine.Outcome) || o.Dropped != 0) {
        std::fprintf(stderr, "the converter changed what the operations carried%s%s%s%s%s\n",
                     usbLine.Outcome.Record == o.Record ? "" : " (record)",
                     usbLine.Outcome.Backup == o.Backup ? "" : " (backup)",
                     usbLine.Outcome.Cards == o.Cards ? "" : " (cards)",
                     usbLine.Outcome.RoomTable == o.RoomTable ? "" : " (room table)",
                     usbLine.Outcome.Frames == o.Frames && usbLine.Outcome.Dropped == 0 ? "" : " (frames)");
        ++failed;
    } else {
        std::printf("both lines: the same record, backup file, cards and room table, and the same frames from the host\n");
    }
    return failed ? 1 : 0;
}
