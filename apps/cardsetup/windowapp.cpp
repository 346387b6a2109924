/*
 * Starts cardsetup with its window. It installs translations, builds a message-box presenter and
 * the library context, runs the shared start-up with the MARC index loader, then shows the
 * parameter window and enters the event loop.
 */
#include "windowapp.h"

#include "common/report/errorreport.h"
#include "common/report/messages.h"
#include "common/report/startup.h"
#include "common/text/clock.h"
#include "common/ui/messageboxpresenter.h"
#include "common/ui/qttranslations.h"
#include "marc/marcdatabase.h"
#include "params/ui/frmmarcdata.h"

#include <QApplication>

#include <exception>
#include <memory>

using namespace Qt::Literals::StringLiterals;

int runWindow(const QString &configFile)
{
    installQtTranslations();
    MessageBoxPresenter presenter;
    Clock clock;
    LibContext lib(presenter, clock);
    lib.configFile = configFile;
    lib.gProgram = LibProgram::CardSetup;
    MarcContext marc;
    // Held outside the try block so the window outlives it and stays open while the event loop
    // runs.
    std::unique_ptr<cardsetup::frmMarcData> window;
    try {
        // An exception thrown by start-up or by building the window is shown in a message box and
        // gives exit 1 without entering the event loop.
        if (!LIB_StartUp(lib, [&marc](LibContext &l) { return loadMarcIndexParameters(l, marc); }))
            LIB_ExitSystem(lib);
        window = std::make_unique<cardsetup::frmMarcData>(lib);
        window->show();
    } catch (const std::exception &error) {
        LIB_MsgBox(lib, u"E启动时出错："_s + QString::fromLocal8Bit(error.what()));
        return 1;
    }
    return QApplication::exec();
}
