#pragma once

#include <QString>

// Column names of the workspace's tables: the tables declare them, the
// operations read and write them, the grids and reports bind to them.

namespace RoomTableField {
inline const QString RoomAddr = QStringLiteral("RoomAddr");
inline const QString UserCode = QStringLiteral("UserCode");
inline const QString UserName = QStringLiteral("UserName");
inline const QString RoomNo = QStringLiteral("RoomNo");
} // namespace RoomTableField

namespace AccessField {
inline const QString UserCode = QStringLiteral("UserCode");
inline const QString CardNo = QStringLiteral("CardNo");
// The card view dialog's tick.
inline const QString Selected = QStringLiteral("Selected");
} // namespace AccessField

namespace DebugField {
inline const QString Address = QStringLiteral("Address");
inline const QString RoomNo = QStringLiteral("RoomNo");
inline const QString Name = QStringLiteral("Name");
inline const QString FDDip = QStringLiteral("FDDip");
inline const QString WorkVoltage = QStringLiteral("WorkVoltage");
inline const QString StandbyVoltage = QStringLiteral("StandbyVoltage");
inline const QString Online = QStringLiteral("Online");
// The report tables' pictures.
inline const QString DIPMap = QStringLiteral("DIPMap");
inline const QString OnlineMap = QStringLiteral("OnlineMap");
} // namespace DebugField

namespace TraceField {
inline const QString No = QStringLiteral("No");
inline const QString TraceTime = QStringLiteral("TraceTime");
inline const QString TransSucc = QStringLiteral("TransSucc");
inline const QString SrcAddr = QStringLiteral("SrcAddr");
inline const QString DestAddr = QStringLiteral("DestAddr");
inline const QString TransCode = QStringLiteral("TransCode");
inline const QString TransData = QStringLiteral("TransData");
} // namespace TraceField
