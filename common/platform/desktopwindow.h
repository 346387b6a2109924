#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A window on the desktop, as the programs without windows of their own see it.

// Whether a window could be shown: a display to connect to (X11 or Wayland) or a Qt platform
// chosen on purpose (QT_QPA_PLATFORM); on other systems there is always a desktop.
bool displayAvailable(const QProcessEnvironment &environment);

// Replaces this process with the window build of program through the launcher that the desktop
// entries use (launcher program argument...), so that a program without windows opened from a
// terminal on a desktop that has the window builds opens its window, as its menu entry does.
// Returns (false) only when it cannot: no launcher at that path, or it would not start.
bool openInstalledWindow(const QString &launcher, const QString &program,
                         const QStringList &arguments);
