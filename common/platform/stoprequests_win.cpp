#include "stoprequests.h"

#include <atomic>
#include <windows.h>

namespace {

std::atomic<bool> stopAsked{false};

// Runs on a thread of its own. Ctrl+C and Ctrl+Break only ask. Closing the console, logging
// off or shutting down end the process as soon as the handler returns, so it does not: the
// program stops and returns from main meanwhile, which ends the process and this thread; the
// system ends both after its grace period at the latest.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    stopAsked = true;
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

} // namespace

void platform::catchStopRequests()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool platform::stopRequested()
{
    return stopAsked;
}
