/*
 * isatty answers for standard output; the UTF-8 guard has nothing to do here.
 */
#include "terminal.h"

#include <unistd.h>

bool platform::stdoutIsTerminal()
{
    return isatty(STDOUT_FILENO) != 0;
}

platform::Utf8ConsoleOutput::Utf8ConsoleOutput() = default;
platform::Utf8ConsoleOutput::~Utf8ConsoleOutput() = default;
