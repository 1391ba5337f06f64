/*
 * Millisecond tick from the monotonic clock cut to 32 bits, and the wrapping difference between
 * two such ticks.
 */
#include "common/tick.h"

#include <time.h>

std::uint32_t GetTickCount32()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms = std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
    // Only the low 32 bits are kept, so the value restarts at 0 every 2^32 ms.
    return std::uint32_t(ms);
}

std::uint32_t TickDiffAt(std::uint32_t Start, std::uint32_t Now)
{
    // Example: Start 0xFFFFFFF0 and Now 0x10 give 0x10 + 0x0F = 31.
    if (Start > Now)
        return Now + (0xFFFFFFFFu - Start);
    return Now - Start;
}

std::uint32_t TickDiff(std::uint32_t Start)
{
    return TickDiffAt(Start, GetTickCount32());
}
