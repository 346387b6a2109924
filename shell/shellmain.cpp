/*
 * Starts the window program: LIB_StartUp runs the common start-up with the MARC index parameters
 * loaded as its extra step, and the main window is built and shown only when that succeeded.
 */
#include "shellmain.h"

#include "common/report/messages.h"
#include "common/report/startup.h"
#include "common/ui/frmwaitmsg.h"
#include "marc/marcdatabase.h"

using namespace Qt::Literals::StringLiterals;

namespace cardsync {

std::unique_ptr<frmMarcData> Main(LibContext &lib, MarcContext &marc,
                                  const frmMarcData::Overrides &overrides)
{
    const bool started =
        LIB_StartUp(lib, [&marc](LibContext &l) { return loadMarcIndexParameters(l, marc); });
    if (!started)
        return nullptr;
    auto window = std::make_unique<frmMarcData>(lib, marc, overrides);
    window->showAtStart();
    return window;
}

void reportUnexpectedStartUpError(LibContext &lib, const QString &what)
{
    // The message is kept in gErr.ErrMsg as well as shown in the box.
    lib.gErr.ErrMsg = u"启动时发生意外错误，程序将退出："_s + what;
    LIB_MsgBox(lib, lib.gErr.ErrMsg);
    LIB_CloseWaitMsg();
}

} // namespace cardsync
