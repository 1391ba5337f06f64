#pragma once

// The communication thread as the link tests and benchmarks start it, and
// the models it reports.

#include <memory>
#include <mutex>

#include <QStringList>

#include "protocol/comm_thread.h"
#include "protocol/commands_param.h"

// A door station is linked and its model known.
inline bool DeviceKnown(const TRS485CommThread &Thread)
{
    return Thread.DeviceLinked() && !Thread.DeviceType().isEmpty();
}

// The model of each new door station the threads it started reported, in
// order. It must outlive those threads.
class TModelLog {
public:
    // Thread := a new thread on COM<Port> at 9615 baud, started; the old one
    // ends first. Without a port object it uses the termios port.
    void StartThread(std::unique_ptr<TRS485CommThread> &Thread, int Port,
                     std::unique_ptr<TSerialPort> PortObject = nullptr)
    {
        Thread.reset();
        Thread = std::make_unique<TRS485CommThread>(std::move(PortObject));
        Thread->SetComPort(Port);
        Thread->SetBaud(9615);
        Thread->SetOnNewDevice([this](std::unique_ptr<TDeviceCmd_37_R> Reply) {
            std::lock_guard lock(FLock);
            FModels << Reply->Modal();
        });
        Thread->Start();
    }

    QStringList Models() const
    {
        std::lock_guard lock(FLock);
        return FModels;
    }

    void Clear()
    {
        std::lock_guard lock(FLock);
        FModels.clear();
    }

private:
    mutable std::mutex FLock;
    QStringList FModels;
};
