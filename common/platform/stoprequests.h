#pragma once

namespace platform {

// From this call on, the ways an operator stops a console program ask it to stop instead of
// ending it at once: Ctrl+C, and SIGTERM (POSIX) or Ctrl+Break and closing the console window
// (Windows). The program looks at stopRequested() and ends in its own time; when the console
// closes, Windows gives it a few seconds for that.
void catchStopRequests();

// Whether a stop was asked for since catchStopRequests().
bool stopRequested();

} // namespace platform
