#include "workspace/workspace.h"

#include "common/prompts.h"
#include "l10n/language_str.h"
#include "protocol/commands_card.h"
#include "protocol/commands_param.h"
#include "protocol/commands_roomtable.h"
#include "workspace/room_table.h"

namespace {

constexpr int UploadProgressMax = 41;
// Frame types of 0x36 and the entry number that asks for a tag.
constexpr std::uint8_t ProjectNameFrame = '0';
constexpr std::uint8_t DeviceNameFrame = '1';
constexpr std::uint8_t NameEntryFrame = '3';
constexpr std::uint8_t TagAddr = 0xA1;

// Hides the progress bar and empties the status label on every exit.
class TUploadDisplay {
public:
    TUploadDisplay() = default;
    ~TUploadDisplay()
    {
        Prompts().HideProgress();
        Prompts().SetStatusText(QString());
    }
    TUploadDisplay(const TUploadDisplay &) = delete;
    TUploadDisplay &operator=(const TUploadDisplay &) = delete;
};

template <class TReply>
std::unique_ptr<TReply> ReadOrAbort(TDeviceLink &Link, TBaseDeviceCmd &Cmd)
{
    auto reply = ExecuteForReply<TReply>(Link, Cmd);
    if (!reply)
        ShowErrorAbort(Txt::APP_UploadFail);
    return reply;
}

std::unique_ptr<TDeviceCmd_36_R> ReadTag(TDeviceLink &Link, std::uint8_t FrameType, std::uint8_t Addr)
{
    TDeviceCmd_36_S cmd;
    cmd.SetFrameType(FrameType);
    cmd.SetNameListAddr(Addr);
    return ReadOrAbort<TDeviceCmd_36_R>(Link, cmd);
}

} // namespace

void TDeviceWorkspace::Btn_UploadClick()
{
    if (!FContext.DeviceLinked())
        return;
    const TDeviceOperation operation;
    const TUploadDisplay display;
    ReadAllFromDevice();
}

void TDeviceWorkspace::ReadAllFromDevice()
{
    Prompts().SetProgressMax(UploadProgressMax);
    Prompts().StepProgress(0);
    ReadDeviceProperty();
    ReadAdvParams();
    ReadAccessSummary();
    // Here rather than in the step: CheckNewDevice reads the summary alone
    // and must not leave a progress bar showing.
    Prompts().StepProgress(-1);
    ReadProjectName();
    ReadDeviceName();
    ReadNameList();
    Prompts().StepProgress(-1);
    ReadCallTable();
    Prompts().HideProgress();
    ShowInfo(Txt::APP_UploadSucc);
}

void TDeviceWorkspace::ReadDeviceProperty()
{
    Prompts().SetStatusText(Txt::APP_UploadingDevProperty);
    TDeviceCmd_31_S cmd;
    const auto reply = ReadOrAbort<TDeviceCmd_31_R>(FContext.Link, cmd);
    FDevice.SetMonTime(reply->MonTime());
    FDevice.SetCamSwitchTime(reply->CameraSwitchTime());
    FDevice.SetWaitTime(reply->WaitTime());
    FDevice.SetTalkTime(reply->TalkTime());
    FDevice.SetUnLockTime(reply->UnlockTime());
    FDevice.SetMonSpeak(reply->MonSpeak());
    FDevice.SetMonUnLock(reply->MonUnLock());
    FDevice.SetUnLockRelay(reply->UnlockRelay());
    FDevice.SetRingNum(reply->RingNum());
    StoreIdentity(*reply);
    ShowDeviceInfo();
    View().ShowParams();
    FDevice.SetDataChanged(true);
    MarkChanged();
    Prompts().StepProgress(-1);
}

void TDeviceWorkspace::ReadAdvParams()
{
    TDeviceCmd_39_S cmd;
    const auto reply = ReadOrAbort<TDeviceCmd_39_R>(FContext.Link, cmd);
    FDevice.SetCardMemory(reply->CardMemory());
    FDevice.SetDoorplateMode(reply->DoorplateMode());
    FDevice.SetDSIMTalking(reply->DSIMTalking());
    FDevice.SetDSNTTalking(reply->DSNTTalking());
    FDevice.SetToneSelect(reply->ToneSelect());
    FDevice.SetToneVoluem(reply->ToneVoluem());
    FDevice.SetDateMode(reply->DateMode());
    FDevice.SetTimeMode(reply->TimeMode());
    FDevice.SetNameListDisplayMode(reply->NameListDisplayMode());
    FDevice.SetWorkingMode(reply->WorkingMode());
    FDevice.SetDisplayMode(reply->DisplayMode());
    FDevice.SetUnlockcode1(reply->Unlockcode1());
    FDevice.SetUnlockcode2(reply->Unlockcode2());
    FDevice.SetInputMode(reply->InputMode());
    FDevice.SetRoomTableMode(reply->RoomTableMode());
    FDevice.SetTotalCallCount(reply->TotalCallCount());
    FDevice.SetSuccCallCount(reply->SuccCallCount());
    FDevice.SetUnLockCount(reply->UnLockCount());
    FDevice.SetMRAddr(reply->MRAddr());
    FDevice.SetLanguage(reply->Language());
    View().ShowAdvParams();
    FDevice.SetDataChanged(true);
    MarkChanged();
    Prompts().StepProgress(-1);
}

void TDeviceWorkspace::ReadAccessSummary()
{
    const auto summary = FCards.ReadCardSummary();
    FDevice.SetHaveAccess(summary->HavAccess());
    FDevice.SetCardCount(summary->CardCount());
    FDevice.SetMCard_Add(summary->MCard_Add());
    FDevice.SetMCard_Del(summary->MCard_Del());
    ShowDeviceInfo();
}

void TDeviceWorkspace::ReadProjectName()
{
    Prompts().SetStatusText(Txt::APP_UploadingProjectName);
    const auto reply = ReadTag(FContext.Link, ProjectNameFrame, TagAddr);
    FDevice.SetProjectName(reply->ProjectName());
    View().ShowTags();
    FDevice.SetDataChanged(true);
    MarkChanged();
    Prompts().StepProgress(-1);
}

void TDeviceWorkspace::ReadDeviceName()
{
    Prompts().SetStatusText(Txt::APP_UploadingDeviceName);
    const auto reply = ReadTag(FContext.Link, DeviceNameFrame, TagAddr);
    FDevice.SetDeviceName(reply->DeviceName());
    View().ShowTags();
    FDevice.SetDataChanged(true);
    MarkChanged();
    Prompts().StepProgress(-1);
}

void TDeviceWorkspace::ReadNameList()
{
    const QString slotMap = ReadNameSlots();
    TNameList names;
    for (int n = 1; n <= RoomTableRows; ++n) {
        Prompts().SetStatusText(QString(Txt::APP_UploadingNameList).replace(QLatin1String("%d"), QString::number(n)));
        if (slotMap.at(n - 1) == QLatin1Char('1'))
            names.push_back(ReadNameEntry(n));
        Prompts().StepProgress(-1);
    }
    FDevice.SetNameList(names);
    Prompts().StepProgress(-1);
    ShowNameList();
    Prompts().StepProgress(-1);
}

QString TDeviceWorkspace::ReadNameSlots()
{
    QString slotMap(RoomTableRows, QLatin1Char('0'));
    TDeviceCmd_34_S cmd;
    const auto reply = ReadOrAbort<TDeviceCmd_34_R>(FContext.Link, cmd);
    for (int n = 1; n <= RoomTableRows; ++n)
        if (reply->FrameExists(AddressOnWire(n)))
            slotMap[n - 1] = QLatin1Char('1');
    return slotMap;
}

std::unique_ptr<TNameListItem> TDeviceWorkspace::ReadNameEntry(int RoomAddr)
{
    const auto reply = ReadTag(FContext.Link, NameEntryFrame, std::uint8_t(AddressOnWire(RoomAddr)));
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
    Prompts().SetStatusText(QStringLiteral("Uploading Call Table..."));
    const int count = ReadCallTableCount();
    TCallTableList list;
    for (int start = 0; start < count; start += CallTableChunk)
        ReadCallTableChunk(start, list);
    FDevice.SetCallTableList(list);
    ShowCallTable();
}

int TDeviceWorkspace::ReadCallTableCount()
{
    TDeviceCmd_84_S cmd;
    return ReadOrAbort<TDeviceCmd_84_R>(FContext.Link, cmd)->TableCount();
}

void TDeviceWorkspace::ReadCallTableChunk(int Start, TCallTableList &List)
{
    TDeviceCmd_83_S cmd;
    cmd.SetStartPos(Start);
    const auto reply = ReadOrAbort<TDeviceCmd_83_R>(FContext.Link, cmd);
    for (int i = 0; i < reply->ItemCount(); ++i)
        List.push_back(reply->TableItem(i).Clone());
}
