#pragma once

#include "indexparameters.h"

// The process-wide state of MARC record access, one object per process next to the
// LibContext (tests build their own).
struct MarcContext
{
    // Loaded at start-up.
    IndexParameters gIndexParameters;
};
