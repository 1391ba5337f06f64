#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "common/my_simple_dataset.h"
#include "device/device_data.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

struct TWorkspaceContext;
class TUnbrokenWrite;

// The 32-row join of the name list and the call table by monitor address.
void DeclareRoomTable(TMySimpleADODataset &Query_RoomTable);

inline constexpr int RoomTableRows = 32;
// Entries per 0x82 write and per 0x83 read.
inline constexpr int CallTableChunk = 7;
// Bytes of a name entry's text on the door station.
inline constexpr int NameEntryBytes = 20;
// Room addresses travel in the per-address commands as 1 to 31, and 32 as 0.
inline int AddressOnWire(int RoomAddr) { return RoomAddr == 32 ? 0 : RoomAddr; }

// "07" for address 7.
QString RoomAddrText(int RoomAddr);

// The empty 32 rows, "01" to "32", cursor on the first.
void BuildRoomTable(TMySimpleADODataset &Query_RoomTable);
// The record's lists into the table; for an address listed twice the later
// entry wins, an entry without a row is skipped.
void ShowNameList(TMySimpleADODataset &Query_RoomTable, const TNameList &NameList);
void ShowCallTable(TMySimpleADODataset &Query_RoomTable, const TCallTableList &CallTable);
// The table into new lists, in address order whatever order the rows are
// shown in: rows with a name, and rows with a user code.
TNameList CollectNameList(TMySimpleADODataset &Query_RoomTable);
TCallTableList CollectCallTable(TMySimpleADODataset &Query_RoomTable);

// A name text as the door station holds it, "[room]owner": the room number
// runs from the second character up to the first "]"; without a "]" the
// whole text is the owner's name.
void SplitNameText(const QString &NameStr, QString &RoomNo, QString &OwnerName);
// "[room]owner" in the ANSI code page, cut to its first 20 bytes.
QByteArray NameEntryText(const TNameListItem &Item);
// Why a call table cannot be written (a user code longer than the 8 bytes of
// an entry); empty when it can.
QString CallTableLayoutError(const TCallTableList &CallTable);
// The first room number or name of the entries that are sent that the code
// page cannot hold, named by its column and address; empty when all can go.
QString NameListCodePageError(const TNameList &NameList, const TMySimpleADODataset &Query_RoomTable);

// The order the room table's rows are shown in. Every row keeps its
// address, so the order never changes what is sent.
enum class TRoomTableOrder { Address, RoomNo, Name };

// The Room Table page.
class TRoomTablePage {
public:
    // The window that shows this page; until one is attached, none.
    void SetView(TRoomTableView &View) { FView = &View; }

    explicit TRoomTablePage(TWorkspaceContext &Context);

    TMySimpleADODataset Query_RoomTable {QStringLiteral("Query_RoomTable")};

    void BuildRoomTable();
    void ShowNameList();
    void ShowCallTable();
    void CollectNameList();
    void CollectCallTable();

    // The Upload steps: the name list (the slot map, then each name held)
    // and the call table (its count, then chunks of seven), each into the
    // record and the table.
    void ReadNameList();
    // 32 characters "0" / "1", character n for address n.
    QString ReadNameSlots();
    std::unique_ptr<TNameListItem> ReadNameEntry(int RoomAddr);
    void ReadCallTable();
    int ReadCallTableCount();
    // Appends copies of the entries from Start (counted from 0).
    void ReadCallTableChunk(int Start, TCallTableList &List);

    void Btn_DownloadRoomTableClick();
    // Unbroken, when given, hears of every entry written.
    void WriteNameList(TUnbrokenWrite *Unbroken = nullptr);
    void WriteNameEntry(const TNameListItem &Item);
    void WriteCallTable(TUnbrokenWrite *Unbroken = nullptr);
    // Entries Start to Start + 6 that exist, from position Start + 1.
    void WriteCallTableChunk(int Start);
    // Entries with a room number and a name; the others are not sent.
    static bool NameEntryWritten(const TNameListItem &Item);

    // Sort By RoomNo / Sort By Name: room numbers by their numeric value,
    // names in the user's collation, empty rows last. Asking for the order
    // already shown goes back to address order.
    void SortBy(TRoomTableOrder Order);
    TRoomTableOrder Order() const { return FOrder; }

    // Export: asks for a file. ExportTo writes the 32 rows in address order
    // as CSV (header "Address,Room No.,User Code,User Name"), atomically.
    void Btn_ExportClick();
    void ExportTo(const QString &FileName);
    // Import: asks for a file. ImportFrom checks every row first and then
    // applies all of them, marking the document changed, or none, naming
    // the first bad line and field.
    void Btn_ImportClick();
    void ImportFrom(const QString &FileName);

private:
    void ApplyOrder(TRoomTableOrder Order);
    // An edit that changes a row marks the document changed; the page's own
    // filling of the table does not.
    void Query_RoomTableAfterEdit(TMySimpleADODataset &DataSet);
    void Query_RoomTableAfterPost(TMySimpleADODataset &DataSet);

    TWorkspaceContext &FContext;
    TRoomTableView *FView = nullptr;
    TRoomTableView &View() { return FView ? *FView : FContext.NoWindow; }
    TRoomTableOrder FOrder = TRoomTableOrder::Address;
    bool FFilling = false;
    QStringList FRowBeforeEdit;
};
