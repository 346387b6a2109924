#pragma once

// A stop request ends the centre: SIGINT or SIGTERM (POSIX); Ctrl+C, Ctrl+Break or closing the
// console (Windows). From blockStopSignals on, requests are held back (on POSIX in every thread,
// so call it before starting any) until waitForStopSignal takes one, so that no handler runs in
// the middle of serving.
void blockStopSignals();
void waitForStopSignal();
