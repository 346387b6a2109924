/*
 * Runs the start-up steps in a fixed order: configuration file, configuration check, connection,
 * then catalogue, code tables and index parameters. It stops at the first step that fails, after
 * showing that step's message.
 */
#include "startup.h"

#include "config.h"
#include "database.h"
#include "errorreport.h"
#include "messages.h"
#include "referencedata.h"

using namespace Qt::Literals::StringLiterals;

bool LIB_StartUp(LibContext &lib, const std::function<qint16(LibContext &)> &loadIndexParameters)
{
    if (LIB_InitIniFile(lib) < 0) {
        LIB_MsgBox(lib, u"系统环境出错，启动失败！"_s);
        return false;
    }
    // Without a database named there is nothing to connect to: say which file and why.
    if (const QString problem = LIB_ConfigProblem(lib); !problem.isEmpty()) {
        // The leading "E" selects the error box; the letter itself is dropped when the text
        // matches no catalogue code.
        LIB_MsgBox(lib, u"E"_s + problem + u"，启动失败！"_s);
        return false;
    }
    if (LIB_DB_Connect(lib) < 0) {
        LIB_DB_ShowError(lib);
        return false;
    }
    const bool loaded =
        LIB_LoadBaseData(lib) >= 0 && LIB_LoadCodeTables(lib) >= 0 && loadIndexParameters(lib) >= 0;
    if (!loaded) {
        LIB_MsgBox(lib, u"系统初始化出错，启动失败！"_s);
        return false;
    }
    return true;
}
