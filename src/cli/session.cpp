/*
 * Holds the process-wide stop state that the signal handler reads: a capped count of stop signals,
 * a flag for an exchange in progress, and the texts and progress of an unbroken write. TCliView
 * fills those texts when an unbroken write begins, TCliLink refuses new exchanges once a stop
 * came, and TCliSession installs the handler, starts the link and, in Connect, waits for a valid
 * device. Depending on these flags, the handler only counts the signal, prints the held notice, or
 * ends the process with _Exit.
 */
#include "cli/session.h"
#include "cli/stop_request.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <QDir>
#include <QFileInfo>

#include "common/errors.h"
#include "common/my_field.h"
#include "common/tick.h"
#include "common/user_file.h"
#include "l10n/language_str.h"

namespace Cli {

namespace {

// Lock-free atomics: safe in a signal handler, and across threads where the
// stop comes on a thread of its own (Windows).
std::atomic<int> GStopSignals {0};
// This is set only while TCliLink::Execute runs an exchange, through TInExchange.
std::atomic<int> GInExchange {0};
static_assert(std::atomic<int>::is_always_lock_free);

// The unbroken write under way: what the stop handler says of it. The
// texts are complete before GUnbroken is set, and only read while it is.
std::atomic<int> GUnbroken {0};
std::atomic<int> GUnbrokenWritten {0};
// Fixed buffers let the handler write without allocating; CopyText cuts longer texts at the buffer
// size, and the texts carry no terminating zero.
char GHeldText[256];
std::size_t GHeldLen = 0;
char GQuitHead[128];
std::size_t GQuitHeadLen = 0;
char GQuitTail[128];
std::size_t GQuitTailLen = 0;

void WriteErr(const char *Text, std::size_t Len)
{
    WriteStopText(Text, Len);
}

// Decimal digits of Value, safe in a signal handler.
void WriteErrNumber(long Value)
{
    // Digits fill from the end: for 305, the digits 5, 0 and 3 land in the last three slots and
    // the write starts at slot 21. The do-while prints "0" for zero.
    char digits[24];
    std::size_t n = 0;
    do {
        digits[sizeof digits - 1 - n] = char('0' + Value % 10);
        Value /= 10;
        ++n;
    } while (Value > 0 && n < sizeof digits);
    WriteErr(digits + sizeof digits - n, n);
}

void OnStopSignal()
{
    // The count is capped at 2, since only the first and second stops are told apart.
    if (GStopSignals < 2)
        ++GStopSignals;
    if (GUnbroken) {
        // A first stop during an unbroken write only prints the notice, and the writes go on. A
        // second stop prints, for example, "holds 40 of 120 cards ... run the restore again" and
        // exits at once.
        if (GStopSignals == 1) {
            WriteErr(GHeldText, GHeldLen);
            return;
        }
        WriteErr(GQuitHead, GQuitHeadLen);
        WriteErrNumber(GUnbrokenWritten);
        WriteErr(GQuitTail, GQuitTailLen);
        std::_Exit(ExitFailure);
    }
    // Outside an unbroken write, a second stop quits at once only while an exchange is waiting.
    // Otherwise the command ends at its next exchange.
    if (GStopSignals >= 2 && GInExchange) {
        static const char text[] = "vzr40ctl: interrupted\n";
        WriteErr(text, sizeof text - 1);
        std::_Exit(ExitFailure);
    }
}

std::size_t CopyText(char *To, std::size_t Size, const QString &Text)
{
    const QByteArray bytes = Text.toLocal8Bit();
    const std::size_t n = std::min(std::size_t(bytes.size()), Size);
    std::memcpy(To, bytes.constData(), n);
    return n;
}

void InstallStopSignals()
{
    // Each session starts with no stop counted.
    GStopSignals = 0;
    InstallStopHandler(OnStopSignal);
}

struct TInExchange {
    TInExchange() { GInExchange = 1; }
    ~TInExchange() { GInExchange = 0; }
};

} // namespace

void TCliView::UnbrokenWriteBegun(const QString &What, int Total)
{
    // A stop that came before the clear ends the command before it.
    if (TCliSession::Interrupted())
        throw ECliInterrupted();
    // "cards" asks for the restore to be run again; any other list asks for the download.
    const QString again = What == QLatin1String("cards") ? QStringLiteral("the restore") : QStringLiteral("the download");
    GHeldLen = CopyText(GHeldText, sizeof GHeldText,
                        QStringLiteral("vzr40ctl: finishing the writes first: stopping now would leave the door station "
                                       "with part of its %1 (Ctrl-C again quits anyway)\n").arg(What));
    GQuitHeadLen = CopyText(GQuitHead, sizeof GQuitHead, QStringLiteral("vzr40ctl: interrupted: the door station holds "));
    GQuitTailLen = CopyText(GQuitTail, sizeof GQuitTail,
                            QStringLiteral(" of %1 %2 (one more frame may have arrived); run %3 again\n")
                                .arg(Total).arg(What, again));
    // The progress is reset before GUnbroken is set, so the handler never reports a previous
    // write's count.
    GUnbrokenWritten = 0;
    GUnbroken = 1;
}

void TCliView::UnbrokenWriteProgress(int Written)
{
    GUnbrokenWritten = Written;
}

void TCliView::UnbrokenWriteEnded()
{
    GUnbroken = 0;
}

void TCliLink::Execute(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result)
{
    // During an unbroken write the exchanges go on despite a stop, so the list is completed.
    if (FInterruptible && !GUnbroken && TCliSession::Interrupted())
        throw ECliInterrupted();
    // The destructor clears the flag even when Execute throws.
    const TInExchange exchange;
    FInner.Execute(Cmd, Result);
}

TCliSession::TCliSession(const TContext &Context)
    : FContext(Context), FPrompts(Context.Quiet)
{
    InstallStopSignals();
    // The workspace talks through FLink, the wrapper that checks for stops, rather than the raw
    // link.
    FWorkspace = std::make_unique<TDeviceWorkspace>(FLink, FPrompts);
    FView.Attach(*FWorkspace);
    FWorkspace->Start();
}

TCliSession::~TCliSession()
{
    // The link stops before the workspace it serves is destroyed.
    FLinkSession.Stop();
    FWorkspace.reset();
}

bool TCliSession::Interrupted()
{
    return GStopSignals > 0;
}

void TCliSession::Connect()
{
    // A second Connect reuses the running link.
    if (!FLinkSession.Running()) {
        // Nobody reads the communication log here.
        FLinkSession.SetWriteLog(false);
        // Stop requests are for this thread: the communication thread never
        // sees them.
        StartWithoutStops([this] { FLinkSession.Start(FContext.Port, FContext.Baud); });
    }

    const std::uint32_t start = GetTickCount32();
    // For example, WaitSeconds 5 gives 5000 ms, polled every 20 ms.
    const std::uint32_t limit = std::uint32_t(FContext.WaitSeconds * 1000);
    for (;;) {
        const TLinkStatus status = FLinkSession.Status();
        if (status.ModelValid)
            return;
        // A device that answered with another model ends the command at once rather than waiting
        // out the limit.
        if (status.Linked && !status.Model.isEmpty()) {
            FPrompts.ShowError(Txt::APP_InvalidDeviceLink);
            FPrompts.ShowDetail(QStringLiteral("The device on %1 reports the model \"%2\".").arg(FContext.Port.Name(), status.Model));
            SilentAbort();
        }
        if (Interrupted())
            throw ECliInterrupted();
        if (TickDiff(start) >= limit)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FPrompts.ShowError(Txt::APP_DeviceOnlineError);
    const TLinkStatus status = FLinkSession.Status();
    // The port's reason is shown when it has one; otherwise the time-out message names the port
    // and the wait.
    if (!status.PortReason.isEmpty())
        FPrompts.ShowDetail(status.PortReason);
    else
        FPrompts.ShowDetail(QStringLiteral("No door station answered on %1 within %2 s.")
                                .arg(FContext.Port.Name())
                                .arg(FContext.WaitSeconds));
    SilentAbort();
}

int TCliSession::Run(const std::function<void()> &Operation)
{
    return RunCommand(FPrompts, Operation);
}

int RunCommand(TCliPrompts &Prompts, const std::function<void()> &Operation)
{
    // An interruption is shown by its what(), "interrupted".
    return RunWorkspaceAction(Prompts, Operation) ? ExitOk : ExitFailure;
}

} // namespace Cli
