#include "workspace/room_table.h"

#include "common/my_simple_dataset.h"

void DeclareRoomTable(TMySimpleADODataset &Query_RoomTable)
{
    Query_RoomTable.SetName(QStringLiteral("Query_RoomTable"));
    // The address is the row's key: filled by code, never by the user.
    Query_RoomTable.AddField(QStringLiteral("RoomAddr"), ftString, 2, QStringLiteral("Address")).ReadOnly = true;
    Query_RoomTable.AddField(QStringLiteral("UserCode"), ftString, 8, QStringLiteral("User Code"));
    Query_RoomTable.AddStringField(QStringLiteral("UserName"), 20, QStringLiteral("User Name"));
    Query_RoomTable.AddStringField(QStringLiteral("RoomNo"), 10, QStringLiteral("Room No."));
}
