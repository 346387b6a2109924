// cardsetup: shows, checks and repairs the universal-card parameters of the library database
// and creates its upload-error table.

#include "cli/setupcommand.h"
#include "common/clock.h"
#include "common/errorreport.h"
#include "common/messages.h"
#include "common/startup.h"
#include "common/ui/messageboxpresenter.h"
#include "common/ui/qttranslations.h"
#include "marc/marcdatabase.h"
#include "params/ui/frmmarcdata.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <exception>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Main: the shared start-up, then the window; a failed step ends the process.
int runWindow(int argc, char *argv[], const QString &configFile)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"cardsetup"_s);
    installQtTranslations();
    MessageBoxPresenter presenter;
    Clock clock;
    LibContext lib(presenter, clock);
    lib.configFile = configFile;
    lib.gProgram = LibProgram::CardSetup;
    MarcContext marc;
    std::unique_ptr<cardsetup::frmMarcData> window;
    try {
        if (!LIB_StartUp(lib, [&marc](LibContext &l) { return loadMarcIndexParameters(l, marc); }))
            LIB_ExitSystem(lib);
        window = std::make_unique<cardsetup::frmMarcData>(lib);
        window->show();
    } catch (const std::exception &error) {
        LIB_MsgBox(lib, u"E启动时出错："_s + QString::fromLocal8Bit(error.what()));
        return 1;
    }
    return app.exec();
}

int runTerminal(int argc, char *argv[], const SetupCommandLine &commandLine)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"cardsetup"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return SetupCommand(commandLine).execute(out, err);
}

} // namespace

int main(int argc, char *argv[])
{
    SetupCommandLine commandLine;
    const bool parsed = commandLine.parse(argumentsOf(argc, argv));
    if (parsed && !commandLine.helpRequested() && commandLine.action() == SetupAction::Window)
        return runWindow(argc, argv, commandLine.configFile());
    return runTerminal(argc, argv, commandLine);
}
