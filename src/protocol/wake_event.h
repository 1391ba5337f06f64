#pragma once

#include <cstdint>

// Lets other threads cut short the communication thread's waits: an eventfd
// on Linux, an event object on Windows, which the port's wait watches
// together with the line. Signals do not add up: any number of them before
// a wait end that wait once, and Drain() makes it quiet again.
class TWakeEvent {
public:
    TWakeEvent();
    ~TWakeEvent();
    TWakeEvent(const TWakeEvent &) = delete;
    TWakeEvent &operator=(const TWakeEvent &) = delete;

    // From any thread.
    void Signal();
    void Drain();
    // Waits at most TimeoutMs for a signal; true when one came (it stays
    // set until Drain()).
    bool Wait(int TimeoutMs);

    // What a port waits on beside the line: the descriptor on Linux, the
    // event's HANDLE on Windows.
    std::intptr_t Native() const { return FNative; }

private:
    std::intptr_t FNative;
};
