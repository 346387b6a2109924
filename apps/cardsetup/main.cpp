// cardsetup: shows, checks and repairs the universal-card parameters of the library database
// and creates its upload-error table.

#include "cli/setupcommand.h"
#include "common/platform/desktopwindow.h"

#ifdef CARDSYS_GUI
#include "windowapp.h"

#include <QApplication>
constexpr bool HasWindow = true;
#else
constexpr bool HasWindow = false;
#endif

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    SetupCommandLine commandLine(HasWindow);
    const bool parsed = commandLine.parse(arguments);
#ifdef CARDSYS_GUI
    if (parsed && !commandLine.helpRequested() && !commandLine.versionRequested() &&
        commandLine.action() == SetupAction::Window) {
        QApplication app(argc, argv);
        QApplication::setApplicationName(u"cardsetup"_s);
        return runWindow(commandLine.configFile());
    }
#else
    // On a desktop that has the window build installed, the window opens as from the menu.
    if (parsed && !commandLine.helpRequested() && !commandLine.versionRequested() &&
        commandLine.action() == SetupAction::Window &&
        displayAvailable(QProcessEnvironment::systemEnvironment()))
        openInstalledWindow(QStringLiteral(CARDSYS_LAUNCHER), u"cardsetup"_s, arguments.mid(1));
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"cardsetup"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return SetupCommand(commandLine).execute(out, err);
}
