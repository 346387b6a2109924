#include "desktopwindow.h"

bool displayAvailable(const QProcessEnvironment &)
{
    return true;
}

// Windows installations have the window builds themselves; there is no launcher to hand to.
bool openInstalledWindow(const QString &, const QString &, const QStringList &)
{
    return false;
}
