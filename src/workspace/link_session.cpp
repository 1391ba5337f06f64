#include "workspace/link_session.h"

#include "protocol/comm_thread.h"
#include "protocol/commands_param.h"

namespace {

QString PortAdvice(TPortError Error)
{
    switch (Error) {
    case TPortError::NoSuchPort:
        return QStringLiteral("Nothing is at that path: check the converter and the port number (Setting, Com Setting).");
    case TPortError::Busy:
        return QStringLiteral("Another program (or a second copy of this one) holds the port: close it first.");
    case TPortError::PermissionDenied:
        return QStringLiteral("Add your user to the dialout group (sudo usermod -aG dialout $USER), then log in again.");
    case TPortError::SettingsRefused:
        return QStringLiteral("The driver does not take 9615 baud.");
    case TPortError::Lost:
        return QStringLiteral("The converter was pulled or failed; the port is opened again as soon as it is back.");
    default:
        return QString();
    }
}

} // namespace

TLinkStatus LinkStatusOf(bool PortOpen, const QString &PortErrorText, bool Linked, const QString &Model)
{
    TLinkStatus s;
    s.PortOpen = PortOpen;
    if (!PortOpen)
        s.PortReason = PortErrorText;
    s.Linked = Linked;
    s.Model = Model;
    s.ModelValid = Linked && IsValidDeviceModel(Model);
    return s;
}

TLinkSession::TLinkSession() = default;

TLinkSession::~TLinkSession()
{
    Stop();
}

void TLinkSession::Start(int Port, int Baud)
{
    if (FThread)
        return;
    auto thread = std::make_unique<TRS485CommThread>();
    thread->SetComPort(Port);
    thread->SetBaud(Baud);
    thread->SetWriteLog(FWriteLog);
    // Called on the communication thread, which Stop() ends before this
    // session forgets what it reported.
    thread->SetOnNewDevice([this](std::unique_ptr<TDeviceCmd_37_R> Reply) {
        {
            std::lock_guard lock(FNewDeviceLock);
            FNewDevice = TDeviceIdentity {Reply->Modal(), IsValidDeviceModel(Reply->Modal())};
        }
        if (FOnNewDevice)
            FOnNewDevice();
    });
    FLink.SetThread(thread.get());
    FThread = std::move(thread);
    FThread->Start();
}

void TLinkSession::Restart(int Port, int Baud)
{
    if (!FThread)
        return;
    Stop();
    Start(Port, Baud);
}

void TLinkSession::Stop()
{
    if (!FThread)
        return;
    FLink.SetThread(nullptr);
    FThread->Terminate();
    FThread.reset();
    // The thread has ended: what it reported belongs to a link that is gone,
    // and a notice of it still queued somewhere finds nothing.
    std::lock_guard lock(FNewDeviceLock);
    FNewDevice.reset();
}

int TLinkSession::Port() const
{
    return FThread ? FThread->ComPort() : 0;
}

TLinkStatus TLinkSession::Status() const
{
    if (!FThread)
        return TLinkStatus();
    const bool open = FThread->Connected();
    TLinkStatus s = LinkStatusOf(open, open ? QString() : FThread->PortErrorText(), FThread->DeviceLinked(),
                                 FThread->DeviceType());
    if (!open)
        s.PortAdvice = PortAdvice(FThread->PortError());
    return s;
}

QStringList TLinkSession::TakeLogLines()
{
    return FThread ? FThread->TakeLogLines() : QStringList();
}

std::optional<TDeviceIdentity> TLinkSession::TakeNewDevice()
{
    std::lock_guard lock(FNewDeviceLock);
    std::optional<TDeviceIdentity> taken = std::move(FNewDevice);
    FNewDevice.reset();
    return taken;
}
