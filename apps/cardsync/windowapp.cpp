/*
 * Starts the windowed program with message-box dialogs and Qt translations, then runs the Qt event
 * loop until the main window unloads. A second start of the same configuration either activates
 * the running copy or gives up with a message. Any exception while building the window, or a null
 * window, is reported and handed to LIB_ExitSystem. Once running, the instance's activation
 * requests show the window through popShow_Click.
 */
#include "windowapp.h"

#include "common/report/config.h"
#include "common/report/errorreport.h"
#include "common/report/messages.h"
#include "common/text/clock.h"
#include "common/ui/messageboxpresenter.h"
#include "common/ui/qttranslations.h"
#include "shell/shellmain.h"
#include "shell/singleinstance.h"

#include <QApplication>

#include <exception>

using namespace Qt::Literals::StringLiterals;

int runWindow(const QString &configFile)
{
    installQtTranslations();
    MessageBoxPresenter presenter;
    Clock clock;
    LibContext lib(presenter, clock);
    lib.configFile = configFile;
    MarcContext marc;
    // One window copy per user and configuration: a second start brings the first forward.
    SingleInstance instance(instanceKey(LIB_ConfigPath(lib)));
    // First carries on. Activated means the running copy was brought forward, so this one ends
    // with 0. NoAnswer means a copy holds the claim but did not respond, so the user is told and
    // this one also ends with 0.
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::Activated:
        return 0;
    case SingleInstance::Claim::NoAnswer:
        LIB_MsgBox(lib, u"I同一配置的 cardsync 已在运行，本次不再启动。"_s);
        return 0;
    }
    // The icon in the notification area keeps the program alive while the window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<cardsync::frmMarcData> window;
    // Catches every exception from building the main window, so none escapes into the event loop's
    // caller.
    try {
        window = cardsync::Main(lib, marc);
    } catch (const std::exception &error) {
        cardsync::reportUnexpectedStartUpError(lib, QString::fromLocal8Bit(error.what()));
        LIB_ExitSystem(lib);
    } catch (...) {
        cardsync::reportUnexpectedStartUpError(lib, u"未知的内部错误"_s);
        LIB_ExitSystem(lib);
    }
    // A construction that returns no window without throwing also ends the program.
    if (!window)
        LIB_ExitSystem(lib);
    // Connected only after the window exists, so a later start's activation request reaches a live
    // window.
    QObject::connect(&instance, &SingleInstance::activationRequested, window.get(),
                     &cardsync::frmMarcData::popShow_Click);
    // Queued, so quit runs from the event loop after the unloaded signal's other handlers have
    // returned.
    QObject::connect(window.get(), &cardsync::frmMarcData::unloaded, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}
