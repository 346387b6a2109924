#include "windowapp.h"

#include "common/clock.h"
#include "common/errorreport.h"
#include "common/ui/messageboxpresenter.h"
#include "common/ui/qttranslations.h"
#include "shell/shellmain.h"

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
    // The icon in the notification area keeps the program alive while the window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<cardsync::frmMarcData> window;
    try {
        window = cardsync::Main(lib, marc);
    } catch (const std::exception &error) {
        cardsync::reportUnexpectedStartUpError(lib, QString::fromLocal8Bit(error.what()));
        LIB_ExitSystem(lib);
    } catch (...) {
        cardsync::reportUnexpectedStartUpError(lib, u"未知的内部错误"_s);
        LIB_ExitSystem(lib);
    }
    if (!window)
        LIB_ExitSystem(lib);
    QObject::connect(window.get(), &cardsync::frmMarcData::unloaded, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}
