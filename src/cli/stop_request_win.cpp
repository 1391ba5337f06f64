#include "cli/stop_request.h"

#include <atomic>

#include <io.h>
#include <windows.h>

namespace Cli {

namespace {

std::atomic<TStopHandler> GHandler {nullptr};
// Set by NotifyStop; manual reset, so a stop stays seen.
HANDLE GStopEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD Type)
{
    switch (Type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        if (const TStopHandler handler = GHandler.load())
            handler();
        // Closing the console ends the process once this returns: give the
        // held writes the time Windows allows.
        if (Type == CTRL_CLOSE_EVENT || Type == CTRL_LOGOFF_EVENT || Type == CTRL_SHUTDOWN_EVENT)
            ::Sleep(4000);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void InstallStopHandler(TStopHandler Handler)
{
    if (!GStopEvent)
        GStopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    GHandler.store(Handler);
    static bool installed = false;
    if (!installed)
        installed = ::SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
}

// Console control events come on a thread of their own; no other thread
// ever sees them.
void StartWithoutStops(const std::function<void()> &Start)
{
    Start();
}

void WriteStopText(const char *Text, std::size_t Len)
{
    [[maybe_unused]] const int n = ::_write(2, Text, unsigned(Len));
}

void NotifyStop()
{
    if (GStopEvent)
        ::SetEvent(GStopEvent);
}

bool WaitForStop(int TimeoutMs)
{
    if (!GStopEvent) {
        ::Sleep(DWORD(TimeoutMs));
        return false;
    }
    return ::WaitForSingleObject(GStopEvent, DWORD(TimeoutMs)) == WAIT_OBJECT_0;
}

} // namespace Cli
