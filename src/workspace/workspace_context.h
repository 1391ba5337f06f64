#pragma once

#include <memory>

#include "protocol/comm_thread.h"
#include "protocol/device_cmd.h"
#include "workspace/device_link.h"

class TDevice_VZR40;
class TWorkspaceView;

// What every page of the workspace shares: the link to the door station,
// the device record and the windows that show it (none for the command-line
// tool).
struct TWorkspaceContext {
    TDeviceLink &Link;
    TDevice_VZR40 &Device;
    TWorkspaceView &View;

    bool DeviceLinked() const { return Link.DeviceLinked(); }
};

// Tells the view, for a scope, that the door station holds part of a list
// until the writes are done (see TWorkspaceView::UnbrokenWriteBegun).
class TUnbrokenWrite {
public:
    TUnbrokenWrite(TWorkspaceView &View, const QString &What, int Total);
    ~TUnbrokenWrite();
    TUnbrokenWrite(const TUnbrokenWrite &) = delete;
    TUnbrokenWrite &operator=(const TUnbrokenWrite &) = delete;

    void Add(int Items);

private:
    TWorkspaceView &FView;
    int FWritten = 0;
};

// How every step uses a command: pack it, execute it, and accept the reply
// only when the exchange succeeded and the reply is of the expected class.
// The command object stays the caller's; the reply is handed over.
template <class TReply>
std::unique_ptr<TReply> ExecuteForReply(TDeviceLink &Link, TBaseDeviceCmd &Cmd)
{
    Cmd.SetWantReturnData(true);
    Cmd.DoPacking();
    TCmdExecuteResult result;
    Link.Execute(Cmd, result);
    if (!result.ExecuteSucc)
        return nullptr;
    return ReplyAs<TReply>(std::move(result.ReturnCmd));
}

// A command without a data reply: the acknowledgement alone decides.
inline bool ExecuteNoReply(TDeviceLink &Link, TBaseDeviceCmd &Cmd)
{
    Cmd.SetWantReturnData(false);
    Cmd.DoPacking();
    TCmdExecuteResult result;
    Link.Execute(Cmd, result);
    return result.ExecuteSucc;
}
