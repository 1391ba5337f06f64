#pragma once

#include "gui/work_page.h"

// Page_RoomTable, the 32 rows of names and user codes.
class TPageRoomTable : public TWorkPageWidget {
    Q_OBJECT
public:
    explicit TPageRoomTable(TDefDeviceWorkFrame &Frame);

    // Stores a cell still being edited into the table.
    void CommitRoomTableEdit();
};
