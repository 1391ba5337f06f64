/*
 * Builds and resets the device record and hands lists into it, taking ownership of each entry.
 */
#include "device/device_data.h"

#include <algorithm>

#include "device/param_fields.h"

TDevice_VZR40::TDevice_VZR40()
{
    FCardCount = 0;
    FHaveAccess = false;
    Init();
}

void TDevice_VZR40::Init()
{
    SetFieldDefaults(*this);
    FProjectName.clear();
    FDeviceName.clear();
    FSoftVersion.clear();
    FSerial.clear();
    FHDVersion.clear();
    FDeviceFile.clear();
    FNameList.clear();
    FStandbyVoltage = -1.0;
    FWorkVoltage = -1.0;
    FCallTableList.clear();
}

namespace {
template <class TList>
void TakeEntries(TList &Target, TList &Source)
{
    TList taken;
    // Source is swapped out first, so it ends empty while its entries move on. Null slots are then
    // dropped, and Target's old entries are freed by clear().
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
