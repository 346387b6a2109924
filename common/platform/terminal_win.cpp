#include "terminal.h"

#include <windows.h>

// Only a console answers GetConsoleMode; _isatty() would also take the NUL device for one.
bool platform::stdoutIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// Without a console GetConsoleOutputCP() gives 0, and nothing is changed.
platform::Utf8ConsoleOutput::Utf8ConsoleOutput() : m_previousCodePage(GetConsoleOutputCP())
{
    if (m_previousCodePage != 0)
        SetConsoleOutputCP(CP_UTF8);
}

platform::Utf8ConsoleOutput::~Utf8ConsoleOutput()
{
    if (m_previousCodePage != 0)
        SetConsoleOutputCP(m_previousCodePage);
}
