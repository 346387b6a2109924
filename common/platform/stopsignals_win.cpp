#include "stopsignals.h"

#include <windows.h>

namespace {

HANDLE stopRequested = nullptr;

// Runs on a thread of its own and only raises the event. For a closing console the process
// ends when the handler returns, so it waits meanwhile: the main thread stops the server and
// returns from main, which ends the process.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    SetEvent(stopRequested);
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

} // namespace

void blockStopSignals()
{
    stopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void waitForStopSignal()
{
    WaitForSingleObject(stopRequested, INFINITE);
}
