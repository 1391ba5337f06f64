/*
 * Makes a device server's TCP connection serve as the communication thread's serial port. Open
 * connects, at most once per RetryMs after a failure and not at all once Cancel has signalled. For
 * RFC 2217 it then negotiates the line settings. Each Recv fills FPending: raw bytes as they are,
 * Telnet decoded with its replies sent back. ReadBytes hands FPending out in slices. PutString
 * stamps each write, and the first fresh line bytes after it give a round-trip sample for
 * LineDelayMs. Errors and notes sit under FLock so other threads can read them; a failed read,
 * wait or write closes the port through CloseLost.
 */
#include "protocol/net_port.h"

#include <algorithm>

#include "common/tick.h"
#include "protocol/net_socket.h"
#include "protocol/wake_event.h"

namespace {

// Any other value, None included, becomes Other.
TPortError PortErrorOf(TNetError Error)
{
    switch (Error) {
    case TNetError::NoSuchHost:
        return TPortError::NoSuchHost;
    case TNetError::Refused:
        return TPortError::Refused;
    case TNetError::NoAnswer:
        return TPortError::NoAnswer;
    case TNetError::Lost:
        return TPortError::Lost;
    default:
        return TPortError::Other;
    }
}

// A write stuck this long means the connection is gone.
constexpr int SendLimitMs = 1000;

} // namespace

TNetPort::TNetPort(TNetAddress Address)
    : FAddress(std::move(Address)),
      FSocket(std::make_unique<TNetSocket>()),
      FCancel(std::make_unique<TWakeEvent>())
{
}

TNetPort::~TNetPort()
{
    Close();
}

void TNetPort::Fail(TPortError Error, const QString &Reason)
{
    std::lock_guard lock(FLock);
    FLastError = Error;
    FLastErrorText = FAddress.Url() + QStringLiteral(": ") + Reason;
}

void TNetPort::Note(const QString &Line)
{
    std::lock_guard lock(FLock);
    FNotes.append(FAddress.Url() + QStringLiteral(": ") + Line);
}

QStringList TNetPort::TakeNotes()
{
    // Swapping under the lock empties FNotes, so no note is handed out twice.
    std::lock_guard lock(FLock);
    QStringList notes;
    notes.swap(FNotes);
    return notes;
}

TPortError TNetPort::LastError() const
{
    std::lock_guard lock(FLock);
    return FLastError;
}

QString TNetPort::LastErrorText() const
{
    std::lock_guard lock(FLock);
    return FLastErrorText;
}

void TNetPort::Cancel()
{
    FCancel->Signal();
}

bool TNetPort::Open()
{
    // An already open port gives false without touching the error state.
    if (FSocket->IsOpen())
        return false;
    if (FCancel->Wait(0))
        return false;
    // FEverFailed keeps the first attempt from waiting. Example: a failure at tick T means Open at
    // T+400 returns false at once, and at T+1000 it tries again.
    if (FEverFailed && TickDiff(FLastFailTick) < std::uint32_t(RetryMs))
        return false;

    TNetError error = TNetError::None;
    QString reason;
    if (!FSocket->Connect(FAddress.Host, FAddress.Port, ConnectTimeoutMs, FCancel.get(), error, reason)) {
        FEverFailed = true;
        FLastFailTick = GetTickCount32();
        Fail(PortErrorOf(error), reason);
        return false;
    }
    // State from an earlier connection is dropped: unread bytes, the Telnet session and any write
    // still waiting for a sample.
    FPending.clear();
    FTelnet = TRfc2217Session();
    FWriteWaiting = false;
    // NegotiateComPort has already recorded the error; the failure also starts the retry wait.
    if (FAddress.Protocol == TNetProtocol::Rfc2217 && !NegotiateComPort()) {
        FSocket->Close();
        FEverFailed = true;
        FLastFailTick = GetTickCount32();
        return false;
    }
    {
        // The error is cleared only after a full success, and FOpened is set last.
        std::lock_guard lock(FLock);
        FLastError = TPortError::None;
        FLastErrorText.clear();
    }
    FOpened.store(true, std::memory_order_release);
    return true;
}

// Sets 9615 8N1 on the far side and purges its buffers. A server that does
// not answer within a second is used as it is: many are set up for the
// line already and ignore the option.
bool TNetPort::NegotiateComPort()
{
    QString reason;
    // Start takes the baud, so SetBaud must come before Open to take effect.
    if (!FSocket->SendAll(FTelnet.Start(FBaud), SendLimitMs, reason)) {
        Fail(TPortError::Lost, QStringLiteral("connection lost (%1)").arg(reason));
        return false;
    }
    const std::uint32_t start = GetTickCount32();
    char buf[512];
    while (!FTelnet.SettingsAnswered() && !FTelnet.ComPortRefused()) {
        // The time spent is recomputed on each pass, so the whole wait stays within
        // SettingsWaitMs. Example: a first answer after 300 ms leaves 700 ms for the next wait.
        const int spent = int(TickDiff(start));
        if (spent >= SettingsWaitMs)
            break;
        const TNetSocket::TWait w = FSocket->WaitInput(SettingsWaitMs - spent, FCancel.get());
        if (w == TNetSocket::TWait::Wake) {
            Fail(TPortError::Other, QStringLiteral("cancelled"));
            return false;
        }
        // Anything but Input goes back to the loop head, which breaks once the time is spent.
        if (w != TNetSocket::TWait::Input)
            continue;
        const int n = FSocket->Recv(buf, int(sizeof buf), reason);
        if (n < 0) {
            Fail(TPortError::Lost, QStringLiteral("connection lost (%1)").arg(reason));
            return false;
        }
        QByteArray data;
        QByteArray answer;
        FTelnet.Receive(buf, n, data, answer);
        // Bytes from before the purge belong to no exchange of ours.
        if (!answer.isEmpty() && !FSocket->SendAll(answer, SendLimitMs, reason)) {
            Fail(TPortError::Lost, QStringLiteral("connection lost (%1)").arg(reason));
            return false;
        }
    }
    if (FTelnet.ComPortRefused()) {
        Note(QStringLiteral("the device server refuses the COM-PORT option; its own line settings are used"));
        return true;
    }
    if (!FTelnet.SettingsAnswered()) {
        Note(QStringLiteral("the device server did not answer the line settings within a second; used as it is"));
        return true;
    }
    // Answered but with other values: the link is refused as SettingsRefused.
    const QString problem = FTelnet.SettingsProblem();
    if (!problem.isEmpty()) {
        Fail(TPortError::SettingsRefused, QStringLiteral("the port refused %1 baud 8N1 (%2)").arg(FBaud).arg(problem));
        return false;
    }
    Note(QStringLiteral("the device server set %1 baud 8N1").arg(FBaud));
    return true;
}

void TNetPort::Close()
{
    // FOpened is cleared first, so other threads see the port closed before the socket goes. Close
    // alone never starts the retry wait.
    FOpened.store(false, std::memory_order_release);
    FSocket->Close();
    FPending.clear();
}

void TNetPort::CloseLost(const QString &Reason)
{
    Close();
    FEverFailed = true;
    FLastFailTick = GetTickCount32();
    Fail(TPortError::Lost, QStringLiteral("connection lost (%1)").arg(Reason));
}

TSerialPort::TWaitResult TNetPort::WaitInput(int TimeoutMs, TWakeEvent *Wake)
{
    if (!FSocket->IsOpen())
        return TWaitResult::Closed;
    // Leftover decoded bytes count as input without asking the socket.
    if (!FPending.isEmpty())
        return TWaitResult::Input;
    switch (FSocket->WaitInput(std::max(TimeoutMs, 0), Wake)) {
    case TNetSocket::TWait::Input:
        return TWaitResult::Input;
    case TNetSocket::TWait::Wake:
        return TWaitResult::Wake;
    case TNetSocket::TWait::TimeOut:
        return TWaitResult::TimeOut;
    case TNetSocket::TWait::Failed:
        break;
    }
    // A failed wait closes the port as lost; the caller sees Closed and reopens later.
    CloseLost(QStringLiteral("the connection failed"));
    return TWaitResult::Closed;
}

int TNetPort::ReadBytes(char *Buf, int Max)
{
    if (!FSocket->IsOpen() || Max <= 0)
        return 0;
    // At most one Recv per call, and only when nothing is left over. A return of 0 means nothing,
    // closed or lost alike; Opened and LastError tell them apart.
    if (FPending.isEmpty()) {
        char buf[4096];
        QString reason;
        const int n = FSocket->Recv(buf, int(sizeof buf), reason);
        if (n < 0) {
            CloseLost(reason);
            return 0;
        }
        if (n == 0)
            return 0;
        if (FAddress.Protocol == TNetProtocol::Raw) {
            FPending = QByteArray(buf, n);
        } else {
            QByteArray answer;
            FTelnet.Receive(buf, n, FPending, answer);
            if (!answer.isEmpty() && !FSocket->SendAll(answer, SendLimitMs, reason)) {
                CloseLost(reason);
                return 0;
            }
        }
        // Only Telnet commands came: nothing for the line this time.
        if (FPending.isEmpty())
            return 0;
        // A sample is taken only when fresh line bytes arrive, not when leftovers are served.
        TakeSample();
    }
    // Example: with 10 bytes pending and Max 4, 4 are returned and 6 wait for later calls.
    const int n = int(std::min<qsizetype>(Max, FPending.size()));
    std::copy_n(FPending.constData(), n, Buf);
    FPending.remove(0, n);
    return n;
}

void TNetPort::TakeSample()
{
    if (!FWriteWaiting)
        return;
    FWriteWaiting = false;
    // The sample goes into a ring of 16. The minimum is taken over filled slots only, so the zeros
    // of unused slots never count. Example: 40, 25 and 60 give 25.
    FSamples[std::size_t(FSampleNext)] = int(TickDiff(FWriteTick));
    FSampleNext = (FSampleNext + 1) % int(FSamples.size());
    FSampleCount = std::min(FSampleCount + 1, int(FSamples.size()));
    FRoundTripMs.store(*std::min_element(FSamples.begin(), FSamples.begin() + FSampleCount),
                       std::memory_order_relaxed);
}

int TNetPort::LineDelayMs() const
{
    const int known = RoundTripMs();
    const int roundTrip = known >= 0 ? known : UnknownRoundTripMs;
    // Example: unknown gives (300+1)/2 + 15 = 165; a round trip of 25 gives 13 + 15 = 28.
    return (roundTrip + 1) / 2 + JitterMarginMs;
}

bool TNetPort::PutString(const QByteArray &aStr)
{
    if (!FSocket->IsOpen())
        return false;
    // RFC 2217 data is escaped by Encode; raw bytes go as they are.
    const QByteArray wire = FAddress.Protocol == TNetProtocol::Raw ? aStr : TRfc2217Session::Encode(aStr);
    QString reason;
    if (!FSocket->SendAll(wire, SendLimitMs, reason)) {
        CloseLost(reason);
        return false;
    }
    // Bytes still unread belong to an earlier exchange and would end the
    // sample early.
    FWriteWaiting = FPending.isEmpty();
    // The tick is stamped after the send has completed.
    FWriteTick = GetTickCount32();
    return true;
}
