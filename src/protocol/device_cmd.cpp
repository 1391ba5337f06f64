#include "protocol/device_cmd.h"

TBaseDeviceCmd::TBaseDeviceCmd(TDeviceCmdClass Cls)
    : FCmdCode(DeviceCmdManager().GetCmdClassCode(Cls))
    , FTimeOutLen(2000)
    , FWantReturnData(false)
    , FParamVer('0')
{
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_Ret)

void TDeviceCmd_Ret::DoParse()
{
    // A short reply leaves the missing fields at their defaults.
    if (FCmdData.size() > 0)
        FParamVer = std::uint8_t(FCmdData.at(0));
    if (FCmdData.size() > 1)
        FSuccCode = std::uint8_t(FCmdData.at(1));
}

void TDeviceCmdManager::AddCmdClass(const QString &aTransType, std::uint8_t aCode, TDeviceCmdClass aCmdClass)
{
    FCmdClassList.emplace_back(aTransType + QStringLiteral("%1").arg(aCode, 2, 16, QLatin1Char('0')).toUpper(),
                               aCmdClass);
}

TDeviceCmdClass TDeviceCmdManager::GetCmdClass(const QString &aTransType, std::uint8_t aCode) const
{
    const QString key = aTransType + QStringLiteral("%1").arg(aCode, 2, 16, QLatin1Char('0')).toUpper();
    for (const auto &entry : FCmdClassList)
        if (entry.first == key)
            return entry.second;
    return nullptr;
}

std::uint8_t TDeviceCmdManager::GetCmdClassCode(TDeviceCmdClass aClass) const
{
    for (const auto &entry : FCmdClassList)
        if (entry.second == aClass)
            return std::uint8_t(entry.first.mid(1, 2).toUInt(nullptr, 16));
    return 0;
}

TDeviceCmdManager &DeviceCmdManager()
{
    static TDeviceCmdManager manager = [] {
        TDeviceCmdManager m;
        RegisterDeviceCmds(m);
        return m;
    }();
    return manager;
}
