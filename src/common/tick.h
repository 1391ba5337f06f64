#pragma once

#include <cstdint>

// 32-bit millisecond tick; it wraps after about 49.7 days like the one the
// door station's time-outs were designed around.
std::uint32_t GetTickCount32();

// Milliseconds from Start to Now with the wrap rule: when Start lies after
// Now the counter wrapped, and the result is Now + (0xFFFFFFFF - Start).
std::uint32_t TickDiffAt(std::uint32_t Start, std::uint32_t Now);

// Milliseconds from Start to the current tick.
std::uint32_t TickDiff(std::uint32_t Start);
