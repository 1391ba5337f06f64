// The workspace's longest sequences against the simulator paced at 9615
// baud: Upload of a full door station (32 names, 224 call-table entries)
// and the room-table download of the same. The figure is the elapsed time
// over the wire time of the device's bytes (10 bits a byte), the paced part:
// a pseudo-terminal carries the host's bytes at once.
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "support/fake_view.h"
#include "support/sim_fixture.h"
#include "workspace/workspace.h"

namespace {

struct TFigure {
    double Elapsed;
    quint64 DeviceBytes;
    quint64 HostBytes;
    int Frames;
};

template <class F>
TFigure Measure(TSimFixture &Sim, F &&Run)
{
    TDoorStationSim &sim = Sim.Sim();
    const quint64 written0 = sim.BytesWritten();
    const quint64 read0 = sim.BytesRead();
    const int mark = Sim.Mark();
    QElapsedTimer timer;
    timer.start();
    Run();
    return {double(timer.nsecsElapsed()) / 1e9, sim.BytesWritten() - written0, sim.BytesRead() - read0,
            int(Sim.ReceivedCodes(mark).size())};
}

void Print(const char *Name, const TFigure &F)
{
    const double wire = double(F.DeviceBytes) * 10.0 / 9615.0;
    const double allWire = double(F.DeviceBytes + F.HostBytes) * 10.0 / 9615.0;
    std::printf("%s: %d frames, %.3f s elapsed; device bytes %llu, %.3f s on the wire, elapsed/wire %.2f; "
                "all bytes %.3f s on a real bus\n",
                Name, F.Frames, F.Elapsed, static_cast<unsigned long long>(F.DeviceBytes), wire, F.Elapsed / wire,
                allWire);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TSimOptions options;
    options.Pace = true;
    TSimFixture sim(options);
    if (!sim.Start(20000)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.Error()));
        return 1;
    }
    TSimState state;
    for (int a = 1; a <= 32; ++a)
        state.Names[a - 1] = QStringLiteral("[%1]Owner %1").arg(a).toLatin1();
    for (int i = 0; i < 224; ++i)
        state.RoomTable.append({QByteArray::number(10000 + i), QStringLiteral("%1").arg(i % 32 + 1, 2, 10, QLatin1Char('0')).toLatin1()});
    sim.Sim().SetState(state);

    TFakeView view;
    TDeviceWorkspace ws(sim.Link(), sim.Prompts());
    view.Start(ws);
    bool ok = true;
    const TFigure upload = Measure(sim, [&] { ok = ws.RunAction([&] { ws.Btn_UploadClick(); }) && ok; });
    const TFigure download = Measure(sim, [&] { ok = ws.RunAction([&] { ws.RoomTablePage().Btn_DownloadRoomTableClick(); }) && ok; });
    Print("upload           ", upload);
    Print("room table write ", download);
    const QStringList errors = sim.Prompts().Errors();
    if (!ok || !errors.isEmpty()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(errors.join(QLatin1String("; "))));
        return 1;
    }
    return 0;
}
