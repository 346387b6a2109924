/*
 * Decides on POSIX systems whether a window can be shown, and hands this process over to the
 * launcher with execv.
 */
#include "desktopwindow.h"

#include <QFileInfo>

#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

bool displayAvailable(const QProcessEnvironment &environment)
{
#if defined(Q_OS_DARWIN)
    Q_UNUSED(environment);
    return true;
#else
    // Any one of these variables being non-empty is enough.
    for (const QString &name : {u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s}) {
        if (!environment.value(name).isEmpty())
            return true;
    }
    return false;
#endif
}

bool openInstalledWindow(const QString &launcher, const QString &program,
                         const QStringList &arguments)
{
    if (!QFileInfo(launcher).isExecutable())
        return false;
    // argv[0] is the launcher path itself; words owns the bytes that argv points into, so it must
    // outlive the execv call.
    std::vector<QByteArray> words{launcher.toLocal8Bit(), program.toLocal8Bit()};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv.front(), argv.data());
    return false; // execv returns only when it failed
}
