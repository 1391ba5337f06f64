#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "common/scripted_prompts.h"
#include "protocol/comm_thread.h"
#include "sim/door_station_sim.h"
#include "workspace/device_link.h"

// A door-station simulator with a communication thread linked to it, for
// tests of the device operations:
//   - the simulator serves COM<Port> in Options.PortDir, or in a temporary
//     folder of its own when that is empty; $VZR40_PORT_DIR points there
//     while the fixture lives (the thread finds its port through it);
//   - Start() waits (up to LinkTimeoutMs) until the thread reports the
//     door station linked with its model, then forgets the frames of the
//     link-up, so ReceivedCodes() holds only what the test caused;
//   - Link() is a TCommThreadLink over the thread;
//   - Prompts() is a TScriptedPrompts that the workspaces built on the fixture talk through.
// Typical use:
//   TSimFixture f;
//   QVERIFY2(f.Start(), qPrintable(f.Error()));
//   const int mark = f.Mark();
//   ... operation through f.Link() ...
//   QCOMPARE(f.ReceivedCodes(mark), (QList<quint8> {0x31, 0x37}));
class TSimFixture {
public:
    explicit TSimFixture(TSimOptions Options = {});
    ~TSimFixture();
    TSimFixture(const TSimFixture &) = delete;
    TSimFixture &operator=(const TSimFixture &) = delete;

    // Starts the simulator and the thread; false with Error() when the
    // simulator did not start or the device was not linked in time.
    bool Start(int LinkTimeoutMs = 10000);
    // Stops the thread, then the simulator.
    void Stop();
    QString Error() const { return FError; }

    // Waits until the thread reports the device linked with a VZR40 model.
    bool WaitLinked(int TimeoutMs = 10000);
    // Waits until the thread has closed its port or no longer reports the
    // device linked (after Unplug).
    bool WaitLinkLost(int TimeoutMs = 10000);

    TDoorStationSim &Sim() { return *FSim; }
    TRS485CommThread &Thread() { return *FThread; }
    TCommThreadLink &Link() { return FLink; }
    TScriptedPrompts &Prompts() { return FPrompts; }
    QString PortDir() const { return FPortDir; }
    int Port() const { return FOptions.Port; }

    // Number of host frames the simulator has received so far.
    int Mark() const;
    // Codes of the host frames received after Mark, in order.
    QList<quint8> ReceivedCodes(int Mark = 0) const;
    // The frames themselves, with their payloads.
    QList<TDoorStationSim::TReceived> ReceivedSince(int Mark = 0) const;

private:
    TSimOptions FOptions;
    QTemporaryDir FTempDir;
    QString FPortDir;
    QByteArray FOldPortDirEnv;
    bool FHadPortDirEnv = false;
    std::unique_ptr<TDoorStationSim> FSim;
    std::unique_ptr<TRS485CommThread> FThread;
    TCommThreadLink FLink;
    TScriptedPrompts FPrompts;
    QString FError;
};
