/*
 * FErrorLock guards the last error and its text, so other threads can read them while the
 * communication thread records failures. Opened() turns true only after the error is cleared.
 */
#include "protocol/serial_port.h"

#include <chrono>
#include <condition_variable>
#include <thread>

// What both platforms' ports share: the reason kept for the status bar and
// the calls built on the platform's own.

void TMy485Comm::Fail(TPortError Error, const QString &Reason)
{
    std::lock_guard lock(FErrorLock);
    FLastError = Error;
    // The text is prefixed with Describe()'s naming of the port.
    FLastErrorText = Describe() + QStringLiteral(": ") + Reason;
}

void TMy485Comm::MarkOpened()
{
    {
        std::lock_guard lock(FErrorLock);
        FLastError = TPortError::None;
        FLastErrorText.clear();
    }
    // Stored after the error is cleared, with release order, so a reader that sees Opened() true
    // does not then see the old reason.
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

void TMy485Comm::MarkStalled()
{
    Fail(TPortError::Stalled, QStringLiteral("the converter does not take data (hardware flow control?)"));
}

void TMy485Comm::ClearStalled()
{
    std::lock_guard lock(FErrorLock);
    // Only a stall is cleared; a Lost or any other reason stays.
    if (FLastError == TPortError::Stalled) {
        FLastError = TPortError::None;
        FLastErrorText.clear();
    }
}

bool CloseWithin(std::function<void()> Close, int LimitMs)
{
    struct TDone {
        std::mutex Lock;
        std::condition_variable Ended;
        bool Done = false;
    };
    // Shared with a thread that may outlive this call.
    auto done = std::make_shared<TDone>();
    // The thread holds its own share of done, so a detached closer can still set it after this
    // call returns.
    std::thread closer([done, Close = std::move(Close)] {
        Close();
        std::lock_guard lock(done->Lock);
        done->Done = true;
        done->Ended.notify_all();
    });
    bool ended = false;
    {
        std::unique_lock lock(done->Lock);
        // The predicate covers a close that ended before the wait began.
        ended = done->Ended.wait_for(lock, std::chrono::milliseconds(LimitMs), [&] { return done->Done; });
    }
    // A std::thread must be joined or detached before it is destroyed.
    if (ended)
        closer.join();
    else
        closer.detach();
    return ended;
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
