/*
 * Keeps a 32-row dataset, one row per room address, that joins the device record's name list (room
 * number and owner name) and its call table (user code) for showing and editing. The Show
 * functions fill rows from the record's lists. The Collect functions build new lists from the rows
 * in address order, whatever order is shown. The page wraps these and uses FFilling with the
 * AfterEdit/AfterPost hooks so that only user edits that change a row mark the document changed.
 * Upload reads a slot map, each held name, then the call table in chunks of seven; Download
 * collects both lists and checks them before anything is written. CSV export writes rows in
 * address order, and import validates every line before changing any row.
 */
#include "workspace/room_table.h"

#include <algorithm>

#include <QCollator>
#include <QHash>
#include <QScopedValueRollback>

#include "common/ansi_text.h"
#include "common/errors.h"
#include "common/my_field.h"
#include "common/my_simple_dataset.h"
#include "common/prompts.h"
#include "l10n/language_str.h"
#include "protocol/commands_param.h"
#include "protocol/commands_roomtable.h"
#include "workspace/csv_file.h"
#include "workspace/table_fields.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

namespace {

using namespace RoomTableField;

// The timeout handed to every room table write made with WriteOrAbort on this page.
constexpr int RoomTableWriteTimeOut = 5000;
// The progress bar's maximum for a download, set before the first StepProgress call in
// Btn_DownloadRoomTableClick.
constexpr int DownloadProgressMax = 35;

// Export writes this as the first line. On import, a first line whose first field is not a number
// must match these four captions column by column, ignoring case. Their order differs from the
// order the fields are declared in.
const QStringList CsvHeader {QStringLiteral("Address"), QStringLiteral("Room No."), QStringLiteral("User Code"),
                             QStringLiteral("User Name")};

// Row indexes the rows through ViewValue, and the field's own TextOf turns the stored value into
// text.
QString RowText(const TMySimpleADODataset &Table, int Row, const QString &Field)
{
    const TField &field = Table.FieldByName(Field);
    return field.TextOf(Table.ViewValue(Row, field.Index()));
}

// The table's rows by address: whatever order they are shown in.
QList<int> RowsByAddress(const TMySimpleADODataset &Table)
{
    // Starts from the identity list 0..RecordCount-1 and sorts it by the address parsed as an
    // integer. If the rows are shown as "05","01","32", the result is 1,0,2.
    QList<int> rows(Table.RecordCount());
    for (int row = 0; row < Table.RecordCount(); ++row)
        rows[row] = row;
    // A stable sort, so rows whose address texts parse to the same number keep their shown order.
    std::stable_sort(rows.begin(), rows.end(), [&Table](int A, int B) {
        return RowText(Table, A, RoomAddr).toInt() < RowText(Table, B, RoomAddr).toInt();
    });
    return rows;
}

} // namespace

// The sizes 8, 20 and 10 are the limits that ImportFrom checks code-page byte lengths against.
// Room number and user name are string fields, which ImportFrom relies on when it casts them.
void DeclareRoomTable(TMySimpleADODataset &Query_RoomTable)
{
    Query_RoomTable.SetName(QStringLiteral("Query_RoomTable"));
    // The address is the row's key: filled by code, never by the user.
    Query_RoomTable.AddField(RoomTableField::RoomAddr, ftString, 2, QStringLiteral("Address")).ReadOnly = true;
    Query_RoomTable.AddField(RoomTableField::UserCode, ftString, 8, QStringLiteral("User Code"));
    Query_RoomTable.AddStringField(RoomTableField::UserName, 20, QStringLiteral("User Name"));
    Query_RoomTable.AddStringField(RoomTableField::RoomNo, 10, QStringLiteral("Room No."));
}

// Pads to two digits, so 7 gives "07" and 32 gives "32". Every Locate by address must use this
// format to find a row.
QString RoomAddrText(int RoomAddr)
{
    return QStringLiteral("%1").arg(RoomAddr, 2, 10, QLatin1Char('0'));
}

void BuildRoomTable(TMySimpleADODataset &Query_RoomTable)
{
    const TControlsDisabled frozen(Query_RoomTable);
    // Fields are declared on the first build only; later rebuilds reuse them.
    if (Query_RoomTable.FieldCount() == 0)
        DeclareRoomTable(Query_RoomTable);
    // Close followed by CreateDataSet drops every row. Each address from 1 to 32 then gets exactly
    // one fresh row with the other columns empty.
    Query_RoomTable.Close();
    Query_RoomTable.CreateDataSet();
    TField &addr = Query_RoomTable.FieldByName(RoomAddr);
    for (int a = 1; a <= RoomTableRows; ++a) {
        Query_RoomTable.Insert();
        addr.SetAsString(RoomAddrText(a));
        Query_RoomTable.Post();
    }
    Query_RoomTable.First();
}

void ShowNameList(TMySimpleADODataset &Query_RoomTable, const TNameList &NameList)
{
    const TControlsDisabled frozen(Query_RoomTable);
    Query_RoomTable.CheckBrowseMode();
    TField &userName = Query_RoomTable.FieldByName(UserName);
    TField &roomNo = Query_RoomTable.FieldByName(RoomNo);
    // The first pass blanks the room number and name on every row, so addresses missing from the
    // list end up empty. User codes are left as they are.
    for (Query_RoomTable.First(); !Query_RoomTable.Eof(); Query_RoomTable.Next()) {
        Query_RoomTable.Edit();
        userName.Clear();
        roomNo.Clear();
        Query_RoomTable.Post();
    }
    for (const auto &item : NameList) {
        // Matches on the two-digit text. An item whose address has no row is skipped, and a later
        // item for the same address overwrites an earlier one.
        if (!Query_RoomTable.Locate(RoomAddr, RoomAddrText(item->RoomAddr())))
            continue;
        Query_RoomTable.Edit();
        roomNo.SetAsString(item->RoomNo());
        userName.SetAsString(item->OwnerName());
        Query_RoomTable.Post();
    }
    Query_RoomTable.First();
}

void ShowCallTable(TMySimpleADODataset &Query_RoomTable, const TCallTableList &CallTable)
{
    const TControlsDisabled frozen(Query_RoomTable);
    Query_RoomTable.CheckBrowseMode();
    // The current record number is kept so the cursor returns to it afterwards. ShowNameList goes
    // to the first row instead.
    const int row = Query_RoomTable.RecNo();
    TField &userCode = Query_RoomTable.FieldByName(UserCode);
    for (Query_RoomTable.First(); !Query_RoomTable.Eof(); Query_RoomTable.Next()) {
        Query_RoomTable.Edit();
        userCode.Clear();
        Query_RoomTable.Post();
    }
    for (const auto &item : CallTable) {
        // The entry's address is ANSI text and is located as it stands. It only matches a row if
        // it is in the "07" form that CollectCallTable produces.
        if (!Query_RoomTable.Locate(RoomAddr, AnsiToText(item->RoomAddr())))
            continue;
        Query_RoomTable.Edit();
        userCode.SetAsString(AnsiToText(item->UserCode()));
        Query_RoomTable.Post();
    }
    // A negative record number is not restored, and the cursor stays wherever the loops left it.
    if (row >= 0)
        Query_RoomTable.MoveTo(row);
}

TNameList CollectNameList(TMySimpleADODataset &Query_RoomTable)
{
    Query_RoomTable.CheckBrowseMode();
    TNameList list;
    for (const int row : RowsByAddress(Query_RoomTable)) {
        const QString owner = RowText(Query_RoomTable, row, UserName);
        // A row without an owner name is left out even if it has a room number. A row with a name
        // but no room number is kept, but NameEntryWritten later keeps it from being sent.
        if (owner.isEmpty())
            continue;
        // The address text is turned back into a number, so "07" becomes 7.
        list.push_back(std::make_unique<TNameListItem>(owner, RowText(Query_RoomTable, row, RoomAddr).toInt(),
                                                       RowText(Query_RoomTable, row, RoomNo)));
    }
    return list;
}

TCallTableList CollectCallTable(TMySimpleADODataset &Query_RoomTable)
{
    Query_RoomTable.CheckBrowseMode();
    TCallTableList list;
    for (const int row : RowsByAddress(Query_RoomTable)) {
        const QString code = RowText(Query_RoomTable, row, UserCode);
        if (code.isEmpty())
            continue;
        // The address stays as text, such as "07", converted to ANSI together with the user code.
        list.push_back(std::make_unique<TCallTableItem>(TextToAnsi(code),
                                                        TextToAnsi(RowText(Query_RoomTable, row, RoomAddr))));
    }
    return list;
}

void SplitNameText(const QString &NameStr, QString &RoomNo, QString &OwnerName)
{
    // Example: "[101]Owner" has its "]" at 4, so RoomNo is mid(1, 3) = "101" and OwnerName is
    // "Owner". For "[]Owner" the "]" is at 1, so RoomNo is empty.
    const qsizetype close = NameStr.indexOf(QLatin1Char(']'));
    if (close < 0) {
        RoomNo.clear();
        OwnerName = NameStr;
        return;
    }
    // The first character is the door station's "[", whatever it holds.
    RoomNo = close > 1 ? NameStr.mid(1, close - 1) : QString();
    OwnerName = NameStr.mid(close + 1);
}

QByteArray NameEntryText(const TNameListItem &Item)
{
    // The text is cut after the code-page conversion. Room "101" with a 20-byte name gives 25
    // bytes, and the last 5 are dropped.
    return TextToAnsi(QLatin1Char('[') + Item.RoomNo() + QLatin1Char(']') + Item.OwnerName()).left(NameEntryBytes);
}

QString CallTableLayoutError(const TCallTableList &CallTable)
{
    // Returns at the first entry whose ANSI user code is longer than the limit. The message names
    // that code, its address and the limit.
    for (const auto &item : CallTable)
        if (item->UserCode().size() > TCallTableItem::MaxUserCodeLen)
            return Txt::APP_RoomUserCodeTooLong.arg(AnsiToText(item->UserCode()), AnsiToText(item->RoomAddr()),
                                                    QString::number(TCallTableItem::MaxUserCodeLen));
    return QString();
}

QString NameListCodePageError(const TNameList &NameList, const TMySimpleADODataset &Query_RoomTable)
{
    // Only entries that will be sent are checked, room number first and then name. An empty result
    // from CodePageError counts as the text fitting. The location reads like " (Address 07)",
    // using the address field's display label.
    const QString address = Query_RoomTable.FieldByName(RoomAddr).DisplayLabel();
    for (const auto &item : NameList) {
        if (!TRoomTablePage::NameEntryWritten(*item))
            continue;
        const QString where = QStringLiteral(" (%1 %2)").arg(address, RoomAddrText(item->RoomAddr()));
        QString error = CodePageError(Query_RoomTable.FieldByName(RoomNo).DisplayLabel() + where, item->RoomNo());
        if (error.isEmpty())
            error = CodePageError(Query_RoomTable.FieldByName(UserName).DisplayLabel() + where, item->OwnerName());
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

// ---- the page ----

TRoomTablePage::TRoomTablePage(TWorkspaceContext &Context)
    : FContext(Context)
{
    // The hooks capture this page, so the dataset's edits reach the change tracking below.
    Query_RoomTable.AfterEdit = [this](TMySimpleADODataset &ds) { Query_RoomTableAfterEdit(ds); };
    Query_RoomTable.AfterPost = [this](TMySimpleADODataset &ds) { Query_RoomTableAfterPost(ds); };
}

void TRoomTablePage::Query_RoomTableAfterEdit(TMySimpleADODataset &DataSet)
{
    // Snapshots every field's text at the moment a row enters editing, for AfterPost to compare
    // against.
    FRowBeforeEdit.clear();
    for (int f = 0; f < DataSet.FieldCount(); ++f)
        FRowBeforeEdit << DataSet.Fields(f).AsString();
}

void TRoomTablePage::Query_RoomTableAfterPost(TMySimpleADODataset &DataSet)
{
    // Set while the page fills the table itself, so those posts never mark the document changed.
    if (FFilling)
        return;
    // The grid posts every cell it closes, changed or not; an empty cell
    // may come back as an empty text instead of nothing.
    for (int f = 0; f < DataSet.FieldCount(); ++f)
        if (f >= FRowBeforeEdit.size() || DataSet.Fields(f).AsString() != FRowBeforeEdit.at(f)) {
            FContext.MarkChanged();
            return;
        }
}

void TRoomTablePage::BuildRoomTable()
{
    // QScopedValueRollback sets FFilling to true and restores its previous value when the scope
    // ends, even if an exception leaves it.
    const QScopedValueRollback filling(FFilling, true);
    ::BuildRoomTable(Query_RoomTable);
    // A rebuilt table is in address order, so the remembered sort order is reset to match.
    FOrder = TRoomTableOrder::Address;
}

void TRoomTablePage::ShowNameList()
{
    const QScopedValueRollback filling(FFilling, true);
    ::ShowNameList(Query_RoomTable, FContext.Device.NameList());
}

void TRoomTablePage::ShowCallTable()
{
    const QScopedValueRollback filling(FFilling, true);
    ::ShowCallTable(Query_RoomTable, FContext.Device.CallTableList());
}

void TRoomTablePage::CollectNameList()
{
    // An edit still open in the grid is committed first, so it is included. Without an attached
    // view, View() falls back to the context's NoWindow.
    View().CommitRoomTableEdit();
    FContext.Device.SetNameList(::CollectNameList(Query_RoomTable));
}

void TRoomTablePage::CollectCallTable()
{
    View().CommitRoomTableEdit();
    FContext.Device.SetCallTableList(::CollectCallTable(Query_RoomTable));
}

void TRoomTablePage::ReadNameList()
{
    // Only addresses marked '1' in the slot map are read. The status text's "%d" is replaced by
    // the address with a plain text replace.
    const QString slotMap = ReadNameSlots();
    TNameList names;
    for (int n = 1; n <= RoomTableRows; ++n) {
        FContext.Prompts.SetStatusText(QString(Txt::APP_UploadingNameList).replace(QLatin1String("%d"), QString::number(n)));
        if (slotMap.at(n - 1) == QLatin1Char('1'))
            names.push_back(ReadNameEntry(n));
        // One progress step per address, whether or not a name was read. Two more steps follow
        // after the loop.
        FContext.Prompts.StepProgress(-1);
    }
    FContext.Device.SetNameList(names);
    FContext.Prompts.StepProgress(-1);
    ShowNameList();
    FContext.Prompts.StepProgress(-1);
}

QString TRoomTablePage::ReadNameSlots()
{
    // Starts as 32 '0's. Each address is asked for by its wire form, so address 32 is looked up as
    // 0.
    QString slotMap(RoomTableRows, QLatin1Char('0'));
    TDeviceCmd_34_S cmd;
    const auto reply = ReadOrAbort<TDeviceCmd_34_R>(FContext, cmd);
    for (int n = 1; n <= RoomTableRows; ++n)
        if (reply->FrameExists(AddressOnWire(n)))
            slotMap[n - 1] = QLatin1Char('1');
    return slotMap;
}

std::unique_ptr<TNameListItem> TRoomTablePage::ReadNameEntry(int RoomAddr)
{
    // The request uses the wire address, but the item stores the 1-to-32 address.
    const auto reply = ReadTextOrAbort(FContext, TagFrame::NameEntry, std::uint8_t(AddressOnWire(RoomAddr)));
    auto item = std::make_unique<TNameListItem>();
    item->SetRoomAddr(RoomAddr);
    QString roomNo;
    QString ownerName;
    SplitNameText(reply->NameStr(), roomNo, ownerName);
    item->SetRoomNo(roomNo);
    item->SetOwnerName(ownerName);
    return item;
}

void TRoomTablePage::ReadCallTable()
{
    FContext.Prompts.SetStatusText(Txt::APP_UploadingCallTable);
    // The count comes first. Chunk reads then start at 0, 7, 14 and so on; a count of 16 takes
    // three reads.
    const int count = ReadCallTableCount();
    TCallTableList list;
    // The bar stands still here; the window still repaints between chunks.
    for (int start = 0; start < count; start += CallTableChunk) {
        FContext.Prompts.LetWindowRepaint();
        ReadCallTableChunk(start, list);
    }
    FContext.Device.SetCallTableList(list);
    ShowCallTable();
}

int TRoomTablePage::ReadCallTableCount()
{
    TDeviceCmd_84_S cmd;
    return ReadOrAbort<TDeviceCmd_84_R>(FContext, cmd)->TableCount();
}

void TRoomTablePage::ReadCallTableChunk(int Start, TCallTableList &List)
{
    // Start here counts from 0, unlike WriteCallTableChunk, which sends Start + 1.
    TDeviceCmd_83_S cmd;
    cmd.SetStartPos(Start);
    const auto reply = ReadOrAbort<TDeviceCmd_83_R>(FContext, cmd);
    for (int i = 0; i < reply->ItemCount(); ++i)
        List.push_back(reply->TableItem(i).Clone());
}

void TRoomTablePage::Btn_DownloadRoomTableClick()
{
    TPrompts &prompts = FContext.Prompts;
    {
        // These scopes close before the success message, so ShowInfo comes after the operation and
        // the progress display have ended.
        const TDeviceOperation operation(FContext);
        const TProgressScope progress(prompts);
        prompts.SetProgressMax(DownloadProgressMax);
        prompts.StepProgress(0);
        CollectNameList();
        prompts.StepProgress(-1);
        CollectCallTable();
        prompts.StepProgress(-1);
        // Refused before the door station's lists are cleared.
        QString layoutError = CallTableLayoutError(FContext.Device.CallTableList());
        // Both checks run on the lists just collected and before WriteNameList sends its begin
        // command. The first error found stops the download.
        if (layoutError.isEmpty())
            layoutError = NameListCodePageError(FContext.Device.NameList(), Query_RoomTable);
        if (!layoutError.isEmpty())
            prompts.ShowErrorAbort(layoutError);
        // The total handed to TUnbrokenWrite: every call table entry plus each name entry that
        // will be sent. For example, 10 call entries and 3 complete names give 13.
        int entries = int(FContext.Device.CallTableList().size());
        for (const auto &item : FContext.Device.NameList())
            entries += NameEntryWritten(*item) ? 1 : 0;
        TUnbrokenWrite unbroken(FContext, QStringLiteral("room table entries"), entries);
        WriteNameList(&unbroken);
        prompts.StepProgress(-1);
        WriteCallTable(&unbroken);
        prompts.StepProgress(-1);
    }
    prompts.ShowInfo(Txt::APP_DownloadSucc);
}

bool TRoomTablePage::NameEntryWritten(const TNameListItem &Item)
{
    return !Item.RoomNo().isEmpty() && !Item.OwnerName().isEmpty();
}

void TRoomTablePage::WriteNameList(TUnbrokenWrite *Unbroken)
{
    // The begin command goes first, before any entries. After it, there is one progress step per
    // list item, whether or not the item is sent.
    TDeviceCmd_35_S begin;
    WriteOrAbort(FContext, begin, RoomTableWriteTimeOut);
    FContext.Prompts.StepProgress(-1);
    for (const auto &item : FContext.Device.NameList()) {
        if (NameEntryWritten(*item)) {
            WriteNameEntry(*item);
            if (Unbroken)
                Unbroken->Add(1);
        }
        FContext.Prompts.StepProgress(-1);
    }
}

void TRoomTablePage::WriteNameEntry(const TNameListItem &Item)
{
    TDeviceCmd_33_S cmd;
    cmd.SetFrameType(TagFrame::NameEntry);
    cmd.SetNameListAddr(std::uint8_t(AddressOnWire(Item.RoomAddr())));
    cmd.SetNameStr(NameEntryText(Item));
    WriteOrAbort(FContext, cmd, RoomTableWriteTimeOut);
}

void TRoomTablePage::WriteCallTable(TUnbrokenWrite *Unbroken)
{
    // The progress step comes before the end check, so there is always one more step than chunks.
    // A count of 16 writes chunks of 7, 7 and 2 with four steps; a count of 0 writes nothing and
    // takes one step.
    TDeviceCmd_85_S begin;
    WriteOrAbort(FContext, begin, RoomTableWriteTimeOut);
    const int count = int(FContext.Device.CallTableList().size());
    for (int start = 0;; start += CallTableChunk) {
        FContext.Prompts.StepProgress(-1);
        if (start >= count)
            break;
        WriteCallTableChunk(start);
        if (Unbroken)
            Unbroken->Add(std::min(CallTableChunk, count - start));
    }
}

void TRoomTablePage::WriteCallTableChunk(int Start)
{
    const TCallTableList &list = FContext.Device.CallTableList();
    TDeviceCmd_82_S cmd;
    // The device counts positions from 1, so the 0-based Start 7 is sent as 8.
    cmd.SetStartPos(Start + 1);
    // Stops at the list's end, so the last chunk may hold fewer than seven entries.
    for (int i = Start; i < Start + CallTableChunk && i < int(list.size()); ++i)
        cmd.AddItem(list[size_t(i)]->UserCode(), list[size_t(i)]->RoomAddr());
    WriteOrAbort(FContext, cmd, RoomTableWriteTimeOut);
}

// ---- sorting ----

namespace {

// A room number's numeric value: its leading digits; none sorts after all.
qint64 RoomNumberValue(const QString &RoomNo, bool &HasNumber)
{
    // Counts the leading digits. "12A" gives 12 with HasNumber true; "A12" gives 0 with HasNumber
    // false.
    qsizetype n = 0;
    while (n < RoomNo.size() && RoomNo.at(n).isDigit())
        ++n;
    HasNumber = n > 0;
    // At most 18 digits are parsed, so the value always fits in a qint64.
    return HasNumber ? RoomNo.left(std::min<qsizetype>(n, 18)).toLongLong() : 0;
}

} // namespace

void TRoomTablePage::SortBy(TRoomTableOrder Order)
{
    // Asking for the order already shown switches back to address order.
    ApplyOrder(Order == FOrder ? TRoomTableOrder::Address : Order);
}

void TRoomTablePage::ApplyOrder(TRoomTableOrder Order)
{
    View().CommitRoomTableEdit();
    Query_RoomTable.CheckBrowseMode();
    const TMySimpleADODataset &table = Query_RoomTable;
    // Every order starts from address order. Address order needs no further sort, and because the
    // sorts are stable, rows with equal keys stay in address order.
    QList<int> rows = RowsByAddress(table);
    QCollator collator;
    // QCollator uses the default locale. Numeric mode puts "2" before "10", and case is ignored.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto key = [&](int Row) { return RowText(table, Row, Order == TRoomTableOrder::Name ? UserName : RoomNo); };
    if (Order == TRoomTableOrder::RoomNo) {
        std::stable_sort(rows.begin(), rows.end(), [&](int A, int B) {
            const QString a = key(A);
            const QString b = key(B);
            // When exactly one key is empty, the non-empty one comes first, so empty rows sink to
            // the end.
            if (a.isEmpty() != b.isEmpty())
                return b.isEmpty();
            bool aNum = false;
            bool bNum = false;
            const qint64 av = RoomNumberValue(a, aNum);
            const qint64 bv = RoomNumberValue(b, bNum);
            // Room numbers with leading digits come before those without. Equal values such as
            // "12A" and "12b" fall through to the collator.
            if (aNum != bNum)
                return aNum;
            if (av != bv)
                return av < bv;
            return collator.compare(a, b) < 0;
        });
    } else if (Order == TRoomTableOrder::Name) {
        std::stable_sort(rows.begin(), rows.end(), [&](int A, int B) {
            const QString a = key(A);
            const QString b = key(B);
            if (a.isEmpty() != b.isEmpty())
                return b.isEmpty();
            return collator.compare(a, b) < 0;
        });
    }
    // The dataset is reordered to the computed row list, and the new order is remembered for the
    // next toggle.
    Query_RoomTable.Reorder(rows);
    FOrder = Order;
}

// ---- CSV ----

void TRoomTablePage::Btn_ExportClick()
{
    const std::optional<QString> file = FContext.Prompts.ChooseSaveFile(CsvFileDialog(QStringLiteral("Export"), true));
    // An empty result means the dialog was cancelled, and nothing is written.
    if (!file)
        return;
    ExportTo(*file);
}

void TRoomTablePage::ExportTo(const QString &FileName)
{
    View().CommitRoomTableEdit();
    Query_RoomTable.CheckBrowseMode();
    QList<QStringList> lines {CsvHeader};
    // The columns follow CsvHeader, with the address written as its shown text such as "07".
    for (const int row : RowsByAddress(Query_RoomTable))
        lines << QStringList {RowText(Query_RoomTable, row, RoomAddr), RowText(Query_RoomTable, row, RoomNo),
                              RowText(Query_RoomTable, row, UserCode), RowText(Query_RoomTable, row, UserName)};
    WriteCsvFile(FileName, lines);
}

void TRoomTablePage::Btn_ImportClick()
{
    const std::optional<QString> file = FContext.Prompts.ChooseOpenFile(CsvFileDialog(QStringLiteral("Import"), false));
    if (!file)
        return;
    ImportFrom(*file);
}

void TRoomTablePage::ImportFrom(const QString &FileName)
{
    View().CommitRoomTableEdit();
    Query_RoomTable.CheckBrowseMode();
    QList<TCsvRow> rows;
    try {
        rows = ReadCsvFile(FileName);
    } catch (const EFileError &e) {
        // A file that cannot be read is reported together with the fact that nothing was imported.
        FContext.Prompts.ShowErrorAbort(e.Message() + QLatin1Char(' ') + Txt::APP_NothingImported);
    }
    // Reports a reason tied to the CSV line number. Refusals happen only in the checking loop,
    // before any row is changed.
    const auto refuse = [this](int Line, const QString &Why) {
        FContext.Prompts.ShowErrorAbort(Txt::APP_CsvLineError.arg(QString::number(Line), Why));
    };
    if (!rows.isEmpty()) {
        const QStringList first = rows.first().Fields;
        bool numeric = false;
        // A first line whose first field parses as a number is treated as data; otherwise it must
        // be the header and is removed.
        first.value(0).trimmed().toInt(&numeric);
        if (!numeric) {
            for (int i = 0; i < CsvHeader.size(); ++i)
                if (first.value(i).trimmed().compare(CsvHeader.at(i), Qt::CaseInsensitive) != 0)
                    refuse(rows.first().Line,
                           Txt::APP_CsvColumns.arg(CsvHeader.join(QLatin1Char(','))));
            rows.removeFirst();
        }
    }

    // These casts depend on DeclareRoomTable adding room number and user name as string fields.
    // The user code stays a plain TField and gets no CheckField.
    TMyStringField &roomNo = static_cast<TMyStringField &>(Query_RoomTable.FieldByName(RoomNo));
    TMyStringField &userName = static_cast<TMyStringField &>(Query_RoomTable.FieldByName(UserName));
    TField &userCode = Query_RoomTable.FieldByName(UserCode);
    struct TEntry {
        QString RoomNo;
        QString UserCode;
        QString UserName;
    };
    // The door station holds these texts in its code page: their length
    // there is what counts. The message names the column in the user's
    // language; the grid's captions are fixed English.
    const auto checkLength = [&refuse](int Line, const TField &Field, const QString &Caption, const QString &Value) {
        // A 9-byte user code is refused against the field's size of 8, even if it is fewer
        // characters.
        if (TextToAnsi(Value).size() > Field.Size())
            refuse(Line, Txt::APP_CsvTooLong.arg(Caption, Value, QString::number(Field.Size())));
    };
    // Keyed by address, so each address is applied once and the hash's iteration order does not
    // matter.
    QHash<int, TEntry> entries;
    for (const TCsvRow &row : rows) {
        // Every data line must have exactly four fields.
        if (row.Fields.size() != CsvHeader.size())
            refuse(row.Line, Txt::APP_CsvFieldCount.arg(row.Fields.size()).arg(CsvHeader.size()));
        bool ok = false;
        const int address = row.Fields.at(0).trimmed().toInt(&ok);
        // The trimmed field must be an integer from 1 to 32. " 7" passes, while "33" or "x" is
        // refused.
        if (!ok || address < 1 || address > RoomTableRows)
            refuse(row.Line, Txt::APP_CsvAddress.arg(row.Fields.at(0), QString::number(RoomTableRows)));
        if (entries.contains(address))
            refuse(row.Line, Txt::APP_CsvAddressTwice.arg(address));
        // The three texts are stored untrimmed, exactly as read.
        TEntry entry {row.Fields.at(1), row.Fields.at(2), row.Fields.at(3)};
        checkLength(row.Line, roomNo, Txt::Field_Query_DebugRoomNo, entry.RoomNo);
        checkLength(row.Line, userCode, Txt::Field_UserCode, entry.UserCode);
        checkLength(row.Line, userName, Txt::Label_OnlineReport_Name, entry.UserName);
        try {
            // CheckField reports a bad text with an EDatasetError, whose message becomes the
            // refusal reason.
            roomNo.CheckField(entry.RoomNo);
            userName.CheckField(entry.UserName);
        } catch (const EDatasetError &e) {
            refuse(row.Line, e.Message());
        }
        entries.insert(address, entry);
    }

    // Everything passed: now the table changes.
    const TControlsDisabled frozen(Query_RoomTable);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Addresses missing from the file keep their current row contents.
        if (!Query_RoomTable.Locate(RoomAddr, RoomAddrText(it.key())))
            continue;
        Query_RoomTable.Edit();
        roomNo.SetAsString(it->RoomNo);
        userCode.SetAsString(it->UserCode);
        userName.SetAsString(it->UserName);
        Query_RoomTable.Post();
    }
    Query_RoomTable.First();
    // Marked once after all rows are applied, even when the file held no data lines.
    FContext.MarkChanged();
}
