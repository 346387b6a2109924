// cardsync: keeps the regional universal-card centre up to date with the library's
// circulation database.

#include "cli/cardsynccommand.h"
#include "common/platform/terminal.h"
#include "sync/savedsettings.h"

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
    CardsyncCommand command(HasWindow);
#ifdef CARDSYS_GUI
    if (command.opensWindow(arguments)) {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(u"cardsync"_s);
        return runWindow(command.configFile());
    }
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"cardsync"_s);
    const platform::Utf8ConsoleOutput utf8Console;
    QTextStream out(stdout);
    QTextStream err(stderr);
    QSettings store = savedSettingsStore();
    return command.execute(arguments, {store, platform::stdoutIsTerminal()}, out, err);
}
