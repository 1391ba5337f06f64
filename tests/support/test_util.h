#pragma once

// Helpers for any test or benchmark, header-only: a target needs only the
// include path of tests/ (see tests/support/CMakeLists.txt).

#include <cstdint>
#include <functional>

#include <QThread>

#include "common/tick.h"

// Waits, sleeping PollMs between tries, until Cond holds or TimeoutMs passed.
inline bool WaitUntil(const std::function<bool()> &Cond, int TimeoutMs, int PollMs = 5)
{
    const std::uint32_t start = GetTickCount32();
    while (!Cond()) {
        if (TickDiff(start) > std::uint32_t(TimeoutMs))
            return false;
        QThread::msleep(PollMs);
    }
    return true;
}
