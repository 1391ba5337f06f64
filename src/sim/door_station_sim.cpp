/*
 * Simulates a door station on a serial line, served by one background thread behind a
 * pseudo-terminal with a link, or behind a TCP listener that takes one client at a time. The
 * serving thread waits on a wake event, the line and the listener; host bytes go through Feed,
 * which assembles frames and hands complete ones to HandleFrame, whose acknowledgement and reply
 * leave through SendFrame and SendRaw, written at once, paced, or routed through a modelled USB
 * converter. Public calls touch state shared with that thread only under Lock, and wake it only
 * while Serving holds. Plug opens the terminal and link before starting the thread; Unplug stops
 * and joins it before closing descriptors.
 */
#include "sim/door_station_sim.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

#include <QDir>

#include "common/errors.h"
#include "common/tick.h"
#include "common/utility.h"
#include "protocol/frame_codec.h"
#include "sim/sim_device.h"
#include "sim/sim_io.h"

QString DefaultSimPortDir()
{
    // An empty variable counts as unset, so the folder beside the program is used.
    const QByteArray env = qgetenv("VZR40_PORT_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return AppPath() + QStringLiteral("ports");
}

namespace {

constexpr std::int64_t NsPerSecond = 1'000'000'000;
// 10 bits a byte at 9615 baud.
constexpr std::int64_t PaceBitsNs = 10 * NsPerSecond;
constexpr std::int64_t PaceBaud = 9615;
// A frame still incomplete this long after its first byte is dropped.
constexpr quint32 FrameLimitMs = 500;
// What the host has written is taken in once the line has been this quiet;
// the counts wait for that, at most SettleLimit.
constexpr std::int64_t SettleNs = 10'000'000;
// Upper bound on how long Settle blocks a caller waiting for the serving thread.
constexpr auto SettleLimit = std::chrono::seconds(1);
// A USB converter's packet to the host: 64 bytes, 2 of them its status.
constexpr int UsbPacketBytes = 62;
constexpr std::int64_t PaceByteNs = PaceBitsNs / PaceBaud;

std::int64_t MonotonicNs()
{
    return SimMonotonicNs();
}

void SleepUntilNs(std::int64_t Deadline)
{
    SimSleepUntilNs(Deadline);
}

// The monitor address of an offset byte; 32 travels as 0.
int MonitorAddress(char Byte)
{
    // Offset from '0': byte 0x35 gives 5, byte 0x30 gives 32.
    const int a = quint8(Byte) - 0x30;
    return a == 0 ? 32 : a;
}

} // namespace

// Everything behind the public class: state shared with the serving thread under Lock, atomics
// readable without it, and fields only the serving thread touches, which Plug resets before
// starting that thread.
struct TDoorStationSim::TImpl {
    TSimOptions Options;
    QString Link;

    // Control calls (Start, Stop, Plug, Unplug) one at a time.
    std::mutex ControlLock;
    bool Started = false;

    // Guards everything below that both threads touch.
    mutable std::mutex Lock;
    TSimState State;
    TSimFaults Faults;
    QList<TReceived> Received;
    // Generated trace records still to send; PendingTraceData holds caller-supplied ones, which go
    // first.
    int PendingTrace = 0;
    QList<QByteArray> PendingTraceData;
    std::function<void(const QString &)> Logger;
    bool SettleRequested = false;
    bool ClearRequested = false;
    // Bumped by each SettleNow; a waiter in Settle compares it with the value it saw before
    // asking.
    quint64 SettleCount = 0;
    std::condition_variable Settled;
    // Set by Plug after the thread starts and cleared by Unplug, both under Lock; other threads
    // call Wake only while it holds.
    std::atomic<bool> Serving {false};

    std::atomic<quint64> Written {0};
    std::atomic<quint64> Read {0};
    std::atomic<int> HostAcks {0};

    // One pseudo-terminal per plug, or a listening socket and the one client
    // it serves (Master, while connected).
    bool Tcp = false;
    TSimFd Master = NoSimFd;
    TSimFd SlaveHold = NoSimFd;   // keeps the master from reporting hang-up while no host has the port open
    QString PtsPath;
    TSimFd Listener = NoSimFd;
    // The port the listener actually bound; nonzero after a first Plug, so a later Plug asks for
    // the same port again even when Listen gave 0.
    int BoundPort = 0;
    TSimWake WakeEvent;
    std::thread Thread;
    std::atomic<bool> Quit {false};

    // Serving-thread state.
    std::mt19937 Rng;
    QByteArray Rx;
    bool InFrame = false;
    // Tick, in ms, of the STX that opened the frame in Rx.
    quint32 FrameStart = 0;
    bool ReplyPending = false;
    std::int64_t ReplyDueNs = 0;
    QByteArray PendingReply;
    // Start of the current busy stretch of a paced line and the bytes sent in it; deadlines are
    // counted from here.
    std::int64_t PaceBaseNs = 0;
    std::int64_t PaceBytes = 0;
    int TraceIndex = 0;
    // Monotonic ns of the last host input; in converter mode, when the last queued byte crosses
    // the line. Settling waits until SettleNs after it.
    std::int64_t LastInputNs = 0;

    // The converter model (Options.UsbLatencyMs > 0), all in monotonic ns.
    struct TTimedByte {
        std::int64_t Ns;
        char Byte;
    };
    // Bytes one after another on a line, from now or from when it is free;
    // the time it is free again.
    static std::int64_t QueueAtLineSpeed(std::deque<TTimedByte> &Queue, std::int64_t FreeNs, const char *Data,
                                         qsizetype Size)
    {
        // Example: line free 3 ms from now, two bytes: the first is due at now + 3 ms + 1,040,041
        // ns, the second one step later, and that second time is returned.
        std::int64_t at = std::max(MonotonicNs(), FreeNs);
        for (qsizetype i = 0; i < Size; ++i) {
            at += PaceByteNs;
            Queue.push_back({at, Data[i]});
        }
        return at;
    }
    std::deque<TTimedByte> HostBytes;     // the host's, until they have crossed the line
    std::int64_t HostLineFreeNs = 0;
    std::deque<TTimedByte> LineBytes;     // the door station's, until they reach the converter
    std::int64_t StationLineFreeNs = 0;
    QByteArray UsbBuf;                    // in the converter, for the host
    // The converter's timer beat; RunConverter keeps it on multiples of the latency from where it
    // last restarted.
    std::int64_t UsbTimerNs = 0;          // the latency timer fires next

    bool Converter() const { return Options.UsbLatencyMs > 0; }
    std::int64_t LatencyNs() const { return std::int64_t(Options.UsbLatencyMs) * 1'000'000; }

    void Log(const QString &Text)
    {
        // The logger is copied under Lock and called outside it, so a logger that calls back into
        // the simulator cannot deadlock on the non-recursive mutex.
        std::function<void(const QString &)> logger;
        {
            std::lock_guard g(Lock);
            logger = Logger;
        }
        if (logger)
            logger(Text);
    }

    TSimFaults CurrentFaults() const
    {
        std::lock_guard g(Lock);
        return Faults;
    }

    bool Roll(double Rate)
    {
        // Rates of 0 or 1 draw nothing, so the random sequence seen by the other faults does not
        // shift.
        if (Rate <= 0)
            return false;
        if (Rate >= 1)
            return true;
        return std::uniform_real_distribution<double>(0, 1)(Rng) < Rate;
    }

    void Wake()
    {
        WakeEvent.Signal();
    }

    // Plugged: a pseudo-terminal, or a socket that listens.
    bool IsOpen() const
    {
        return Tcp ? Listener != NoSimFd : Master != NoSimFd;
    }

    // Only a TCP client can be dropped; frame assembly and a delayed reply are discarded so the
    // next client starts clean.
    void DropClient()
    {
        if (!Tcp || Master == NoSimFd)
            return;
        SimClose(Master, true);
        Master = NoSimFd;
        InFrame = false;
        Rx.clear();
        ReplyPending = false;
    }

    // On the serving thread, at a quiet moment.
    void SettleNow()
    {
        std::lock_guard g(Lock);
        // Runs on the serving thread under Lock; a clear asked for by any waiter is applied once
        // here.
        if (ClearRequested) {
            Received.clear();
            HostAcks = 0;
        }
        SettleRequested = ClearRequested = false;
        ++SettleCount;
        Settled.notify_all();
    }

    // Waits until the serving thread has taken in what the host wrote
    // before this call, then clears the record when asked to.
    void Settle(bool Clear)
    {
        std::unique_lock g(Lock);
        // On the serving thread itself (a logger calling back, say) waiting would never end, so it
        // falls through at once.
        if (Serving && std::this_thread::get_id() != Thread.get_id()) {
            const quint64 before = SettleCount;
            SettleRequested = true;
            // OR-ed so a clear asked for by one caller is not lost when another asks only to
            // settle.
            ClearRequested = ClearRequested || Clear;
            Wake();
            // Returns only when settled while still serving; after a 1 s timeout or once Unplug
            // cleared Serving, the clear is done directly below, still under the lock.
            if (Settled.wait_for(g, SettleLimit, [&] { return SettleCount != before || !Serving; }) && Serving)
                return;
        }
        if (Clear) {
            Received.clear();
            HostAcks = 0;
        }
    }

    bool OpenTerminal(QString *Error);
    void CloseTerminal();
    bool MakeLink(QString *Error);
    void RemoveLink();
    void Serve();
    void Feed(char Byte);
    void HandleFrame(const QByteArray &Frame);
    void SendFrame(const QByteArray &Frame);
    void SendRaw(const QByteArray &Bytes);
    void WriteAll(const char *Data, qsizetype Size);
    void SendPendingTrace();
    void TakeHostBytes(const char *Data, qsizetype Size);
    void RunConverter();
    // Until the converter has something to do; -1: nothing waits.
    std::int64_t ConverterDueNs() const;
    void ResetConverter();
};

bool TDoorStationSim::TImpl::OpenTerminal(QString *Error)
{
    if (Tcp) {
        // Split at the last colon so an IPv6 host keeps its own colons: "[::1]:0" gives host
        // "[::1]", stripped of brackets below, and port 0.
        const QString host = Options.Listen.left(Options.Listen.lastIndexOf(QLatin1Char(':')));
        const int port = Options.Listen.mid(Options.Listen.lastIndexOf(QLatin1Char(':')) + 1).toInt();
        Listener = SimListen(host.startsWith(QLatin1Char('[')) ? host.mid(1).chopped(1) : host,
                             BoundPort ? BoundPort : port, BoundPort, Error);
        if (Listener == NoSimFd)
            return false;
    } else if (!SimOpenPty(Master, SlaveHold, PtsPath, Error)) {
        return false;
    }
    // The wake event is opened after the line; if it fails the line is closed again so Plug leaves
    // nothing open.
    if (!WakeEvent.Open(Error)) {
        CloseTerminal();
        return false;
    }
    return true;
}

void TDoorStationSim::TImpl::CloseTerminal()
{
    // Closing the master (or the connection) is the hang-up the host's
    // port sees.
    SimClose(Master, Tcp);
    SimClose(SlaveHold, false);
    SimClose(Listener, true);
    // All three reset to NoSimFd so IsOpen reports unplugged and a later Plug opens afresh.
    Master = SlaveHold = Listener = NoSimFd;
    WakeEvent.Close();
}

bool TDoorStationSim::TImpl::MakeLink(QString *Error)
{
    // A TCP listener needs no link on disk.
    return Tcp || SimMakeLink(Link, PtsPath, Error);
}

void TDoorStationSim::TImpl::RemoveLink()
{
    if (!Tcp)
        SimRemoveLink(Link, PtsPath);
}

void TDoorStationSim::TImpl::WriteAll(const char *Data, qsizetype Size)
{
    qsizetype done = 0;
    // Quit is checked on each pass so Unplug can join a thread stuck writing to a host that does
    // not read.
    while (done < Size && !Quit && Master != NoSimFd) {
        const long n = SimWrite(Master, Tcp, Data + done, long(Size - done));
        if (n > 0) {
            done += n;
            // Counts only bytes the write accepted.
            Written += quint64(n);
        } else if (n == 0) {
            // The host is not reading; wait for room but stay stoppable.
            TSimPollEntry room {Master, true};
            // Waits up to 50 ms for room to write, then loops to recheck Quit.
            SimPoll(&room, 1, 50);
        } else {
            // For a pseudo-terminal DropClient does nothing and the remaining bytes are dropped.
            DropClient();
            return;
        }
    }
}

void TDoorStationSim::TImpl::SendRaw(const QByteArray &Bytes)
{
    // With the converter, bytes are only queued here; RunConverter delivers them to the host
    // later.
    if (Converter()) {
        // On the line; the converter passes them on.
        StationLineFreeNs = QueueAtLineSpeed(LineBytes, StationLineFreeNs, Bytes.constData(), Bytes.size());
        return;
    }
    if (!Options.Pace) {
        WriteAll(Bytes.constData(), Bytes.size());
        return;
    }
    // Each byte leaves when its last bit would, on deadlines counted from
    // the moment the line went busy, so rounding never accumulates.
    const std::int64_t now = MonotonicNs();
    // Example: an idle line, three bytes: deadlines are base + 1,040,041, + 2,080,083 and +
    // 3,120,124 ns, each from exact integer division. A frame sent before the previous deadline
    // passed continues the same stretch instead of restarting.
    if (now >= PaceBaseNs + PaceBytes * PaceBitsNs / PaceBaud) {
        PaceBaseNs = now;
        PaceBytes = 0;
    }
    for (qsizetype i = 0; i < Bytes.size() && !Quit; ++i) {
        ++PaceBytes;
        // Sleeps on the serving thread, so input is not read while a paced frame goes out.
        SleepUntilNs(PaceBaseNs + PaceBytes * PaceBitsNs / PaceBaud);
        WriteAll(Bytes.constData() + i, 1);
    }
}

void TDoorStationSim::TImpl::SendFrame(const QByteArray &Frame)
{
    const TSimFaults faults = CurrentFaults();
    if (Roll(faults.Noise)) {
        QByteArray noise;
        const int count = std::uniform_int_distribution<int>(1, 3)(Rng);
        while (noise.size() < count) {
            const char b = char(std::uniform_int_distribution<int>(0, 255)(Rng));
            if (quint8(b) != Frame::STX)
                noise += b;
        }
        SendRaw(noise);
    }
    QByteArray wire = StuffFrame(Frame);
    if (Roll(faults.BadChecksum)) {
        char &sum = wire[wire.size() - 2];
        // Always changes the byte, whatever it held: 0x55 becomes 0x56, anything else becomes
        // 0x55. The byte before the last of the stuffed frame is taken as the checksum.
        sum = sum == char(0x55) ? char(0x56) : char(0x55);
    }
    SendRaw(wire);
}

void TDoorStationSim::TImpl::HandleFrame(const QByteArray &Frame)
{
    const quint8 code = quint8(Frame[1]);
    // Skips four leading bytes and the last two: a 10-byte frame carries 4 data bytes.
    const QByteArray data = Frame.mid(4, Frame.size() - 6);
    if (code == Frame::HostAckCode) {
        // Host acknowledgements are counted but not recorded and get no answer.
        ++HostAcks;
        return;
    }
    if (code == Frame::DeviceAckCode)
        return;
    const TSimFaults faults = CurrentFaults();
    TSimAnswer answer;
    {
        std::lock_guard g(Lock);
        // Recorded before DropAck is rolled, so a frame whose acknowledgement is dropped still
        // appears in ReceivedFrames.
        Received.append({code, data, GetTickCount32()});
    }
    if (Roll(faults.DropAck)) {
        Log(QStringLiteral("dropped the acknowledgement of %1").arg(code, 2, 16, QLatin1Char('0')));
        return;
    }
    {
        std::lock_guard g(Lock);
        // Under Lock because State is also read and written by the public calls.
        answer = AnswerHostFrame(State, code, data, faults.Stuff);
    }
    // Only an online check or diagnose (0x95, 0x97) whose address byte names a garbled monitor is
    // cut to its first byte.
    if ((code == 0x95 || code == 0x97) && answer.HasReply && data.size() >= 2
        && faults.Garbled.contains(MonitorAddress(data[1])))
        answer.Reply.truncate(1);
    if (!answer.Refusal.isEmpty())
        Log(QStringLiteral("refused %1: %2").arg(code, 2, 16, QLatin1Char('0')).arg(answer.Refusal));
    // A reply still waiting belongs to an exchange the host has given up.
    ReplyPending = false;
    // The acknowledgement carries "0" when accepted and "1" when refused; a refused frame gets no
    // data reply.
    SendFrame(PackFrameBytes(Frame::DeviceAckCode, answer.Accepted ? "0" : "1"));
    if (!answer.Accepted || !answer.HasReply)
        return;
    if (Roll(faults.NoReply)) {
        Log(QStringLiteral("left out the reply to %1").arg(code, 2, 16, QLatin1Char('0')));
        return;
    }
    const QByteArray reply = PackFrameBytes(code, answer.Reply);
    // A slow reply is parked; Serve sends it once due and answers no poll in the meantime.
    if (faults.SlowReplyMs > 0) {
        ReplyPending = true;
        ReplyDueNs = MonotonicNs() + std::int64_t(faults.SlowReplyMs) * 1'000'000;
        PendingReply = reply;
    } else {
        SendFrame(reply);
    }
}

void TDoorStationSim::TImpl::Feed(char Byte)
{
    const quint8 b = quint8(Byte);
    // A stale frame is dropped before the new byte is looked at, so that byte can still open a
    // fresh frame.
    if (InFrame && TickDiff(FrameStart) > FrameLimitMs) {
        InFrame = false;
        Rx.clear();
    }
    if (!InFrame) {
        // Outside a frame only the poll byte and STX matter; every other byte is ignored.
        if (b == Frame::PollByte) {
            if (!CurrentFaults().Absent && !ReplyPending)
                SendRaw(QByteArray(1, char(Frame::ReadyByte)));
        } else if (b == Frame::STX) {
            InFrame = true;
            FrameStart = GetTickCount32();
            Rx = QByteArray(1, Byte);
        }
        return;
    }
    Rx += Byte;
    try {
        if (b == Frame::ETX) {
            // An empty result means this ETX did not close the frame (a doubled marker, for one),
            // and assembly goes on.
            const QByteArray frame = TryCompleteFrame(Rx);
            if (!frame.isEmpty()) {
                InFrame = false;
                Rx.clear();
                HandleFrame(frame);
                return;
            }
        }
        // Too long, or a byte sequence that can never complete: the partial frame is discarded.
        if (Rx.size() > Frame::MaxFrameBytes || FrameMustStop(Rx)) {
            Log(QStringLiteral("dropped a bad frame %1").arg(QString::fromLatin1(Rx.toHex(' '))));
            InFrame = false;
            Rx.clear();
        }
    } catch (const EConvertError &) {
        // A conversion error thrown while checking the frame discards it the same way.
        Log(QStringLiteral("dropped a bad frame %1").arg(QString::fromLatin1(Rx.toHex(' '))));
        InFrame = false;
        Rx.clear();
    }
}

void TDoorStationSim::TImpl::SendPendingTrace()
{
    bool stuff = false;
    bool custom = false;
    QByteArray given;
    {
        std::lock_guard g(Lock);
        // Once tracing stops, anything still queued is forgotten.
        if (!State.Tracing) {
            PendingTrace = 0;
            PendingTraceData.clear();
        }
        // Caller-supplied records go out before generated ones, one frame per call; Serve calls
        // again on its next pass.
        if (!PendingTraceData.isEmpty()) {
            given = PendingTraceData.takeFirst();
            custom = true;
        } else {
            if (PendingTrace <= 0)
                return;
            --PendingTrace;
            stuff = Faults.Stuff;
        }
    }
    if (!custom)
        SendFrame(PackFrameBytes(Frame::TraceRecordCode, TraceRecordData(TraceIndex++, stuff)));
    else
        SendFrame(PackFrameBytes(Frame::TraceRecordCode, given));
}

void TDoorStationSim::TImpl::TakeHostBytes(const char *Data, qsizetype Size)
{
    if (!Converter()) {
        for (qsizetype i = 0; i < Size && !Quit; ++i)
            Feed(Data[i]);
        return;
    }
    // The host's converter took them at once; they reach the door station
    // at line speed.
    HostLineFreeNs = QueueAtLineSpeed(HostBytes, HostLineFreeNs, Data, Size);
    // Set to when the last byte crosses the line, so settling waits for bytes still queued in the
    // converter model.
    LastInputNs = HostLineFreeNs;
}

void TDoorStationSim::TImpl::RunConverter()
{
    if (!Converter())
        return;
    std::int64_t now = MonotonicNs();
    // Host bytes are fed only once their arrival time has passed.
    while (!HostBytes.empty() && HostBytes.front().Ns <= now && !Quit) {
        const char b = HostBytes.front().Byte;
        HostBytes.pop_front();
        Feed(b);
    }
    now = MonotonicNs();
    const auto flush = [this] {
        WriteAll(UsbBuf.constData(), UsbBuf.size());
        UsbBuf.clear();
    };
    for (;;) {
        const bool byteDue = !LineBytes.empty() && LineBytes.front().Ns <= now;
        const std::int64_t nextByte = byteDue ? LineBytes.front().Ns : std::numeric_limits<std::int64_t>::max();
        // The timer fires first when due before the next due station byte; equal times let the
        // byte into the packet first.
        if (UsbTimerNs <= now && UsbTimerNs < nextByte) {
            if (!UsbBuf.isEmpty())
                flush();
            // An idle timer keeps its beat.
            const std::int64_t until = std::min(now, nextByte);
            // Advances by whole periods past the later of its time and the next byte. Example:
            // latency 16 ms, timer at 100, now 135, nothing due: 35 / 16 + 1 = 3 periods, next
            // firing at 148.
            UsbTimerNs += ((until - UsbTimerNs) / LatencyNs() + 1) * LatencyNs();
            continue;
        }
        if (!byteDue)
            break;
        const std::int64_t at = LineBytes.front().Ns;
        UsbBuf += LineBytes.front().Byte;
        LineBytes.pop_front();
        // A full packet goes at once and starts the timer again.
        if (UsbBuf.size() >= UsbPacketBytes) {
            flush();
            // Restarted from the byte's own time, not from now.
            UsbTimerNs = at + LatencyNs();
        }
    }
}

std::int64_t TDoorStationSim::TImpl::ConverterDueNs() const
{
    std::int64_t due = -1;
    const auto earliest = [&due](std::int64_t Ns) { due = due < 0 ? Ns : std::min(due, Ns); };
    if (!HostBytes.empty())
        earliest(HostBytes.front().Ns);
    if (!LineBytes.empty())
        earliest(LineBytes.front().Ns);
    // The timer counts only while station bytes wait or a packet is partly filled, so an idle
    // converter never wakes the thread.
    if (!LineBytes.empty() || !UsbBuf.isEmpty())
        earliest(UsbTimerNs);
    return due;
}

void TDoorStationSim::TImpl::ResetConverter()
{
    HostBytes.clear();
    LineBytes.clear();
    UsbBuf.clear();
    HostLineFreeNs = StationLineFreeNs = 0;
    // The timer's first beat is one latency after plugging.
    UsbTimerNs = MonotonicNs() + LatencyNs();
}

void TDoorStationSim::TImpl::Serve()
{
    char buf[512];
    while (!Quit) {
        int timeout = -1;
        if (ReplyPending)
            timeout = int(std::max<std::int64_t>(0, (ReplyDueNs - MonotonicNs() + 999'999) / 1'000'000));
        if (InFrame) {
            // One ms past the frame limit, so the stale frame is already overdue when the wait
            // ends.
            const int left = int(FrameLimitMs) + 1 - int(TickDiff(FrameStart));
            timeout = timeout < 0 ? std::max(0, left) : std::min(timeout, std::max(0, left));
        }
        bool traceWaiting = false;
        bool settleWaiting = false;
        {
            std::lock_guard g(Lock);
            traceWaiting = PendingTrace > 0 || !PendingTraceData.isEmpty();
            settleWaiting = SettleRequested;
        }
        // Trace records waiting make the wait return at once, but only between exchanges.
        if (traceWaiting && !ReplyPending && !InFrame)
            timeout = 0;
        if (settleWaiting) {
            // Example: last input 4 ms ago: 6,000,000 / 1,000,000 + 1 = 7 ms until the line has
            // been quiet long enough.
            const int quiet = int(std::max<std::int64_t>(0, (LastInputNs + SettleNs - MonotonicNs()) / 1'000'000 + 1));
            timeout = timeout < 0 ? quiet : std::min(timeout, quiet);
        }
        const std::int64_t converterDue = ConverterDueNs();
        if (converterDue >= 0) {
            const int until = int(std::max<std::int64_t>(0, (converterDue - MonotonicNs() + 999'999) / 1'000'000));
            timeout = timeout < 0 ? until : std::min(timeout, until);
        }

        // Entries without a descriptor are skipped by the platform's wait
        // only on Linux; on Windows they must not be handed over at all.
        TSimPollEntry fds[3];
        int count = 0;
        const int wakeAt = count;
        fds[count++] = {WakeEvent.Fd()};
        // An index of -1 marks a descriptor that is not open and not in the list.
        const int lineAt = Master != NoSimFd ? count : -1;
        if (lineAt >= 0)
            fds[count++] = {Master};
        const int listenAt = Listener != NoSimFd ? count : -1;
        if (listenAt >= 0)
            fds[count++] = {Listener};
        const int ready = SimPoll(fds, count, timeout);
        // A failed wait ends the serving thread.
        if (ready < 0)
            break;
        if (fds[wakeAt].Ready)
            WakeEvent.Drain();
        if (listenAt >= 0 && fds[listenAt].Ready) {
            const TSimFd client = SimAccept(Listener);
            // One client at a time, as a device server's port: a second
            // is closed at once.
            if (client != NoSimFd && Master != NoSimFd) {
                SimClose(client, true);
                Log(QStringLiteral("refused a second client"));
            } else if (client != NoSimFd) {
                // The accepted client becomes the line; frame assembly and any delayed reply start
                // fresh.
                Master = client;
                InFrame = false;
                Rx.clear();
                ReplyPending = false;
            }
        }
        if (lineAt >= 0 && fds[lineAt].Ready) {
            const long n = SimRead(fds[lineAt].Fd, Tcp, buf, long(sizeof buf));
            if (n > 0) {
                // Recorded before TakeHostBytes, which replaces it in converter mode.
                LastInputNs = MonotonicNs();
                Read += quint64(n);
                TakeHostBytes(buf, qsizetype(n));
            } else if (n < 0) {
                // A failed TCP read drops the client; a pseudo-terminal read error pauses 10 ms
                // instead of retrying in a tight loop.
                if (Tcp)
                    DropClient();
                else
                    SimSleepUntilNs(MonotonicNs() + 10'000'000);
            }
        } else if (lineAt >= 0 && fds[lineAt].Hangup) {
            // A pty's hang-up is not expected while the slave is held;
            // never spin on it.
            if (Tcp)
                DropClient();
            else
                SimSleepUntilNs(MonotonicNs() + 10'000'000);
        }
        // Runs on every pass, whatever woke the wait, since due times come from the timeout
        // computed above.
        RunConverter();
        if (InFrame && TickDiff(FrameStart) > FrameLimitMs) {
            InFrame = false;
            Rx.clear();
        }
        if (ReplyPending && MonotonicNs() >= ReplyDueNs) {
            ReplyPending = false;
            SendFrame(PendingReply);
        }
        // Traces go only between exchanges, never inside a frame or ahead of a delayed reply.
        if (!ReplyPending && !InFrame)
            SendPendingTrace();
        // Bytes still in the converter queue count as in flight, so settling also waits for
        // HostBytes to empty.
        if (settleWaiting && !InFrame && HostBytes.empty() && MonotonicNs() - LastInputNs >= SettleNs)
            SettleNow();
    }
}

// ---- public side

TDoorStationSim::TDoorStationSim(TSimOptions Options) : d(std::make_unique<TImpl>())
{
    d->Options = std::move(Options);
    if (d->Options.PortDir.isEmpty())
        d->Options.PortDir = DefaultSimPortDir();
    d->Tcp = !d->Options.Listen.isEmpty();
    // Example: PortDir "ports" and Port 3 give the cleaned absolute path of "ports" followed by
    // "/COM3".
    d->Link = QDir::cleanPath(QDir(d->Options.PortDir).absolutePath()) + QStringLiteral("/COM%1").arg(d->Options.Port);
    d->Faults = d->Options.Faults;
    d->Rng.seed(d->Options.Seed);
    d->State.Model = d->Options.Model;
    d->State.Serial = d->Options.Serial;
    if (!d->Options.Online.isEmpty())
        d->State.Online = d->Options.Online;
    // Generated cards are capped at SimMaxCards.
    if (d->Options.Cards >= 0)
        d->State.Cards = GeneratedCards(std::min(d->Options.Cards, SimMaxCards));
}

TDoorStationSim::~TDoorStationSim()
{
    // Stop unplugs, so the serving thread is joined before the implementation it uses is
    // destroyed.
    Stop();
}

bool TDoorStationSim::Start(QString *Error)
{
    {
        std::lock_guard c(d->ControlLock);
        // A second Start while started succeeds without reloading anything.
        if (d->Started)
            return true;
        if (!d->Options.StateFile.isEmpty()) {
            TSimState s;
            if (!LoadSimState(d->Options.StateFile, s, Error))
                return false;
            // Online and Cards options still override what the state file holds.
            if (!d->Options.Online.isEmpty())
                s.Online = d->Options.Online;
            if (d->Options.Cards >= 0)
                s.Cards = GeneratedCards(std::min(d->Options.Cards, SimMaxCards));
            std::lock_guard g(d->Lock);
            d->State = s;
        }
        // ControlLock is released before Plug, which takes it itself; Started is undone if
        // plugging fails.
        d->Started = true;
    }
    if (!Plug(Error)) {
        std::lock_guard c(d->ControlLock);
        d->Started = false;
        return false;
    }
    return true;
}

void TDoorStationSim::Stop()
{
    // Unplugged first, so the state saved below no longer changes under the serving thread.
    Unplug();
    std::lock_guard c(d->ControlLock);
    if (!d->Started)
        return;
    d->Started = false;
    // A failed save is only passed to the logger.
    if (!d->Options.SaveStateFile.isEmpty()) {
        QString error;
        if (!SaveState(d->Options.SaveStateFile, &error))
            d->Log(error);
    }
}

QString TDoorStationSim::LinkPath() const
{
    return d->Link;
}

QString TDoorStationSim::Address() const
{
    if (!d->Tcp)
        return d->Link;
    std::lock_guard c(d->ControlLock);
    QString host = d->Options.Listen.left(d->Options.Listen.lastIndexOf(QLatin1Char(':')));
    // Reports the port actually bound, so a listener on port 0 shows the real one; an IPv6 host
    // keeps its brackets.
    return QStringLiteral("socket://%1:%2").arg(host).arg(d->BoundPort);
}

TSimState TDoorStationSim::State() const
{
    std::lock_guard g(d->Lock);
    return d->State;
}

void TDoorStationSim::SetState(const TSimState &State)
{
    std::lock_guard g(d->Lock);
    d->State = State;
}

bool TDoorStationSim::SaveState(const QString &File, QString *Error) const
{
    return SaveSimState(State(), File, Error);
}

bool TDoorStationSim::LoadState(const QString &File, QString *Error)
{
    TSimState s;
    if (!LoadSimState(File, s, Error))
        return false;
    SetState(s);
    return true;
}

void TDoorStationSim::PresentCard(const QString &CardNo)
{
    std::lock_guard g(d->Lock);
    // The reader passes a card on only while armed.
    if (d->State.ReaderArmed)
        d->State.PresentedCard = CardNo;
}

void TDoorStationSim::Unplug()
{
    std::lock_guard c(d->ControlLock);
    // Nothing to stop when not plugged.
    if (!d->IsOpen())
        return;
    d->Quit = true;
    {
        // Other threads wake the serving thread only under the lock while
        // Serving holds, so none writes to a descriptor closed below.
        std::lock_guard g(d->Lock);
        d->Serving = false;
    }
    d->Wake();
    if (d->Thread.joinable())
        d->Thread.join();
    d->CloseTerminal();
    d->RemoveLink();
    // Wakes callers blocked in Settle so they see Serving cleared instead of waiting out the
    // timeout.
    d->Settled.notify_all();
}

bool TDoorStationSim::Plug(QString *Error)
{
    std::lock_guard c(d->ControlLock);
    if (d->IsOpen())
        return true;
    if (!d->OpenTerminal(Error))
        return false;
    if (!d->MakeLink(Error)) {
        d->CloseTerminal();
        return false;
    }
    // Serving-thread state is reset before the thread exists, so no lock is needed for it.
    d->Quit = false;
    d->Rx.clear();
    d->InFrame = false;
    d->ReplyPending = false;
    d->LastInputNs = 0;
    d->ResetConverter();
    d->Thread = std::thread([this] { d->Serve(); });
    std::lock_guard g(d->Lock);
    // Set only after the thread runs; until then Settle and SendTrace act without waiting for or
    // waking it.
    d->Serving = true;
    return true;
}

bool TDoorStationSim::Plugged() const
{
    std::lock_guard c(d->ControlLock);
    return d->IsOpen();
}

void TDoorStationSim::SetOnline(const QList<int> &Addresses, bool Online)
{
    std::lock_guard g(d->Lock);
    for (int a : Addresses) {
        // An address is added only once; going offline removes every copy.
        if (Online && !d->State.Online.contains(a))
            d->State.Online.append(a);
        else if (!Online)
            d->State.Online.removeAll(a);
    }
}

void TDoorStationSim::SendTrace(int Count)
{
    std::lock_guard g(d->Lock);
    if (!d->State.Tracing || Count <= 0)
        return;
    // Counts add up across calls until the serving thread sends them.
    d->PendingTrace += Count;
    if (d->Serving)
        d->Wake();
}

void TDoorStationSim::SendTraceData(const QList<QByteArray> &Data)
{
    std::lock_guard g(d->Lock);
    if (!d->State.Tracing || Data.isEmpty())
        return;
    d->PendingTraceData.append(Data);
    if (d->Serving)
        d->Wake();
}

void TDoorStationSim::SetFaults(const TSimFaults &Faults)
{
    std::lock_guard g(d->Lock);
    d->Faults = Faults;
}

QList<TDoorStationSim::TReceived> TDoorStationSim::ReceivedFrames() const
{
    // Settles first, so frames the host wrote before this call are included.
    d->Settle(false);
    std::lock_guard g(d->Lock);
    return d->Received;
}

void TDoorStationSim::ClearReceived()
{
    d->Settle(true);
}

int TDoorStationSim::HostAckCount() const
{
    d->Settle(false);
    return d->HostAcks;
}

quint64 TDoorStationSim::BytesWritten() const
{
    // Bytes handed to the host's side of the line, counted as each write succeeds.
    return d->Written;
}

quint64 TDoorStationSim::BytesRead() const
{
    // Counts bytes read from the host, including those still queued in the converter model.
    return d->Read;
}

void TDoorStationSim::SetLogger(std::function<void(const QString &)> Logger)
{
    std::lock_guard g(d->Lock);
    d->Logger = std::move(Logger);
}
