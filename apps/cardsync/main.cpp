// cardsync: keeps the regional universal-card centre up to date with the library's
// circulation database.

#include "cli/cardsynccommand.h"
#include "cli/settingsplace.h"
#include "common/platform/desktopwindow.h"
#include "common/platform/terminal.h"

#ifdef CARDSYS_GUI
#include "windowapp.h"

#include <QApplication>
#endif

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

// Whether this build can open its window here. Without a display the window could only abort:
// the command line then says how to run without one.
static CardsyncCommand::Window windowHere()
{
#ifdef CARDSYS_GUI
    return displayAvailable(QProcessEnvironment::systemEnvironment())
               ? CardsyncCommand::Window::Opens
               : CardsyncCommand::Window::NoDisplay;
#else
    return CardsyncCommand::Window::NotBuilt;
#endif
}

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CardsyncCommand command(windowHere());
    [[maybe_unused]] const bool opensWindow = command.opensWindow(arguments);
#ifdef CARDSYS_GUI
    if (opensWindow) {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(u"cardsync"_s);
        return runWindow(command.configFile());
    }
#else
    // On a desktop that has the window build installed, the window opens as from the menu.
    if (command.asksForWindow(arguments) &&
        displayAvailable(QProcessEnvironment::systemEnvironment()))
        openInstalledWindow(QStringLiteral(CARDSYS_LAUNCHER), u"cardsync"_s, arguments.mid(1));
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"cardsync"_s);
    const platform::Utf8ConsoleOutput utf8Console;
    QTextStream out(stdout);
    QTextStream err(stderr);
    QSettings store =
        runSettingsStore(SettingsPlace::installed(), command.configFile(), command.asksStatus());
    return command.execute(arguments, {store, platform::stdoutIsTerminal()}, out, err);
}
