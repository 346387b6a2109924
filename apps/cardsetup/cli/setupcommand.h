#pragma once

#include "commandline.h"

// The checks and repairs of the window from a terminal: starts the library as the window
// does (messages go to standard error), performs one action and returns its exit code
// (SetupExit). Failures also go to the daily log.
int runSetupCommand(const SetupCommandLine &commandLine);
