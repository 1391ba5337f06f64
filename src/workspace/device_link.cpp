/*
 * Adapts a TRS485CommThread pointer to TDeviceLink: each call forwards to the thread when one is
 * set and otherwise does nothing or returns empty. Execute also allows only one exchange at a time
 * through FWaiting, and DeviceLinked adds the model check.
 */
#include "workspace/device_link.h"

#include <QScopeGuard>

#include "protocol/commands_roomtable.h"
#include "protocol/device_cmd.h"

bool IsValidDeviceModel(const QString &DeviceType)
{
    // "VZR40A" gives true; a shorter "VZR4" comes back whole from left(5), so false.
    return DeviceType.left(5) == QLatin1String("VZR40");
}

bool TCommThreadLink::DeviceLinked() const
{
    return FThread && FThread->DeviceLinked() && IsValidDeviceModel(FThread->DeviceType());
}

void TCommThreadLink::Execute(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result)
{
    // No thread, or a call re-entering from the pump of a waiting exchange: the result is reset
    // and reported as a timeout, and nothing is sent.
    if (!FThread || FWaiting) {
        Result = TCmdExecuteResult();
        Result.ExecuteTimeOut = true;
        return;
    }
    FWaiting = true;
    // Clears FWaiting however ExecuteCommand leaves, including by an exception.
    const auto done = qScopeGuard([this] { FWaiting = false; });
    FThread->ExecuteCommand(Cmd, Result, FPump);
}

void TCommThreadLink::SetDetectDev(bool On)
{
    if (FThread)
        FThread->SetDetectDev(On);
}

void TCommThreadLink::SetTracing(bool On)
{
    if (FThread)
        FThread->SetTracing(On);
}

std::vector<std::unique_ptr<TDeviceCmd_91_R>> TCommThreadLink::TakeTraceRecords()
{
    if (!FThread)
        return {};
    return FThread->TakeTraceRecords();
}

void TCommThreadLink::ClearTraceRecords()
{
    if (FThread)
        FThread->ClearTraceRecords();
}
