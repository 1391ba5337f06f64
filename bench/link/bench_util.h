#pragma once

#include <cstdint>

#include <QString>

class TDoorStationSim;
class TRS485CommThread;

// Time the calling process's thread Tid has spent on a CPU, in nanoseconds
// (schedstat, else the clock ticks of stat); -1 when it cannot be read.
std::int64_t ThreadCpuNs(int Tid);
// Threads of this process, by id.
QList<int> ProcessThreads();

// Starts Sim; false, with the reason on standard error, when it did not.
bool StartSim(TDoorStationSim &Sim);
// Starts Thread on COM1 and waits up to 10 s until it knows the door
// station; false, with a message on standard error, when it does not.
bool StartLinkedThread(TRS485CommThread &Thread);
