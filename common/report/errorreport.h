#pragma once

#include "libcontext.h"

// Reports the last library error (gErr) or, when none is recorded, the pending run-time error
// (gPendingError): a message, log lines and, for a lost connection, the offer to reconnect.
// Clears both afterwards. Returns 0, or -1 for the silent run-time error 364.
qint16 LIB_DB_ShowError(LibContext &lib);

// Closes the session (reporting a failure) and ends the process at once with the exit code.
[[noreturn]] void LIB_ExitSystem(LibContext &lib, int exitCode = 1);
