#include "workspace/device_link.h"

#include "protocol/commands_roomtable.h"
#include "protocol/device_cmd.h"

bool IsValidDeviceModel(const QString &DeviceType)
{
    return DeviceType.left(5) == QLatin1String("VZR40");
}

bool TCommThreadLink::DeviceLinked() const
{
    return FThread && FThread->DeviceLinked() && IsValidDeviceModel(FThread->DeviceType());
}

void TCommThreadLink::Execute(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result)
{
    if (!FThread) {
        Result = TCmdExecuteResult();
        Result.ExecuteTimeOut = true;
        return;
    }
    FThread->ExecuteCommand(Cmd, Result);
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
