#pragma once

namespace platform {

// Whether standard output is a terminal (a console window), not a file, a pipe or a device.
bool stdoutIsTerminal();

// While it lives, a console shows the programs' UTF-8 output as such: a Windows console
// otherwise reads it in the system's code page (936 on a Chinese system) and is put back to
// that afterwards. Terminals elsewhere take UTF-8 as it is.
class Utf8ConsoleOutput
{
public:
    Utf8ConsoleOutput();
    ~Utf8ConsoleOutput();
    Utf8ConsoleOutput(const Utf8ConsoleOutput &) = delete;
    Utf8ConsoleOutput &operator=(const Utf8ConsoleOutput &) = delete;

private:
    [[maybe_unused]] unsigned m_previousCodePage = 0;
};

} // namespace platform
