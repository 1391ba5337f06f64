/*
 * Runs one worker thread that owns an RS485 serial port, reopens the port when it is closed, polls
 * the device to track whether it is linked, and carries out one host command at a time. Callers
 * hand a command to ExecuteCommand, which places its frame in the shared slot FSlot and blocks on
 * the slot's condition variable. The worker, in ServiceLink, polls, sends the frame, waits for an
 * acknowledgement and, if wanted, for the reply, and moves the slot from placed to sending to
 * return or time-out. Each placement carries a sequence number, so both sides ignore results for a
 * superseded command. Trace records and a byte log sit under their own locks for other threads to
 * take, and Start runs Execute once while Terminate then WaitFor stops it.
 */
#include "protocol/comm_thread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>

#include <thread>

#include "common/errors.h"
#include "common/tick.h"
#include "protocol/commands_param.h"
#include "protocol/commands_roomtable.h"
#include "protocol/device_cmd.h"
#include "protocol/frame_codec.h"
#include "protocol/wake_event.h"

namespace {

// Number of sends allowed for one placed command. A command still unacknowledged after this many
// is ended as timed out by CheckTimeouts.
constexpr int MaxTries = 3;
// Least gap, counted from SendTick, between an unacknowledged send and the next try.
constexpr std::uint32_t RetrySpacingMs = 100;
// CheckLink runs only when more than this has passed since FLastLinkCheckTick, which sends and
// model queries also refresh.
constexpr std::uint32_t LinkCheckPeriodMs = 500;
constexpr int LinkCheckPolls = 5;
// Wait for the one-byte answer to a poll, on top of AnswerDelay.
constexpr std::uint32_t PollAnswerWaitMs = 50;
constexpr int PollSpacingMs = 10;
// HandleIncoming waits this long for a first byte, then up to FrameWaitMs from that byte for the
// rest of the frame.
constexpr std::uint32_t IncomingWaitMs = 50;
// First-byte waits for the acknowledgement of a sent command and of the model query. Both are
// added to AnswerDelay.
constexpr std::uint32_t CommandAckWaitMs = 200;
constexpr std::uint32_t QueryAckWaitMs = 500;
constexpr std::uint32_t FrameWaitMs = 500;
// Reply wait used for the model query and for a command whose own timeout is zero or less.
constexpr std::uint32_t DefaultReplyWaitMs = 1000;
constexpr int ExceptionPauseMs = 10;
// Added to a command's timeout to give the caller's overall limit, so the worker's own timeouts
// get the chance to end the command before the caller gives up.
constexpr int ExecuteGraceMs = 2000;
// How often a closed port is tried again. Nothing on the bus can see it.
constexpr int ReopenIntervalMs = 50;

// A frame whose length bytes are not decimal cannot become valid; the
// codec's checks report that by throwing.
bool FrameOk(const QByteArray &Frame)
{
    try {
        return IsValidFrame(Frame);
    } catch (const EConvertError &) {
        return false;
    }
}

// Reads the byte after the first as the command code. It is applied only to frames that passed
// FrameOk or were built by PackFrame.
std::uint8_t FrameCode(const QByteArray &Frame)
{
    return std::uint8_t(Frame.at(1));
}

} // namespace

// Called from any thread but the worker: fills the shared slot, wakes the worker and waits until
// this command ends. A reply, or an acknowledgement when no data is wanted, sets ExecuteSucc. A
// worker time-out, the caller's own limit, an already terminated thread, or another command taking
// the slot sets ExecuteTimeOut. If WhileWaiting is set, it is called every WaitPumpMs with the
// slot unlocked.
void TRS485CommThread::ExecuteCommand(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result,
                                      const TWaitPump &WhileWaiting)
{
    // Result is reset first so nothing from an earlier call survives any of the early returns.
    Result.ReturnCmd.reset();
    Result.ExecuteSucc = false;
    Result.ExecuteTimeOut = false;
    Result.ErrorStr.clear();

    // Packed before the lock is taken, so the worker is not held up by the encoding.
    const QByteArray frame = PackFrame(Cmd);
    TSlot &slot = FSlot;
    std::unique_lock lock(slot.Lock);
    // An ended thread serves no slot. Checked under the lock that its last
    // FailPlacedCommand takes, so no command slips in between.
    if (FTerminated) {
        Result.ExecuteTimeOut = true;
        return;
    }
    TCommandCache &c = slot.Cache;
    // Overwrites whatever the slot held. A caller still waiting on an earlier command then sees a
    // new Seq and returns with a time-out.
    c.CacheState = ccsPlaced;
    c.CommandStr = frame;
    c.ResultStr.clear();
    c.CommandTimeout = Cmd.TimeOutLen();
    c.TryCount = 0;
    c.WantReturn = Cmd.WantReturnData();
    c.PlaceTick = GetTickCount32();
    c.SendTick = 0;
    // LastSeq only grows, so the worker and older waiters can tell every placement apart.
    c.Seq = ++slot.LastSeq;
    const std::uint64_t seq = c.Seq;
    const std::uint32_t placeTick = c.PlaceTick;
    // Example: a command timeout of 1000 gives a limit of 3000 ms from placement; a negative
    // timeout counts as 0 and gives 2000.
    const std::int64_t limit = std::int64_t(std::max(c.CommandTimeout, 0)) + ExecuteGraceMs;
    // Ends a wakeable wait in the worker, so the command is picked up without waiting out the idle
    // receive.
    SignalWake();
    std::uint32_t pumpTick = placeTick;

    for (;;) {
        // The reply is copied and the slot freed while locked. Parsing then runs unlocked so it
        // does not block the worker.
        if (c.Seq == seq && c.CacheState == ccsReturn) {
            const QByteArray reply = c.ResultStr;
            c.CacheState = ccsNone;
            lock.unlock();
            if (Cmd.WantReturnData())
                Result.ReturnCmd = FrameToReplyCmd(reply);
            Result.ExecuteSucc = true;
            return;
        }
        if (c.Seq == seq && c.CacheState == ccsTimeOut) {
            // Still under the lock; unique_lock releases it when the function returns.
            Result.ErrorStr = c.ResultStr;
            c.CacheState = ccsNone;
            Result.ExecuteTimeOut = true;
            return;
        }
        const std::int64_t spent = TickDiff(placeTick);
        // Past the limit, the slot is freed only if it still holds this command. A newer command
        // placed by another caller is left alone.
        if (spent > limit || c.Seq != seq) {
            if (c.Seq == seq)
                c.CacheState = ccsNone;
            Result.ExecuteTimeOut = true;
            return;
        }
        if (!WhileWaiting) {
            // The extra millisecond makes the wake land past the limit, so the next pass returns
            // instead of waiting again.
            slot.Done.wait_for(lock, std::chrono::milliseconds(limit - spent + 1));
            continue;
        }
        const std::int64_t sincePump = TickDiff(pumpTick);
        if (sincePump >= WaitPumpMs) {
            // The seq check above sees a command placed meanwhile.
            lock.unlock();
            // Runs without the lock so the worker can keep updating the slot in the meantime.
            WhileWaiting();
            pumpTick = GetTickCount32();
            lock.lock();
            continue;
        }
        // Sleeps until the earlier of the limit and the next pump time, or until the worker
        // notifies Done.
        slot.Done.wait_for(lock, std::chrono::milliseconds(std::min(limit - spent + 1, WaitPumpMs - sincePump)));
    }
}

// Swaps the whole log out under its lock and converts it outside the lock, leaving the log empty
// for the worker.
QStringList TRS485CommThread::TakeLogLines()
{
    TCommLog &log = FLog;
    std::deque<QString> lines;
    {
        std::lock_guard lock(log.Lock);
        lines.swap(log.Lines);
    }
    return QStringList(lines.begin(), lines.end());
}

// Hands every stored trace record to the caller and leaves the store empty.
std::vector<std::unique_ptr<TDeviceCmd_91_R>> TRS485CommThread::TakeTraceRecords()
{
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> records;
    std::lock_guard lock(FTrace.Lock);
    records.swap(FTrace.Records);
    return records;
}

void TRS485CommThread::ClearTraceRecords()
{
    // The returned records are dropped here, which destroys them.
    TakeTraceRecords();
}

// A null port is replaced by a TMy485Comm. The current port number and baud are then pushed into
// the port before any thread runs.
TRS485CommThread::TRS485CommThread(std::unique_ptr<TSerialPort> Port)
    : FPort(Port ? std::move(Port) : std::make_unique<TMy485Comm>()),
      FWake(std::make_unique<TWakeEvent>())
{
    FPort->SetComPort(std::uint8_t(FComPort));
    FPort->SetBaud(std::uint32_t(FBaud));
}

TRS485CommThread::~TRS485CommThread()
{
    // Terminate wakes the worker so the join is not held up by a wakeable wait.
    Terminate();
    WaitFor();
}

void TRS485CommThread::SignalWake()
{
    FWake->Signal();
}

void TRS485CommThread::DrainWake()
{
    FWake->Drain();
}

void TRS485CommThread::SetComPort(int Value)
{
    FComPort = Value;
    // Numbers outside 1..255 map to no port at all.
    FPort->SetComPort(Value >= 1 && Value <= 255 ? std::uint8_t(Value) : std::uint8_t(0));
}

void TRS485CommThread::SetBaud(int Value)
{
    FBaud = Value;
    // A negative baud is passed on as 0.
    FPort->SetBaud(std::uint32_t(std::max(Value, 0)));
}

QString TRS485CommThread::DeviceType() const
{
    // The worker writes the model while other threads read it, hence the lock on every access.
    std::lock_guard lock(FTypeLock);
    return FDeviceType;
}

void TRS485CommThread::SetDeviceType(const QString &Value)
{
    std::lock_guard lock(FTypeLock);
    FDeviceType = Value;
}

void TRS485CommThread::Start()
{
    // The thread starts at most once. After Terminate it never starts again, since nothing here
    // clears FTerminated.
    if (FThread.joinable() || FTerminated)
        return;
    FThread = std::thread([this] { Execute(); });
}

void TRS485CommThread::Terminate()
{
    FTerminated = true;
    // Wakes a wakeable wait in the worker so it sees the flag at once.
    SignalWake();
}

void TRS485CommThread::WaitFor()
{
    // Joining from the worker itself would fail, so that case just returns.
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id())
        FThread.join();
}

void TRS485CommThread::Pause(int Ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

void TRS485CommThread::Execute()
{
    // Each run starts with no link, no known model and FLastLinkCheckTick at 0.
    FRunningState = tsDataTrans;
    FDeviceLinked = false;
    SetDeviceType(QString());
    FLastLinkCheckTick = 0;
    FIsNewDeviceLink = false;
    FLineFreeTick = GetTickCount32();
    FIsRunning = true;

    try {
        while (!FTerminated) {
            if (!FPort->Opened()) {
                // An exception from Open, like one from ServiceLink below, costs a short pause and
                // the loop carries on. Only an exception outside these handlers ends the thread.
                try {
                    if (FPort->Open()) {
                        // Bytes buffered before the port closed are dropped so they are not read
                        // as part of a new frame.
                        FInBuf.clear();
                        FInPos = 0;
                        FLineFreeTick = GetTickCount32();
                    }
                } catch (...) {
                    Pause(ExceptionPauseMs);
                }
            }
            if (FPort->Opened()) {
                try {
                    ServiceLink();
                } catch (...) {
                    Pause(ExceptionPauseMs);
                }
            } else {
                // Without a port no device answers; whatever answers once the
                // port is back is found anew and asked for its model, so a
                // converter moved to another door station is noticed.
                if (FDeviceLinked) {
                    FDeviceLinked = false;
                    FIsNewDeviceLink = false;
                    SetDeviceType(QString());
                }
                // A command placed while the port is down ends at once as timed out instead of
                // waiting for its limit.
                FailPlacedCommand();
                // Waits up to ReopenIntervalMs. A wake from Terminate or a new command ends the
                // wait early, and is drained so it does not cut the next wait short.
                if (!FTerminated && FWake->Wait(ReopenIntervalMs))
                    DrainWake();
            }
        }
    } catch (...) {
    }

    // After the loop, the port closes and any command still placed or being sent ends as timed out
    // before FIsRunning drops.
    FPort->Close();
    FailPlacedCommand();
    FIsRunning = false;
}

void TRS485CommThread::ServiceLink()
{
    // Incoming bytes are read first, so an acknowledgement or reply already on the line is handled
    // before anything new is sent.
    HandleIncoming();
    if (FDeviceLinked) {
        if (CanSendCommand())
            SendPendingCommand();
        // Never in the middle of a command's reply wait: the query would
        // take over the wait and could swallow the reply.
        else if (FIsNewDeviceLink && FDetectDev && FWantDataReturnType == wdrNone)
            QueryDeviceType();
    }
    // Both run on every pass, linked or not, so a placed command still times out when the device
    // is gone.
    CheckLink();
    CheckTimeouts();
}

// Returns true when an unread byte is buffered, and reads a fresh chunk only after the buffer is
// used up. If Wakeable is set, SignalWake can end the wait early, which counts as no byte.
bool TRS485CommThread::WaitByte(std::uint32_t TimeoutMs, bool Wakeable)
{
    if (FInPos < FInBuf.size())
        return true;
    FInBuf.clear();
    FInPos = 0;
    const std::uint32_t start = GetTickCount32();
    for (;;) {
        const std::uint32_t spent = TickDiff(start);
        if (spent > TimeoutMs)
            return false;
        const int wait = int(TimeoutMs - spent);
        switch (FPort->WaitInput(wait, Wakeable ? FWake.get() : nullptr)) {
        case TMy485Comm::TWaitResult::Input: {
            char buf[4096];
            const int n = FPort->ReadBytes(buf, int(sizeof buf));
            // A read of no bytes on a port that is still open goes round again until the time is
            // spent.
            if (n > 0) {
                FInBuf.append(buf, n);
                return true;
            }
            if (!FPort->Opened())
                return false;
            break;
        }
        case TMy485Comm::TWaitResult::Wake:
            DrainWake();
            return false;
        case TMy485Comm::TWaitResult::TimeOut:
        case TMy485Comm::TWaitResult::Closed:
            return false;
        }
    }
}

std::uint8_t TRS485CommThread::TakeByte()
{
    // Valid only after WaitByte returned true.
    return std::uint8_t(FInBuf.at(FInPos++));
}

// Frame and Raw come back empty when no first byte arrives within FirstWait. Otherwise bytes go to
// a TFrameReceiver until it stops or Total ms have passed since the first byte, and its frame and
// raw bytes are returned as they stand.
void TRS485CommThread::ReceiveFrame(std::uint32_t FirstWait, std::uint32_t Total, QByteArray &Frame,
                                    QByteArray &Raw, bool Wakeable)
{
    Frame.clear();
    Raw.clear();
    if (!WaitByte(FirstWait, Wakeable))
        return;
    TFrameReceiver receiver;
    const std::uint32_t start = GetTickCount32();
    for (;;) {
        TFrameReceiver::TStep step;
        try {
            step = receiver.Push(TakeByte());
        } catch (const EConvertError &) {
            // Length bytes that are not decimal: it can never be a frame.
            step = TFrameReceiver::TStep::Stopped;
        }
        // On a stop, or once the time is spent, the loop falls through and returns what the
        // receiver holds.
        if (step == TFrameReceiver::TStep::Continue) {
            const std::uint32_t spent = TickDiff(start);
            if (spent <= Total && WaitByte(Total - spent))
                continue;
        }
        Frame = receiver.Frame();
        Raw = receiver.Raw();
        return;
    }
}

void TRS485CommThread::HandleIncoming()
{
    // Taken before the wait, so the log line carries the time the wait began.
    const std::uint32_t tick = GetTickCount32();
    QByteArray frame;
    QByteArray raw;
    ReceiveFrame(IncomingWaitMs, FrameWaitMs, frame, raw, true);
    if (!raw.isEmpty())
        LogBytes(raw, tick);
    // A frame that fails FrameOk gets no acknowledgement and is otherwise ignored; its raw bytes
    // are already logged.
    if (frame.isEmpty() || !FrameOk(frame))
        return;

    const std::uint8_t code = FrameCode(frame);
    // Every valid frame except a device ack or a trace record is acknowledged, including replies
    // nobody is waiting for.
    if (code != Frame::DeviceAckCode && code != Frame::TraceRecordCode) {
        const QByteArray ack = HostAckFrame();
        Send(ack);
    }
    if (code == Frame::DeviceAckCode)
        return;

    if (code == Frame::TraceRecordCode) {
        // Trace records that arrive while tracing is off are dropped unparsed.
        if (!FTracing)
            return;
        if (auto record = ReplyAs<TDeviceCmd_91_R>(FrameToReplyCmd(frame))) {
            std::lock_guard lock(FTrace.Lock);
            FTrace.Records.push_back(std::move(record));
        }
        return;
    }

    switch (FWantDataReturnType) {
    case wdrNone:
        break;
    case wdrCommand:
        // A frame with another code leaves the wait running until CheckTimeouts ends it.
        if (code == FWantDataReturnCode) {
            TSlot &slot = FSlot;
            {
                std::lock_guard lock(slot.Lock);
                TCommandCache &c = slot.Cache;
                // The reply is stored only if the slot still holds the sent command in the sending
                // state. A caller that gave up or was replaced gets nothing.
                if (c.Seq == FSendingSeq && c.CacheState == ccsSending) {
                    c.CacheState = ccsReturn;
                    c.ResultStr = frame;
                }
            }
            // Notified after the lock is released. The wait ends here even if the reply was not
            // stored.
            slot.Done.notify_all();
            FWantDataReturnType = wdrNone;
        }
        break;
    case wdrDevType:
        if (code == FWantDataReturnCode) {
            // The parsed model becomes the device type and, if a handler is set, is handed to
            // FOnNewDevice on this worker thread.
            if (auto model = ReplyAs<TDeviceCmd_37_R>(FrameToReplyCmd(frame))) {
                SetDeviceType(model->Modal());
                if (FOnNewDevice)
                    FOnNewDevice(std::move(model));
            }
            FWantDataReturnType = wdrNone;
        }
        break;
    }
}

bool TRS485CommThread::PollDevice()
{
    // Sends one poll byte. Only the ready byte counts as an answer; any other byte is consumed and
    // logged. Example: with the line busy for 30 ms more and a line delay of 5 ms, the wait is 50
    // + 35 = 85 ms.
    const QByteArray poll(1, char(Frame::PollByte));
    Send(poll);
    if (!WaitByte(PollAnswerWaitMs + AnswerDelay()))
        return false;
    const std::uint8_t b = TakeByte();
    LogBytes(QByteArray(1, char(b)));
    return b == Frame::ReadyByte;
}

void TRS485CommThread::CheckLink()
{
    // No polling while tracing, while a reply is awaited, with detection off, or within
    // LinkCheckPeriodMs of the last check.
    if (FTracing || FWantDataReturnType != wdrNone || !FDetectDev
        || TickDiff(FLastLinkCheckTick) <= LinkCheckPeriodMs)
        return;

    bool linked = false;
    // Up to LinkCheckPolls polls, 10 ms apart, stopping at the first ready answer.
    for (int i = 0; i < LinkCheckPolls && !linked; ++i) {
        linked = PollDevice();
        if (!linked)
            Pause(PollSpacingMs);
    }

    // Only the check that sees the device appear sets the flag. The next check that still finds
    // the device clears it again, whether or not the model was read.
    FIsNewDeviceLink = linked && !FDeviceLinked;
    if (FIsNewDeviceLink)
        SetDeviceType(QString());
    FDeviceLinked = linked;
    FLastLinkCheckTick = GetTickCount32();
}

void TRS485CommThread::QueryDeviceType()
{
    // On an acknowledgement, a reply with code 0x37 is awaited for DefaultReplyWaitMs. Without
    // one, the new-link flag stays set and the query goes out again on a later pass.
    const QByteArray query = DeviceTypeQueryFrame();
    Send(query);
    if (WaitForAck(QueryAckWaitMs)) {
        FWantDataReturnType = wdrDevType;
        FWantDataReturnCode = 0x37;
        FReadReturnCmdStartTime = GetTickCount32();
        FCmdExecuteTimeOut = DefaultReplyWaitMs;
        FIsNewDeviceLink = false;
    }
    // Refreshing the tick keeps CheckLink from polling straight after the query.
    FLastLinkCheckTick = GetTickCount32();
}

bool TRS485CommThread::WaitForAck(std::uint32_t FirstWait)
{
    QByteArray frame;
    QByteArray raw;
    // Raw bytes are logged only when a frame was assembled. Success needs a valid device ack whose
    // fifth byte is '0'.
    ReceiveFrame(FirstWait + AnswerDelay(), FrameWaitMs, frame, raw);
    if (frame.isEmpty())
        return false;
    LogBytes(raw);
    return FrameOk(frame) && FrameCode(frame) == Frame::DeviceAckCode && frame.at(4) == '0';
}

bool TRS485CommThread::CanSendCommand()
{
    if (FWantDataReturnType != wdrNone)
        return false;
    TSlot &slot = FSlot;
    std::lock_guard lock(slot.Lock);
    const TCommandCache &c = slot.Cache;
    // Example: after one unacknowledged try with SendTick 60 ms ago, the command waits another 40
    // ms before its second try.
    return c.CacheState == ccsPlaced && c.TryCount < MaxTries
        && (c.TryCount == 0 || TickDiff(c.SendTick) >= RetrySpacingMs);
}

void TRS485CommThread::SendPendingCommand()
{
    // Without a ready answer, nothing is sent and no try is used up.
    if (!PollDevice())
        return;

    TSlot &slot = FSlot;
    QByteArray frame;
    bool wantReturn = false;
    {
        std::lock_guard lock(slot.Lock);
        TCommandCache &c = slot.Cache;
        // The caller may have given up while the poll was answered.
        if (c.CacheState != ccsPlaced)
            return;
        frame = c.CommandStr;
        // A timeout of zero or less means the default reply wait.
        FCmdExecuteTimeOut = c.CommandTimeout > 0 ? std::uint32_t(c.CommandTimeout) : DefaultReplyWaitMs;
        // Marked as sending under the lock; the frame itself goes out after the lock is released.
        c.CacheState = ccsSending;
        ++c.TryCount;
        wantReturn = c.WantReturn;
        FSendingSeq = c.Seq;
    }

    Send(frame);
    const bool acked = WaitForAck(CommandAckWaitMs);

    // Without an acknowledgement the command goes back to placed, and SendTick starts the retry
    // spacing. After the third such try, CheckTimeouts ends it.
    if (!acked) {
        std::lock_guard lock(slot.Lock);
        TCommandCache &c = slot.Cache;
        if (c.Seq == FSendingSeq && c.CacheState == ccsSending) {
            c.CacheState = ccsPlaced;
            c.SendTick = GetTickCount32();
        }
    } else if (wantReturn) {
        FWantDataReturnType = wdrCommand;
        FWantDataReturnCode = FrameCode(frame);
        FReadReturnCmdStartTime = GetTickCount32();
    } else {
        {
            std::lock_guard lock(slot.Lock);
            TCommandCache &c = slot.Cache;
            // A command that wants no data is done once it is acknowledged.
            if (c.Seq == FSendingSeq && c.CacheState == ccsSending)
                c.CacheState = ccsReturn;
        }
        slot.Done.notify_all();
    }
    // Refreshing the tick holds off CheckLink for another period after a send attempt.
    FLastLinkCheckTick = GetTickCount32();
}

void TRS485CommThread::CheckTimeouts()
{
    TSlot &slot = FSlot;
    switch (FWantDataReturnType) {
    case wdrCommand:
        // The wait runs its full time even after an acknowledged third
        // write: the reply to that write is as good as any.
        if (TickDiff(FReadReturnCmdStartTime) >= FCmdExecuteTimeOut) {
            {
                std::lock_guard lock(slot.Lock);
                TCommandCache &c = slot.Cache;
                // The ccsNone check leaves a slot freed by its caller untouched. A placed or
                // sending command with this Seq ends as timed out.
                if (c.Seq == FSendingSeq && c.CacheState != ccsNone) {
                    c.CacheState = ccsTimeOut;
                    c.ResultStr.clear();
                }
            }
            slot.Done.notify_all();
            FWantDataReturnType = wdrNone;
        }
        break;
    case wdrDevType:
        // A model query that gets no reply is just dropped, and the device type stays empty.
        if (TickDiff(FReadReturnCmdStartTime) >= FCmdExecuteTimeOut)
            FWantDataReturnType = wdrNone;
        break;
    case wdrNone: {
        bool ended = false;
        {
            std::lock_guard lock(slot.Lock);
            TCommandCache &c = slot.Cache;
            // Example: with CommandTimeout 1000, a command still placed ends after three failed
            // tries or once more than 1000 ms have passed since placement, whichever comes first.
            if (c.CacheState == ccsPlaced
                && (c.TryCount >= MaxTries || std::int64_t(TickDiff(c.PlaceTick)) > c.CommandTimeout)) {
                c.CacheState = ccsTimeOut;
                c.ResultStr.clear();
                ended = true;
            }
        }
        if (ended)
            slot.Done.notify_all();
        break;
    }
    }
}

void TRS485CommThread::FailPlacedCommand()
{
    // Drops any reply wait and ends a placed or sending command as timed out. A returned result is
    // left for its caller.
    FWantDataReturnType = wdrNone;
    bool ended = false;
    {
        std::lock_guard lock(FSlot.Lock);
        TCommandCache &c = FSlot.Cache;
        if (c.CacheState == ccsPlaced || c.CacheState == ccsSending) {
            c.CacheState = ccsTimeOut;
            c.ResultStr.clear();
            ended = true;
        }
    }
    if (ended)
        FSlot.Done.notify_all();
}

void TRS485CommThread::Send(const QByteArray &Bytes)
{
    const std::uint32_t start = GetTickCount32();
    // If the port takes nothing, the bytes are neither logged nor counted in the line-free time.
    if (!FPort->PutString(Bytes))
        return;
    LogBytes(Bytes);
    // A converter takes the bytes at once and sends them at line speed,
    // after those still on their way.
    const std::int32_t stillBusy = std::int32_t(FLineFreeTick - start);
    // Example: if the line is free 20 ms from now, the new bytes start then; if it is already
    // free, they start after LineDelayMs. The signed difference keeps this right across tick
    // wrap-around.
    const std::uint32_t from = stillBusy > 0 ? FLineFreeTick : start + std::uint32_t(FPort->LineDelayMs());
    FLineFreeTick = from + std::uint32_t(WireTimeMs(Bytes.size(), std::uint32_t(std::max(FBaud, 0))));
}

std::uint32_t TRS485CommThread::AnswerDelay() const
{
    // Remaining wire time, never negative, plus the port's line delay.
    const std::int32_t left = std::int32_t(FLineFreeTick - GetTickCount32());
    return std::uint32_t(std::max(left, 0) + FPort->LineDelayMs());
}

void TRS485CommThread::LogBytes(const QByteArray &Bytes, std::uint32_t Tick)
{
    if (!FWriteLog || Bytes.isEmpty())
        return;
    // A Tick of 0 means the current tick. Each line is that tick followed by the bytes as hex
    // text.
    const QString line = QString::number(Tick ? Tick : GetTickCount32()) + QStringLiteral(":   ")
        + QString::fromLatin1(BytesToHexText(Bytes));
    std::lock_guard lock(FLog.Lock);
    FLog.Lines.push_back(line);
    // The oldest lines are dropped so the log never holds more than MaxLogLines.
    while (FLog.Lines.size() > std::size_t(MaxLogLines))
        FLog.Lines.pop_front();
}
