#pragma once

#include <memory>

#include "device/device_data.h"
#include "device/param_fields.h"
#include "protocol/commands_param.h"
#include "sim/sim_device.h"

// The parameter groups between a record and a simulated door station's
// state, through the commands and the simulator's own answers, as Upload
// reads them and the downloads write them; no link, no thread.

// The door station's answer to Cmd, parsed as a TReply; null when it refused
// the command or sent no reply.
template <class TReply>
std::unique_ptr<TReply> StationAnswer(TSimState &State, TBaseDeviceCmd &Cmd)
{
    Cmd.DoPacking();
    const TSimAnswer answer = AnswerHostFrame(State, Cmd.CmdCode(), Cmd.CmdData(), false);
    if (!answer.Accepted || !answer.HasReply)
        return nullptr;
    auto reply = std::make_unique<TReply>();
    reply->SetCmdData(answer.Reply);
    reply->DoParse();
    return reply;
}

// Both groups of State into Device (0x31 and 0x39).
inline bool ReadParamGroups(TSimState &State, TDevice_VZR40 &Device)
{
    TDeviceCmd_31_S askParams;
    TDeviceCmd_39_S askAdvanced;
    const auto params = StationAnswer<TDeviceCmd_31_R>(State, askParams);
    const auto advanced = StationAnswer<TDeviceCmd_39_R>(State, askAdvanced);
    if (!params || !advanced)
        return false;
    StoreParamReply(Device, *params);
    StoreAdvParamReply(Device, *advanced);
    return true;
}

// One group of Device written to State: 0x30 or 0x40.
inline bool WriteParams(TSimState &State, const TDevice_VZR40 &Device)
{
    TDeviceCmd_30_S cmd;
    PackParams(cmd, Device);
    cmd.DoPacking();
    return AnswerHostFrame(State, cmd.CmdCode(), cmd.CmdData(), false).Accepted;
}

inline bool WriteAdvParams(TSimState &State, const TDevice_VZR40 &Device)
{
    TDeviceCmd_40_S cmd;
    PackAdvParams(cmd, Device);
    cmd.DoPacking();
    return AnswerHostFrame(State, cmd.CmdCode(), cmd.CmdData(), false).Accepted;
}
