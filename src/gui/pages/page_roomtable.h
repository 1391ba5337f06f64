#pragma once

#include "gui/pages/work_page.h"
#include "workspace/workspace_view.h"

class QPushButton;
class TDatasetTableModel;
class TRoomTableGrid;
class TRoomTablePage;

// Page_RoomTable: the 32 rows of room numbers, user codes and names of the
// core's Query_RoomTable, with the download, CSV and sort buttons. Its
// texts are fixed, not from the language files.
class TPageRoomTable : public TWorkPageWidget, public TRoomTableView {
    Q_OBJECT
public:
    TPageRoomTable(TDeviceWorkspace &Workspace, TRoomTablePage &Page);
    ~TPageRoomTable() override;

    // Stores a cell still being edited into the table; a value the table
    // refuses (it has said why) ends the calling action.
    void CommitRoomTableEdit() override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    // The grid on the core's table.
    void BindGrid();
    // The sort button of the order shown stays pressed.
    void ShowOrder();

    TRoomTablePage &FPage;
    TRoomTableGrid *FGrid;
    TDatasetTableModel *FModel = nullptr;
    QPushButton *FBtnDownloadRoomTable;
    QPushButton *FBtnImportNameList;
    QPushButton *FBtnExportNameList;
    QPushButton *FBtnSortByRoomNo;
    QPushButton *FBtnSortByName;
};
