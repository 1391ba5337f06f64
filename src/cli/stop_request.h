#pragma once

#include <cstddef>
#include <functional>

namespace Cli {

// Ctrl-C and the other requests to end the program (SIGINT and SIGTERM on
// Linux; Ctrl-C, Ctrl-Break and closing the console on Windows) call the
// handler. On Linux it runs as a signal handler, on Windows on a thread of
// the console's: either way it may only touch lock-free atomics and call
// WriteStopText, NotifyStop and std::_Exit.
using TStopHandler = void (*)();
void InstallStopHandler(TStopHandler Handler);

// Runs Start (which starts threads) so that the threads it starts never
// take a stop request themselves.
void StartWithoutStops(const std::function<void()> &Start);

// Standard error, from a stop handler.
void WriteStopText(const char *Text, std::size_t Len);

// Ends a WaitForStop, from a stop handler.
void NotifyStop();
// Waits at most TimeoutMs for NotifyStop; true when it came.
bool WaitForStop(int TimeoutMs);

} // namespace Cli
