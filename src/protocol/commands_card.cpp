#include "protocol/commands_card.h"

#include <stdexcept>

VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C0_S)
void TDeviceCmd_C0_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C0_R)
void TDeviceCmd_C0_R::DoParse() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C1_S)
void TDeviceCmd_C1_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C1_R)
void TDeviceCmd_C1_R::DoParse() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C2_S)
void TDeviceCmd_C2_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C2_R)
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C3_S)
void TDeviceCmd_C3_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C3_R)
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C4_S)
void TDeviceCmd_C4_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C4_R)
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C5_S)
void TDeviceCmd_C5_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C5_R)
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C6_S)
void TDeviceCmd_C6_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C6_R)
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C7_S)
void TDeviceCmd_C7_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C7_R)
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C8_S)
void TDeviceCmd_C8_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C8_R)
void TDeviceCmd_C8_R::DoParse() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C9_S)
void TDeviceCmd_C9_S::DoPacking() {}
VZR40_DEFINE_DEVICE_CMD(TDeviceCmd_C9_R)

QByteArray CardCodec::CardNoToBytes(const QString &) { return {}; }
QString CardCodec::BytesToCardNo(const QByteArray &) { return {}; }
QByteArray CardCodec::RoomNoToBytes(const QString &) { return {}; }
QString CardCodec::BytesToRoomNo(const QByteArray &) { return {}; }
QString TDeviceCmd_C1_R::CardNoAt(int) const { return {}; }
QString TDeviceCmd_C1_R::RoomNoAt(int) const { return {}; }
void TDeviceCmd_C3_S::AddCard(const QString &) {}
void TDeviceCmd_C4_S::AddCard(const QString &, const QString &) {}
void TDeviceCmd_C7_S::AddCard(const QString &, const QString &) {}
