#pragma once

#include <cstdint>

#include <QString>

// Time the calling process's thread Tid has spent on a CPU, in nanoseconds
// (schedstat, else the clock ticks of stat); -1 when it cannot be read.
std::int64_t ThreadCpuNs(int Tid);
// Threads of this process, by id.
QList<int> ProcessThreads();
