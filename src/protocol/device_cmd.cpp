/*
 * Implements the base command's defaults and bounds-checked payload readers, the plain status
 * reply and the code registry. The registry keeps keys such as "R31" (a direction letter plus two
 * uppercase hex digits) in a vector searched linearly, so the first match wins. DeviceCmdManager
 * builds it once, on first call, through a function-local static.
 */
#include "protocol/device_cmd.h"

#include "common/errors.h"

// Each construction runs a linear registry search to find the class's code.
TBaseDeviceCmd::TBaseDeviceCmd(TDeviceCmdClass Cls)
    : FCmdCode(DeviceCmdManager().GetCmdClassCode(Cls))
    , FTimeOutLen(2000)
    , FWantReturnData(false)
    , FParamVer('0')
{
}

std::uint8_t TBaseDeviceCmd::PayloadByte(int Offset) const
{
    if (Offset < 0 || Offset >= FCmdData.size())
        throw EConvertError(QStringLiteral("reply of %1 bytes has no byte %2").arg(FCmdData.size()).arg(Offset));
    return std::uint8_t(FCmdData.at(Offset));
}

QByteArray TBaseDeviceCmd::PayloadBytes(int Offset, int Count) const
{
    // Comparing Offset with size - Count avoids overflowing Offset + Count; with 10 bytes, Offset
    // 8 and Count 3 throw.
    if (Offset < 0 || Count < 0 || Offset > FCmdData.size() - Count)
        throw EConvertError(QStringLiteral("reply of %1 bytes has no bytes %2 to %3")
                                .arg(FCmdData.size()).arg(Offset).arg(Offset + Count - 1));
    return FCmdData.mid(Offset, Count);
}

QByteArray TBaseDeviceCmd::PayloadFrom(int Offset) const
{
    if (Offset < 0 || Offset >= FCmdData.size())
        return QByteArray();
    return FCmdData.mid(Offset);
}

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_Ret)

void TDeviceCmd_Ret::DoParse()
{
    FParamVer = PayloadByte(0);
    FSuccCode = PayloadByte(1);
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
