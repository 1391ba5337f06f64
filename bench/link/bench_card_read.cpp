// Reading 1000 cards as the device operations do: 67 card-frame reads
// (0xC1, frames 0 to 66) against the simulator paced at 9615 baud. The
// figure is the elapsed time over the wire time of every byte exchanged
// (10 bits a byte). Goal: at most 1.15.
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "bench_util.h"
#include "protocol/comm_thread.h"
#include "protocol/commands_card.h"
#include "sim/door_station_sim.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("VZR40_PORT_DIR", dir.path().toLocal8Bit());

    TSimOptions options;
    options.PortDir = dir.path();
    options.Pace = true;
    options.Cards = 1000;
    TDoorStationSim sim(options);
    if (!StartSim(sim))
        return 1;
    TRS485CommThread thread;
    if (!StartLinkedThread(thread))
        return 1;

    constexpr int Frames = 67;
    int failed = 0;
    int cards = 0;
    const quint64 written0 = sim.BytesWritten();
    const quint64 read0 = sim.BytesRead();
    QElapsedTimer timer;
    timer.start();
    for (int frame = 0; frame < Frames; ++frame) {
        TDeviceCmd_C1_S cmd;
        cmd.SetFrameNo(frame);
        cmd.SetWantReturnData(true);
        cmd.SetTimeOutLen(10000);
        cmd.DoPacking();
        TCmdExecuteResult result;
        thread.ExecuteCommand(cmd, result);
        auto *reply = dynamic_cast<TDeviceCmd_C1_R *>(result.ReturnCmd.get());
        if (!result.ExecuteSucc || !reply)
            ++failed;
        else
            cards += reply->CardCount();
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    const quint64 bytes = (sim.BytesWritten() - written0) + (sim.BytesRead() - read0);
    const double wire = double(bytes) * 10.0 / 9615.0;

    std::printf("card frames read:  %d (%d failed), %d cards\n", Frames - failed, failed, cards);
    std::printf("bytes exchanged:   %llu (device %llu, host %llu)\n", static_cast<unsigned long long>(bytes),
                static_cast<unsigned long long>(sim.BytesWritten() - written0),
                static_cast<unsigned long long>(sim.BytesRead() - read0));
    std::printf("elapsed:           %.3f s\n", elapsed);
    std::printf("wire time:         %.3f s at 9615 baud\n", wire);
    std::printf("elapsed/wire:      %.3f (goal: at most 1.15)\n", elapsed / wire);
    // A pseudo-terminal carries the host's bytes at once; the device's own
    // bytes are the paced part.
    const double deviceWire = double(sim.BytesWritten() - written0) * 10.0 / 9615.0;
    std::printf("elapsed/device wire: %.3f\n", elapsed / deviceWire);
    return failed ? 1 : 0;
}
