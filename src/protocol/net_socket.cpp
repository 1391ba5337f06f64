/*
 * Runs a host lookup on a detached thread and polls for its end every 10 ms. It returns early on
 * Cancel or after LimitMs, and the thread then finishes alone.
 */
#include "protocol/net_socket.h"

#include <chrono>
#include <future>
#include <thread>

#include "common/tick.h"
#include "protocol/wake_event.h"

bool WaitForLookup(std::function<void()> Lookup, int LimitMs, TWakeEvent *Cancel, TNetError &Error, QString &Reason)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ready = done->get_future();
    // The thread holds its own share of the promise, so set_value stays valid after the caller has
    // returned.
    std::thread([Lookup = std::move(Lookup), done] {
        Lookup();
        done->set_value();
    }).detach();
    const std::uint32_t start = GetTickCount32();
    while (ready.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (Cancel && Cancel->Wait(0)) {
            Error = TNetError::Other;
            Reason = QStringLiteral("cancelled");
            return false;
        }
        // Checked in 10 ms steps, so the limit may be passed by up to one step.
        if (TickDiff(start) > std::uint32_t(LimitMs)) {
            Error = TNetError::NoSuchHost;
            Reason = QStringLiteral("no such host (the name server does not answer)");
            return false;
        }
    }
    return true;
}
