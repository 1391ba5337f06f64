#include "protocol/commands_roomtable.h"

#include <stdexcept>

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_82_S)
void TDeviceCmd_82_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_83_S)
void TDeviceCmd_83_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_83_R)
void TDeviceCmd_83_R::DoParse() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_84_S)
void TDeviceCmd_84_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_84_R)
void TDeviceCmd_84_R::DoParse() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_85_S)
void TDeviceCmd_85_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_90_S)
void TDeviceCmd_90_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_91_R)
void TDeviceCmd_91_R::DoParse() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_92_S)
void TDeviceCmd_92_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_93_S)
void TDeviceCmd_93_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_94_S)
void TDeviceCmd_94_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_95_S)
void TDeviceCmd_95_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_95_R)
void TDeviceCmd_95_R::DoParse() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_96_S)
void TDeviceCmd_96_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_96_R)
void TDeviceCmd_96_R::DoParse() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_97_S)
void TDeviceCmd_97_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_97_R)
void TDeviceCmd_97_R::DoParse() {}

QByteArray TCallTableItem::GetPack() const { return {}; }
void TCallTableItem::SetPack(const QByteArray &) {}
std::unique_ptr<TCallTableItem> TCallTableItem::Clone() const { return std::make_unique<TCallTableItem>(*this); }
void TDeviceCmd_82_S::AddItem(const QByteArray &UserCode, const QByteArray &RoomAddr) { FList.emplace_back(UserCode, RoomAddr); }
const TCallTableItem &TDeviceCmd_83_R::TableItem(int Index) const { return FList.at(std::size_t(Index)); }
