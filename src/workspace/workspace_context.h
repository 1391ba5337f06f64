#pragma once

#include <cstdint>
#include <memory>

#include "common/prompts.h"
#include "protocol/comm_thread.h"
#include "protocol/device_cmd.h"
#include "workspace/device_link.h"
#include "workspace/workspace_view.h"

class TDevice_VZR40;
class TDeviceCmd_36_R;

// What every page of one workspace shares: the link to the door station,
// the device record, the port through which it talks to the user, and the
// state of the document and of its operations. Two workspaces in one
// process share nothing.
struct TWorkspaceContext {
    // While a device operation waits for a reply, the window repaints and
    // runs its timers (never takes input), as it does between exchanges.
    TWorkspaceContext(TDeviceLink &Link, TDevice_VZR40 &Device, TPrompts &Prompts)
        : Link(Link), Device(Device), Prompts(Prompts)
    {
        Link.SetWaitPump([this] {
            if (OperationRunning())
                this->Prompts.LetWindowRepaint();
        });
    }
    ~TWorkspaceContext() { Link.SetWaitPump({}); }
    TWorkspaceContext(const TWorkspaceContext &) = delete;
    TWorkspaceContext &operator=(const TWorkspaceContext &) = delete;

    TDeviceLink &Link;
    TDevice_VZR40 &Device;
    TPrompts &Prompts;

    // What the pages show while no window is attached to them.
    TNoWindow NoWindow;
    // Told of the writes that must not be broken off; none by default.
    TUnbrokenWriteListener *UnbrokenWrites = nullptr;

    // Device operations under way (TDeviceOperation). Timers that send
    // commands leave the bus alone while it is not 0.
    int OperationDepth = 0;
    // The document has changes that are not saved.
    bool DataChanged = false;

    bool DeviceLinked() const { return Link.DeviceLinked(); }
    bool OperationRunning() const { return OperationDepth > 0; }
    void MarkChanged() { DataChanged = true; }
    TUnbrokenWriteListener &UnbrokenWriteListener() { return UnbrokenWrites ? *UnbrokenWrites : NoWindow; }
};

// Marks a device operation for its whole length: the busy cursor is shown,
// and the card scan ticks leave the bus alone until it ends (the progress
// display lets timers through while a sequence waits between commands).
class TDeviceOperation {
public:
    // Ends the action silently when something run while the window
    // repaints (a timer) started it: the running operation goes on alone.
    explicit TDeviceOperation(TWorkspaceContext &Context)
        : FContext(Context), FBusy(Context.Prompts)
    {
        if (FContext.Prompts.Repainting())
            SilentAbort();
        ++FContext.OperationDepth;
    }
    ~TDeviceOperation() { --FContext.OperationDepth; }
    TDeviceOperation(const TDeviceOperation &) = delete;
    TDeviceOperation &operator=(const TDeviceOperation &) = delete;

private:
    TWorkspaceContext &FContext;
    TBusyCursor FBusy;
};

// Hides the progress bar when the scope ends, errors included.
class TProgressScope {
public:
    explicit TProgressScope(TPrompts &Prompts) : FPrompts(Prompts) {}
    ~TProgressScope() { FPrompts.HideProgress(); }
    TProgressScope(const TProgressScope &) = delete;
    TProgressScope &operator=(const TProgressScope &) = delete;

private:
    TPrompts &FPrompts;
};

// Tells the listener, for a scope, that the door station holds part of a
// list until the writes are done (see TUnbrokenWriteListener).
class TUnbrokenWrite {
public:
    TUnbrokenWrite(TWorkspaceContext &Context, const QString &What, int Total);
    ~TUnbrokenWrite();
    TUnbrokenWrite(const TUnbrokenWrite &) = delete;
    TUnbrokenWrite &operator=(const TUnbrokenWrite &) = delete;

    void Add(int Items);

private:
    TUnbrokenWriteListener &FListener;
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

// A read step: the reply of the expected class, or "Upload failed,Please
// try again!" and the operation ends.
[[noreturn]] void ReadFailed(TWorkspaceContext &Context);
template <class TReply>
std::unique_ptr<TReply> ReadOrAbort(TWorkspaceContext &Context, TBaseDeviceCmd &Cmd)
{
    auto reply = ExecuteForReply<TReply>(Context.Link, Cmd);
    if (!reply)
        ReadFailed(Context);
    return reply;
}

// A read step of one 0x36 text: a tag or a name-list entry at Addr.
std::unique_ptr<TDeviceCmd_36_R> ReadTextOrAbort(TWorkspaceContext &Context, std::uint8_t FrameType,
                                                 std::uint8_t Addr);

// A command without a data reply: the acknowledgement alone decides.
inline bool ExecuteNoReply(TDeviceLink &Link, TBaseDeviceCmd &Cmd)
{
    Cmd.SetWantReturnData(false);
    Cmd.DoPacking();
    TCmdExecuteResult result;
    Link.Execute(Cmd, result);
    return result.ExecuteSucc;
}

// Why Text cannot go to the door station as Field: characters that the code
// page in use lacks and would arrive as "?". Empty when it can.
QString CodePageError(const QString &Field, const QString &Text);

// A write of a download: "Download failed,Please try again!" and abort when
// it is not acknowledged. TimeOut 0 keeps the command's own.
void WriteOrAbort(TWorkspaceContext &Context, TBaseDeviceCmd &Cmd, int TimeOut = 0);
