/*
 * Owns one communication thread over a serial port or a network address and reports its state.
 * Start builds a TRS485CommThread, with a TNetPort when the link is a network one, points FLink at
 * it and hooks the new-device notice; Stop cancels, terminates and forgets it; Restart is Stop
 * then Start, only while running. Status turns the thread's port error text into a localized
 * reason and advice. A new device's identity is written by the communication thread under
 * FNewDeviceLock and taken from the other side by TakeNewDevice.
 */
#include "workspace/link_session.h"

#include <cstdio>

#include <QRegularExpression>

#include "l10n/language_str.h"
#include "protocol/comm_thread.h"
#include "protocol/commands_param.h"
#include "protocol/net_port.h"
#include "protocol/port_map.h"

namespace {

// The serial layer's reason, "COM3 (/dev/ttyUSB2): busy (held by another
// program)", in the user's language: the port's name and the system's own
// words stay as they are.
struct TShownPortProblem {
    // The port's problem in the user's language.
    QString Reason;
    // What the user can do about it; empty when there is no advice.
    QString Advice;
};

TShownPortProblem ShownPortProblem(TPortError Error, const QString &Text)
{
    // "COM3 (/dev/ttyUSB2): busy (held by another program)" splits at the first ": " into the port
    // "COM3 (/dev/ttyUSB2)" and the reason "busy (held by another program)"; text without ": " is
    // returned as it stands with no advice.
    const qsizetype colon = Text.indexOf(QLatin1String(": "));
    if (colon < 0)
        return {Text, QString()};
    const QString port = Text.left(colon);
    const QString reason = Text.mid(colon + 2);
    switch (Error) {
    case TPortError::NoSuchHost:
        return {Txt::APP_NetNoSuchHost.arg(port), Txt::APP_NetAdviceNoSuchHost};
    case TPortError::Refused:
        return {Txt::APP_NetRefused.arg(port), Txt::APP_NetAdviceRefused};
    case TPortError::NoAnswer:
        return {Txt::APP_NetNoAnswer.arg(port), Txt::APP_NetAdviceNoAnswer};
    case TPortError::NoSuchPort:
        return {Txt::APP_PortNoSuchPort.arg(port), Txt::APP_PortAdviceNoSuchPort};
    case TPortError::Busy:
        return {Txt::APP_PortBusy.arg(port), Txt::APP_PortAdviceBusy};
    case TPortError::PermissionDenied:
        return {Txt::APP_PortPermissionDenied.arg(port), Txt::APP_PortAdvicePermission};
    case TPortError::SettingsRefused: {
        // A reason containing "115200 baud" gives the rate "115200"; without a match the rate is
        // empty.
        static const QRegularExpression baud(QStringLiteral("(\\d+) baud"));
        const QString rate = baud.match(reason).captured(1);
        return {Txt::APP_PortRefusedBaud.arg(port, rate), Txt::APP_PortAdviceBaud.arg(rate)};
    }
    case TPortError::Lost: {
        // A lost network link gets the network texts instead of the serial ones.
        if (LooksLikeUrl(port))
            return {Txt::APP_NetLost.arg(port), Txt::APP_NetAdviceLost};
        // "the port was lost (hang-up)", "... (Input/output error)"
        const qsizetype open = reason.indexOf(QLatin1Char('('));
        // "the port was lost (hang-up)" gives "hang-up)" after the parenthesis and "hang-up" after
        // the chop; a reason without "(" is used whole.
        QString why = open < 0 ? reason : reason.mid(open + 1).chopped(reason.endsWith(QLatin1Char(')')) ? 1 : 0);
        if (why == QLatin1String("hang-up"))
            why = Txt::APP_PortHangUp;
        return {Txt::APP_PortLost.arg(port, why), Txt::APP_PortAdviceLost};
    }
    case TPortError::Stalled:
        return {Txt::APP_PortStalled.arg(port), Txt::APP_PortAdviceStalled};
    // Every other error: only "not a serial port" is translated; anything else shows the raw text.
    default:
        if (reason == QLatin1String("not a serial port"))
            return {Txt::APP_PortNotSerial.arg(port), QString()};
        return {Text, QString()};
    }
}

} // namespace

TLinkStatus LinkStatusOf(bool PortOpen, const QString &PortErrorText, bool Linked, const QString &Model)
{
    TLinkStatus s;
    s.PortOpen = PortOpen;
    s.PortReason = PortErrorText;
    s.Linked = Linked;
    s.Model = Model;
    // A model counts only while linked, so one left from an earlier device does not.
    s.ModelValid = Linked && IsValidDeviceModel(Model);
    return s;
}

QString TLinkPort::Name() const
{
    return Network ? Network->Url() : PortName(ComPort);
}

TLinkPort ConfiguredLinkPort(int ComPort, bool UseNetwork, const QString &Address)
{
    // A network address that does not parse falls back to the serial port, and stderr names the
    // port used instead.
    TLinkPort port {ComPort, std::nullopt};
    if (!UseNetwork)
        return port;
    TNetAddress address;
    QString problem;
    if (ParseNetUrl(Address, address, &problem))
        port.Network = address;
    else
        std::fprintf(stderr, "Config.xml: %s; using %s\n", qPrintable(problem), qPrintable(port.Name()));
    return port;
}

bool MakeNetworkUrl(bool Rfc2217, const QString &Host, int Port, QString &Url)
{
    // Built and parsed again, so only an address the parser accepts is returned, in its parsed
    // form, with the host trimmed.
    TNetAddress address {Rfc2217 ? TNetProtocol::Rfc2217 : TNetProtocol::Raw, Host.trimmed(), Port};
    TNetAddress parsed;
    if (!ParseNetUrl(address.Url(), parsed))
        return false;
    Url = parsed.Url();
    return true;
}

bool SplitNetworkUrl(const QString &Url, bool &Rfc2217, QString &Host, int &Port)
{
    TNetAddress address;
    if (!ParseNetUrl(Url, address))
        return false;
    Rfc2217 = address.Protocol == TNetProtocol::Rfc2217;
    Host = address.Host;
    Port = address.Port;
    return true;
}

TLinkSession::TLinkSession() = default;

TLinkSession::~TLinkSession()
{
    Stop();
}

void TLinkSession::Start(const TLinkPort &Port, int Baud)
{
    // A running session is left alone; Restart is the way to change its port or rate.
    if (FThread)
        return;
    std::unique_ptr<TSerialPort> port;
    if (Port.Network) {
        auto net = std::make_unique<TNetPort>(*Port.Network);
        // A raw pointer kept while ownership moves into the thread; it stays valid until Stop
        // resets the thread.
        FNetPort = net.get();
        port = std::move(net);
    }
    auto thread = std::make_unique<TRS485CommThread>(std::move(port));
    FAddress = Port;
    thread->SetComPort(Port.ComPort);
    thread->SetBaud(Baud);
    thread->SetWriteLog(FWriteLog);
    // Called on the communication thread, which Stop() ends before this
    // session forgets what it reported.
    thread->SetOnNewDevice([this](std::unique_ptr<TDeviceCmd_37_R> Reply) {
        {
            std::lock_guard lock(FNewDeviceLock);
            // Runs on the communication thread, hence the lock; the callback below is called
            // outside it, on that same thread.
            FNewDevice = TDeviceIdentity {Reply->Modal(), IsValidDeviceModel(Reply->Modal())};
        }
        if (FOnNewDevice)
            FOnNewDevice();
    });
    // FLink points at the thread before it starts, so commands can reach it once it runs.
    FLink.SetThread(thread.get());
    FThread = std::move(thread);
    FThread->Start();
}

void TLinkSession::Restart(const TLinkPort &Port, int Baud)
{
    // A stopped session stays stopped.
    if (!FThread)
        return;
    Stop();
    Start(Port, Baud);
}

void TLinkSession::Stop()
{
    if (!FThread)
        return;
    // Detached first, so no further Execute reaches a thread being ended.
    FLink.SetThread(nullptr);
    // A connection attempt under way would hold the thread's end.
    if (FNetPort)
        FNetPort->Cancel();
    FThread->Terminate();
    FThread.reset();
    // Cleared after the reset, since the net port was owned by the thread just destroyed.
    FNetPort = nullptr;
    // The thread has ended: what it reported belongs to a link that is gone,
    // and a notice of it still queued somewhere finds nothing.
    std::lock_guard lock(FNewDeviceLock);
    FNewDevice.reset();
}

int TLinkSession::Port() const
{
    // 0 while no thread runs.
    return FThread ? FThread->ComPort() : 0;
}

TLinkStatus TLinkSession::Status() const
{
    // No thread: the default status, nothing open or linked.
    if (!FThread)
        return TLinkStatus();
    const bool open = FThread->Connected();
    const TPortError error = FThread->PortError();
    // An open port has a reason of its own only when it takes no data.
    const bool stalled = open && error == TPortError::Stalled;
    // A closed port shows its error text; an open one only when stalled.
    TLinkStatus s = LinkStatusOf(open, open && !stalled ? QString() : FThread->PortErrorText(),
                                 FThread->DeviceLinked(), FThread->DeviceType());
    if (!s.PortReason.isEmpty()) {
        TShownPortProblem shown = ShownPortProblem(error, s.PortReason);
        s.PortReason = std::move(shown.Reason);
        s.PortAdvice = std::move(shown.Advice);
    }
    s.PortName = FAddress.Name();
    s.NetworkPort = FAddress.Network.has_value();
    // Round trip time exists only for an open network link.
    if (open && FNetPort)
        s.RoundTripMs = FNetPort->RoundTripMs();
    return s;
}

QStringList TLinkSession::TakeLogLines()
{
    if (!FThread)
        return QStringList();
    QStringList lines = FThread->TakeLogLines();
    // What the device server said to the line settings comes first: it
    // happened when the connection was made, before any exchange.
    if (FNetPort)
        lines = FNetPort->TakeNotes() + lines;
    return lines;
}

TPortEntry TLinkSession::SerialPort(int Port)
{
    const TPortTarget target = PortTarget(Port);
    return TPortEntry {target.Port, PortName(target.Port), target.Path, target.Device, target.Exists};
}

QList<TPortEntry> TLinkSession::SerialPorts(int Listed)
{
    QList<TPortEntry> entries;
    for (const TPortTarget &target : ListPorts(Listed))
        entries.append(TPortEntry {target.Port, PortName(target.Port), target.Path, target.Device, target.Exists});
    return entries;
}

std::optional<TDeviceIdentity> TLinkSession::TakeNewDevice()
{
    std::lock_guard lock(FNewDeviceLock);
    // A moved-from optional still holds a value, so the reset makes the next take come back empty.
    std::optional<TDeviceIdentity> taken = std::move(FNewDevice);
    FNewDevice.reset();
    return taken;
}
