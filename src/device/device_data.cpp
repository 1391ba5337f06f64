#include "device/device_data.h"

#include <algorithm>

TDevice_VZR40::TDevice_VZR40()
{
    FCardCount = 0;
    FHaveAccess = false;
    Init();
}

void TDevice_VZR40::Init()
{
    FMonTime = 30;
    FCamSwitchTime = 40;
    FProjectName.clear();
    FDeviceName.clear();
    FUnLockTime = 5;
    FWaitTime = 30;
    FTalkTime = 90;
    FMonSpeak = 1;
    FMonUnLock = 1;
    FSoftVersion.clear();
    FSerial.clear();
    FHDVersion.clear();
    FDeviceFile.clear();
    FNameList.clear();
    FUnLockRelay = 0;
    FStandbyVoltage = -1.0;
    FWorkVoltage = -1.0;
    FRingNum = 1;
    FDSNTTalking = 0;
    FNameListDisplayMode = 0;
    FDoorplateMode = 0;
    FDisplayMode = 0;
    FDateMode = 0;
    FToneVoluem = 8;
    FDSIMTalking = 0;
    FWorkingMode = 0;
    FToneSelect = 3;
    FTimeMode = 0;
    FCardMemory = 0;
    FLanguage = 0;
    FRoomTableMode = 0;
    FSuccCallCount = 0;
    FUnlockcode2.clear();
    FTotalCallCount = 0;
    FUnlockcode1.clear();
    FMRAddr = QByteArrayLiteral("00");
    FUnLockCount = 0;
    FInputMode = QByteArrayLiteral("22232222");
    FCallTableList.clear();
}

namespace {
template <class TList>
void TakeEntries(TList &Target, TList &Source)
{
    TList taken;
    taken.swap(Source);
    // An empty slot carries no entry; dropping it keeps every later loop safe.
    std::erase(taken, nullptr);
    Target.clear();
    Target.swap(taken);
}
}

void TDevice_VZR40::SetNameList(TNameList &aList)
{
    TakeEntries(FNameList, aList);
}

void TDevice_VZR40::SetCallTableList(TCallTableList &aList)
{
    TakeEntries(FCallTableList, aList);
}
