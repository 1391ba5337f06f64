#include "workspace/room_table.h"

#include <algorithm>

#include "common/ansi_text.h"
#include "common/my_simple_dataset.h"
#include "common/prompts.h"
#include "l10n/language_str.h"
#include "protocol/commands_param.h"
#include "protocol/commands_roomtable.h"
#include "workspace/workspace.h"

namespace {

const QString RoomAddrField = QStringLiteral("RoomAddr");
const QString UserCodeField = QStringLiteral("UserCode");
const QString UserNameField = QStringLiteral("UserName");
const QString RoomNoField = QStringLiteral("RoomNo");

constexpr int RoomTableWriteTimeOut = 5000;
constexpr int DownloadProgressMax = 35;
constexpr std::uint8_t NameEntryFrame = '3';

void WriteOrAbort(TDeviceLink &Link, TBaseDeviceCmd &Cmd)
{
    Cmd.SetTimeOutLen(RoomTableWriteTimeOut);
    if (!ExecuteNoReply(Link, Cmd))
        ShowErrorAbort(Txt::APP_DownloadFail);
}

QString RowText(const TMySimpleADODataset &Table, int Row, const QString &Field)
{
    const TField &field = Table.FieldByName(Field);
    return field.TextOf(Table.ViewValue(Row, field.Index()));
}

} // namespace

void DeclareRoomTable(TMySimpleADODataset &Query_RoomTable)
{
    Query_RoomTable.SetName(QStringLiteral("Query_RoomTable"));
    // The address is the row's key: filled by code, never by the user.
    Query_RoomTable.AddField(QStringLiteral("RoomAddr"), ftString, 2, QStringLiteral("Address")).ReadOnly = true;
    Query_RoomTable.AddField(QStringLiteral("UserCode"), ftString, 8, QStringLiteral("User Code"));
    Query_RoomTable.AddStringField(QStringLiteral("UserName"), 20, QStringLiteral("User Name"));
    Query_RoomTable.AddStringField(QStringLiteral("RoomNo"), 10, QStringLiteral("Room No."));
}

QString RoomAddrText(int RoomAddr)
{
    return QStringLiteral("%1").arg(RoomAddr, 2, 10, QLatin1Char('0'));
}

void BuildRoomTable(TMySimpleADODataset &Query_RoomTable)
{
    const TControlsDisabled frozen(Query_RoomTable);
    if (Query_RoomTable.FieldCount() == 0)
        DeclareRoomTable(Query_RoomTable);
    Query_RoomTable.Close();
    Query_RoomTable.CreateDataSet();
    TField &addr = Query_RoomTable.FieldByName(RoomAddrField);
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
    TField &userName = Query_RoomTable.FieldByName(UserNameField);
    TField &roomNo = Query_RoomTable.FieldByName(RoomNoField);
    for (Query_RoomTable.First(); !Query_RoomTable.Eof(); Query_RoomTable.Next()) {
        Query_RoomTable.Edit();
        userName.Clear();
        roomNo.Clear();
        Query_RoomTable.Post();
    }
    for (const auto &item : NameList) {
        if (!Query_RoomTable.Locate(RoomAddrField, RoomAddrText(item->RoomAddr())))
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
    const int row = Query_RoomTable.RecNo();
    TField &userCode = Query_RoomTable.FieldByName(UserCodeField);
    for (Query_RoomTable.First(); !Query_RoomTable.Eof(); Query_RoomTable.Next()) {
        Query_RoomTable.Edit();
        userCode.Clear();
        Query_RoomTable.Post();
    }
    for (const auto &item : CallTable) {
        if (!Query_RoomTable.Locate(RoomAddrField, AnsiToText(item->RoomAddr())))
            continue;
        Query_RoomTable.Edit();
        userCode.SetAsString(AnsiToText(item->UserCode()));
        Query_RoomTable.Post();
    }
    if (row >= 0)
        Query_RoomTable.MoveTo(row);
}

TNameList CollectNameList(TMySimpleADODataset &Query_RoomTable)
{
    Query_RoomTable.CheckBrowseMode();
    TNameList list;
    for (int row = 0; row < Query_RoomTable.RecordCount(); ++row) {
        const QString owner = RowText(Query_RoomTable, row, UserNameField);
        if (owner.isEmpty())
            continue;
        list.push_back(std::make_unique<TNameListItem>(owner, RowText(Query_RoomTable, row, RoomAddrField).toInt(),
                                                       RowText(Query_RoomTable, row, RoomNoField)));
    }
    return list;
}

TCallTableList CollectCallTable(TMySimpleADODataset &Query_RoomTable)
{
    Query_RoomTable.CheckBrowseMode();
    TCallTableList list;
    for (int row = 0; row < Query_RoomTable.RecordCount(); ++row) {
        const QString code = RowText(Query_RoomTable, row, UserCodeField);
        if (code.isEmpty())
            continue;
        list.push_back(std::make_unique<TCallTableItem>(TextToAnsi(code),
                                                        TextToAnsi(RowText(Query_RoomTable, row, RoomAddrField))));
    }
    return list;
}

void SplitNameText(const QString &NameStr, QString &RoomNo, QString &OwnerName)
{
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
    return TextToAnsi(QLatin1Char('[') + Item.RoomNo() + QLatin1Char(']') + Item.OwnerName()).left(NameEntryBytes);
}

QString CallTableLayoutError(const TCallTableList &CallTable)
{
    for (const auto &item : CallTable)
        if (item->UserCode().size() > TCallTableItem::MaxUserCodeLen)
            return QStringLiteral("The user code \"%1\" of address %2 is longer than %3 bytes. Nothing was sent to the device.")
                .arg(AnsiToText(item->UserCode()), AnsiToText(item->RoomAddr()))
                .arg(TCallTableItem::MaxUserCodeLen);
    return QString();
}

void TDeviceWorkspace::BuildRoomTable()
{
    ::BuildRoomTable(Query_RoomTable);
}

void TDeviceWorkspace::ShowNameList()
{
    ::ShowNameList(Query_RoomTable, FDevice.NameList());
}

void TDeviceWorkspace::ShowCallTable()
{
    ::ShowCallTable(Query_RoomTable, FDevice.CallTableList());
}

void TDeviceWorkspace::CollectNameList()
{
    View().CommitRoomTableEdit();
    FDevice.SetNameList(::CollectNameList(Query_RoomTable));
}

void TDeviceWorkspace::CollectCallTable()
{
    View().CommitRoomTableEdit();
    FDevice.SetCallTableList(::CollectCallTable(Query_RoomTable));
}

void TDeviceWorkspace::Btn_DownloadRoomTableClick()
{
    {
        const TDeviceOperation operation;
        const TProgressScope progress;
        Prompts().SetProgressMax(DownloadProgressMax);
        Prompts().StepProgress(0);
        CollectNameList();
        Prompts().StepProgress(-1);
        CollectCallTable();
        Prompts().StepProgress(-1);
        // Refused before the door station's lists are cleared.
        const QString layoutError = CallTableLayoutError(FDevice.CallTableList());
        if (!layoutError.isEmpty())
            ShowErrorAbort(layoutError);
        int entries = int(FDevice.CallTableList().size());
        for (const auto &item : FDevice.NameList())
            entries += NameEntryWritten(*item) ? 1 : 0;
        TUnbrokenWrite unbroken(View(), QStringLiteral("room table entries"), entries);
        WriteNameList(&unbroken);
        Prompts().StepProgress(-1);
        WriteCallTable(&unbroken);
        Prompts().StepProgress(-1);
    }
    ShowInfo(Txt::APP_DownloadSucc);
}

bool TDeviceWorkspace::NameEntryWritten(const TNameListItem &Item)
{
    return !Item.RoomNo().isEmpty() && !Item.OwnerName().isEmpty();
}

void TDeviceWorkspace::WriteNameList(TUnbrokenWrite *Unbroken)
{
    TDeviceCmd_35_S begin;
    WriteOrAbort(FContext.Link, begin);
    Prompts().StepProgress(-1);
    for (const auto &item : FDevice.NameList()) {
        if (NameEntryWritten(*item)) {
            WriteNameEntry(*item);
            if (Unbroken)
                Unbroken->Add(1);
        }
        Prompts().StepProgress(-1);
    }
}

void TDeviceWorkspace::WriteNameEntry(const TNameListItem &Item)
{
    TDeviceCmd_33_S cmd;
    cmd.SetFrameType(NameEntryFrame);
    cmd.SetNameListAddr(std::uint8_t(AddressOnWire(Item.RoomAddr())));
    cmd.SetNameStr(NameEntryText(Item));
    WriteOrAbort(FContext.Link, cmd);
}

void TDeviceWorkspace::WriteCallTable(TUnbrokenWrite *Unbroken)
{
    TDeviceCmd_85_S begin;
    WriteOrAbort(FContext.Link, begin);
    const int count = int(FDevice.CallTableList().size());
    for (int start = 0;; start += CallTableChunk) {
        Prompts().StepProgress(-1);
        if (start >= count)
            break;
        WriteCallTableChunk(start);
        if (Unbroken)
            Unbroken->Add(std::min(CallTableChunk, count - start));
    }
}

void TDeviceWorkspace::WriteCallTableChunk(int Start)
{
    const TCallTableList &list = FDevice.CallTableList();
    TDeviceCmd_82_S cmd;
    cmd.SetStartPos(Start + 1);
    for (int i = Start; i < Start + CallTableChunk && i < int(list.size()); ++i)
        cmd.AddItem(list[size_t(i)]->UserCode(), list[size_t(i)]->RoomAddr());
    WriteOrAbort(FContext.Link, cmd);
}
