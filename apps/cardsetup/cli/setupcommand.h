#pragma once

#include "commandline.h"

#include <QTextStream>

// The checks and repairs of the window from a terminal: refuses a bad command line, prints the
// help text, or starts the library as the window does (its messages go to err), performs one
// action and returns its exit code (SetupExit). Failures also go to the daily log.
class SetupCommand
{
public:
    explicit SetupCommand(const SetupCommandLine &commandLine) : m_commandLine(commandLine) {}
    int execute(QTextStream &out, QTextStream &err);

private:
    const SetupCommandLine &m_commandLine;
};
