#include "protocol/wake_event.h"

#include <windows.h>

// Manual reset: a signal stays until the waiting thread drains it, as the
// eventfd's count does.
TWakeEvent::TWakeEvent()
    : FNative(reinterpret_cast<std::intptr_t>(::CreateEventW(nullptr, TRUE, FALSE, nullptr)))
{
}

TWakeEvent::~TWakeEvent()
{
    if (FNative)
        ::CloseHandle(reinterpret_cast<HANDLE>(FNative));
}

void TWakeEvent::Signal()
{
    ::SetEvent(reinterpret_cast<HANDLE>(FNative));
}

void TWakeEvent::Drain()
{
    ::ResetEvent(reinterpret_cast<HANDLE>(FNative));
}

bool TWakeEvent::Wait(int TimeoutMs)
{
    return ::WaitForSingleObject(reinterpret_cast<HANDLE>(FNative), DWORD(TimeoutMs < 0 ? 0 : TimeoutMs))
           == WAIT_OBJECT_0;
}
