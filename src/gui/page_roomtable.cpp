/*
 * Constructs the room table page widget under the object name Page_RoomTable.
 */
#include "gui/page_roomtable.h"

TPageRoomTable::TPageRoomTable(TDefDeviceWorkFrame &Frame) : TWorkPageWidget(Frame)
{
    setObjectName(QStringLiteral("Page_RoomTable"));
}

void TPageRoomTable::CommitRoomTableEdit() {}
