#pragma once

#include <QString>

// cardsetup with its window: the shared start-up, the window, and the event loop until it
// closes. A failed start-up shows its message and ends the process. Needs a QApplication.
int runWindow(const QString &configFile);
