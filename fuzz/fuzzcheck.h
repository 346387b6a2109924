#pragma once

#include <cstdlib>

// A fuzz target's invariant: a broken one ends the process, which libFuzzer reports.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}
