#pragma once

#include <QString>

// cardsync with its window (no --run): start-up, the main window, and the event loop until
// the window closes. A failed start-up shows its message and ends the process with exit code
// 1. Needs a QApplication.
int runWindow(const QString &configFile);
