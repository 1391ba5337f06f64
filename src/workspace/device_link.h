#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "protocol/comm_thread.h"

class TBaseDeviceCmd;
class TDeviceCmd_91_R;
class TRS485CommThread;

// What the device operations need of the communication thread and of the
// main window's link test. The real one wraps TRS485CommThread; a test may
// put its own in between.
class TDeviceLink {
public:
    virtual ~TDeviceLink() = default;

    // A communication thread exists, its device answers, and the model it
    // reported begins with "VZR40".
    virtual bool DeviceLinked() const = 0;
    // ExecuteCommand: places the packed command and waits for the outcome.
    virtual void Execute(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result) = 0;
    // While Execute waits for a reply, Pump runs every few milliseconds (a
    // window repaints and runs its timers in it); an empty one ends that.
    // A link that cannot cut its wait into slices ignores it.
    virtual void SetWaitPump(TRS485CommThread::TWaitPump Pump) { (void)Pump; }
    virtual void SetDetectDev(bool On) = 0;
    virtual void SetTracing(bool On) = 0;
    virtual std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceRecords() = 0;
    virtual void ClearTraceRecords() = 0;
};

// True when the first five characters of a reported model are "VZR40".
bool IsValidDeviceModel(const QString &DeviceType);

class TCommThreadLink : public TDeviceLink {
public:
    explicit TCommThreadLink(TRS485CommThread *Thread = nullptr) : FThread(Thread) {}
    // The main window stops and recreates the thread; the link follows it.
    void SetThread(TRS485CommThread *Thread) { FThread = Thread; }
    TRS485CommThread *Thread() const { return FThread; }

    bool DeviceLinked() const override;
    // One exchange at a time: an exchange asked for from inside the pump of
    // a waiting one fails at once and leaves the slot to the waiting one.
    void Execute(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result) override;
    void SetWaitPump(TRS485CommThread::TWaitPump Pump) override { FPump = std::move(Pump); }
    void SetDetectDev(bool On) override;
    void SetTracing(bool On) override;
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceRecords() override;
    void ClearTraceRecords() override;

private:
    TRS485CommThread *FThread;
    TRS485CommThread::TWaitPump FPump;
    bool FWaiting = false;
};
