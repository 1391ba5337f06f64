#pragma once

#include "gui/work_page.h"

class QPushButton;
class TDatasetTableModel;
class TRoomTableGrid;

// Page_RoomTable: the 32 rows of room numbers, user codes and names of the
// core's Query_RoomTable, with the download, CSV and sort buttons. Its
// texts are fixed, not from the language files.
class TPageRoomTable : public TWorkPageWidget {
    Q_OBJECT
public:
    explicit TPageRoomTable(TDefDeviceWorkFrame &Frame);
    ~TPageRoomTable() override;

    void ApplyLanguage() override;
    // Stores a cell still being edited into the table; a value the table
    // refuses (it has said why) ends the calling action.
    void CommitRoomTableEdit();

protected:
    void showEvent(QShowEvent *Event) override;

private:
    // The grid shows the core's table once the workspace exists.
    void Bind();
    // The sort button of the order shown stays pressed.
    void ShowOrder();

    TRoomTableGrid *FGrid;
    TDatasetTableModel *FModel = nullptr;
    QPushButton *FBtnDownloadRoomTable;
    QPushButton *FBtnImportNameList;
    QPushButton *FBtnExportNameList;
    QPushButton *FBtnSortByRoomNo;
    QPushButton *FBtnSortByName;
};
