// cardsync: keeps the regional universal-card centre up to date with the library's
// circulation database.

#include "cli/cardsynccommand.h"
#include "common/platform/terminal.h"
#include "sync/savedsettings.h"
#include "windowapp.h"

#include <QApplication>
#include <QTextStream>

#include <memory>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CardsyncCommand command;
    const bool window = command.opensWindow(arguments);
    const std::unique_ptr<QCoreApplication> app =
        window ? std::make_unique<QApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(u"cardsync"_s);
    if (window)
        return runWindow(command.configFile());

    const platform::Utf8ConsoleOutput utf8Console;
    QTextStream out(stdout);
    QTextStream err(stderr);
    QSettings store = savedSettingsStore();
    return command.execute(arguments, {store, platform::stdoutIsTerminal()}, out, err);
}
