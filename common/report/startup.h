#pragma once

#include "libcontext.h"

#include <functional>

// The start-up both programs share: configuration file, database session, catalogue and
// system parameters, code tables, then the MARC index parameters (passed in, as they belong
// to the MARC module). A failing step shows its message; the caller then ends the process
// with LIB_ExitSystem. Returns whether every step succeeded.
bool LIB_StartUp(LibContext &lib, const std::function<qint16(LibContext &)> &loadIndexParameters);
