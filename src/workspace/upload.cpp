/*
 * Reads the door station's whole configuration for Upload as a fixed sequence of requests. Each
 * reply is stored into the device record, shown on its page and counted on the progress bar. Every
 * request goes through ReadOrAbort, so a missing reply ends the upload at that step, and values
 * stored before it stay. The name list is read slot by slot from a map of occupied addresses, and
 * the call table chunk by chunk from its count.
 */
#include "workspace/workspace.h"

#include <QScopeGuard>

#include "common/prompts.h"
#include "l10n/language_str.h"
#include "protocol/commands_card.h"
#include "protocol/commands_param.h"
#include "protocol/commands_roomtable.h"
#include "workspace/room_table.h"

namespace {

// The StepProgress(-1) calls below total RoomTableRows + 8: six single steps, one per room
// address, and two more in ReadNameList; the call table adds none.
constexpr int UploadProgressMax = 41;

template <class TReply>
std::unique_ptr<TReply> ReadOrAbort(TWorkspaceContext &Context, TBaseDeviceCmd &Cmd)
{
    // Callers dereference the result unchecked, relying on ShowErrorAbort ending the operation as
    // the workspace header describes.
    auto reply = ExecuteForReply<TReply>(Context.Link, Cmd);
    if (!reply)
        Context.Prompts.ShowErrorAbort(Txt::APP_UploadFail);
    return reply;
}

std::unique_ptr<TDeviceCmd_36_R> ReadTag(TWorkspaceContext &Context, std::uint8_t FrameType, std::uint8_t Addr)
{
    TDeviceCmd_36_S cmd;
    cmd.SetFrameType(FrameType);
    cmd.SetNameListAddr(Addr);
    return ReadOrAbort<TDeviceCmd_36_R>(Context, cmd);
}

} // namespace

void TDeviceWorkspace::Btn_UploadClick()
{
    if (!FContext.DeviceLinked())
        return;
    // Held for the whole upload, so every request runs inside one device operation.
    const TDeviceOperation operation(FContext);
    // The progress bar and its status text go on every exit.
    const auto display = qScopeGuard([this] {
        FContext.Prompts.HideProgress();
        FContext.Prompts.SetStatusText(QString());
    });
    ReadAllFromDevice();
}

void TDeviceWorkspace::ReadAllFromDevice()
{
    FContext.Prompts.SetProgressMax(UploadProgressMax);
    FContext.Prompts.StepProgress(0);
    ReadDeviceProperty();
    ReadAdvParams();
    ReadAccessSummary();
    // Here rather than in the step: CheckNewDevice reads the summary alone
    // and must not leave a progress bar showing.
    FContext.Prompts.StepProgress(-1);
    ReadProjectName();
    ReadDeviceName();
    ReadNameList();
    FContext.Prompts.StepProgress(-1);
    ReadCallTable();
    // Hidden before the success message so the bar is gone while that message shows.
    FContext.Prompts.HideProgress();
    FContext.Prompts.ShowInfo(Txt::APP_UploadSucc);
}

void TDeviceWorkspace::ReadDeviceProperty()
{
    FContext.Prompts.SetStatusText(Txt::APP_UploadingDevProperty);
    TDeviceCmd_31_S cmd;
    const auto reply = ReadOrAbort<TDeviceCmd_31_R>(FContext, cmd);
    StoreParamReply(FDevice, *reply);
    StoreIdentity(*reply);
    ShowDeviceInfo();
    FParamPage.ShowParams();
    FContext.MarkChanged();
    FContext.Prompts.StepProgress(-1);
}

void TDeviceWorkspace::ReadAdvParams()
{
    TDeviceCmd_39_S cmd;
    const auto reply = ReadOrAbort<TDeviceCmd_39_R>(FContext, cmd);
    StoreAdvParamReply(FDevice, *reply);
    FAdvParamPage.ShowAdvParams();
    FContext.MarkChanged();
    FContext.Prompts.StepProgress(-1);
}

void TDeviceWorkspace::ReadAccessSummary()
{
    // This step sets no status text and takes no progress step; ReadAllFromDevice counts it
    // itself.
    const auto summary = FCards.ReadCardSummary();
    FDevice.SetHaveAccess(summary->HavAccess());
    FDevice.SetCardCount(summary->CardCount());
    FDevice.SetMCard_Add(summary->MCard_Add());
    FDevice.SetMCard_Del(summary->MCard_Del());
    ShowDeviceInfo();
}

void TDeviceWorkspace::ReadProjectName()
{
    FContext.Prompts.SetStatusText(Txt::APP_UploadingProjectName);
    const auto reply = ReadTag(FContext, TagFrame::ProjectName, TagFrame::TagAddr);
    FDevice.SetProjectName(reply->ProjectName());
    FParamPage.ShowTags();
    FContext.MarkChanged();
    FContext.Prompts.StepProgress(-1);
}

void TDeviceWorkspace::ReadDeviceName()
{
    FContext.Prompts.SetStatusText(Txt::APP_UploadingDeviceName);
    const auto reply = ReadTag(FContext, TagFrame::DeviceName, TagFrame::TagAddr);
    FDevice.SetDeviceName(reply->DeviceName());
    FParamPage.ShowTags();
    FContext.MarkChanged();
    FContext.Prompts.StepProgress(-1);
}

void TDeviceWorkspace::ReadNameList()
{
    const QString slotMap = ReadNameSlots();
    TNameList names;
    for (int n = 1; n <= RoomTableRows; ++n) {
        // The %d in the text becomes the address: for n = 5 the status text shows 5 in its place.
        FContext.Prompts.SetStatusText(QString(Txt::APP_UploadingNameList).replace(QLatin1String("%d"), QString::number(n)));
        // Empty slots are skipped but still step the bar, so it advances evenly across all
        // addresses.
        if (slotMap.at(n - 1) == QLatin1Char('1'))
            names.push_back(ReadNameEntry(n));
        FContext.Prompts.StepProgress(-1);
    }
    // The new list replaces the record's list only after every entry was read; an abort midway
    // leaves the old list.
    FDevice.SetNameList(names);
    FContext.Prompts.StepProgress(-1);
    FRoomTablePage.ShowNameList();
    FContext.Prompts.StepProgress(-1);
}

QString TDeviceWorkspace::ReadNameSlots()
{
    // Holds one character per address 1..RoomTableRows, set to '1' only where the reply has a
    // frame at that address's wire form; slot n-1 holds address n.
    QString slotMap(RoomTableRows, QLatin1Char('0'));
    TDeviceCmd_34_S cmd;
    const auto reply = ReadOrAbort<TDeviceCmd_34_R>(FContext, cmd);
    for (int n = 1; n <= RoomTableRows; ++n)
        if (reply->FrameExists(AddressOnWire(n)))
            slotMap[n - 1] = QLatin1Char('1');
    return slotMap;
}

std::unique_ptr<TNameListItem> TDeviceWorkspace::ReadNameEntry(int RoomAddr)
{
    // The room address goes out in its wire form, narrowed to one byte, and the reply's text is
    // split into room number and owner name.
    const auto reply = ReadTag(FContext, TagFrame::NameEntry, std::uint8_t(AddressOnWire(RoomAddr)));
    auto item = std::make_unique<TNameListItem>();
    item->SetRoomAddr(RoomAddr);
    QString roomNo;
    QString ownerName;
    SplitNameText(reply->NameStr(), roomNo, ownerName);
    item->SetRoomNo(roomNo);
    item->SetOwnerName(ownerName);
    return item;
}

void TDeviceWorkspace::ReadCallTable()
{
    FContext.Prompts.SetStatusText(Txt::APP_UploadingCallTable);
    // With count 25 and CallTableChunk 10, chunks start at 0, 10 and 20, making three requests;
    // the list holds whatever items the replies carry.
    const int count = ReadCallTableCount();
    TCallTableList list;
    // The bar stands still here; the window still repaints between chunks.
    for (int start = 0; start < count; start += CallTableChunk) {
        FContext.Prompts.LetWindowRepaint();
        ReadCallTableChunk(start, list);
    }
    // Stored only once every chunk has arrived, so an aborted read keeps the record's old call
    // table.
    FDevice.SetCallTableList(list);
    FRoomTablePage.ShowCallTable();
}

int TDeviceWorkspace::ReadCallTableCount()
{
    TDeviceCmd_84_S cmd;
    return ReadOrAbort<TDeviceCmd_84_R>(FContext, cmd)->TableCount();
}

void TDeviceWorkspace::ReadCallTableChunk(int Start, TCallTableList &List)
{
    TDeviceCmd_83_S cmd;
    cmd.SetStartPos(Start);
    const auto reply = ReadOrAbort<TDeviceCmd_83_R>(FContext, cmd);
    for (int i = 0; i < reply->ItemCount(); ++i)
        List.push_back(reply->TableItem(i).Clone());
}
