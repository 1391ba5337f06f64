#include "protocol/serial_port.h"

// What both platforms' ports share: the reason kept for the status bar and
// the calls built on the platform's own.

void TMy485Comm::Fail(TPortError Error, const QString &Reason)
{
    std::lock_guard lock(FErrorLock);
    FLastError = Error;
    FLastErrorText = Describe() + QStringLiteral(": ") + Reason;
}

void TMy485Comm::MarkOpened()
{
    {
        std::lock_guard lock(FErrorLock);
        FLastError = TPortError::None;
        FLastErrorText.clear();
    }
    FOpened.store(true, std::memory_order_release);
}

TPortError TMy485Comm::LastError() const
{
    std::lock_guard lock(FErrorLock);
    return FLastError;
}

QString TMy485Comm::LastErrorText() const
{
    std::lock_guard lock(FErrorLock);
    return FLastErrorText;
}

void TMy485Comm::CloseLost(const QString &Reason)
{
    Close();
    Fail(TPortError::Lost, Reason);
}

bool TMy485Comm::CharReady()
{
    return InCount() > 0;
}

std::uint8_t TMy485Comm::ReadChar()
{
    if (FCom == -1)
        return 0;
    if (WaitInput(ReadCharWaitMs) != TWaitResult::Input)
        return 0;
    char c = 0;
    return ReadBytes(&c, 1) == 1 ? std::uint8_t(c) : 0;
}
