#include "protocol/device_cmd.h"

void RegisterDeviceCmds(TDeviceCmdManager &Manager)
{
    (void)Manager;
}
