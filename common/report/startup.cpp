#include "startup.h"

#include "config.h"
#include "database.h"
#include "errorreport.h"
#include "logfile.h"
#include "messages.h"
#include "referencedata.h"

using namespace Qt::Literals::StringLiterals;

bool LIB_StartUp(LibContext &lib, const std::function<qint16(LibContext &)> &loadIndexParameters)
{
    if (LIB_InitIniFile(lib) < 0) {
        LIB_MsgBox(lib, u"系统环境出错，启动失败！"_s);
        return false;
    }
    // Without a database named there is nothing to connect to: reported as the failed
    // connection it is, with the file and what it lacks as the reason on a line of its own.
    if (const QString problem = LIB_ConfigProblem(lib); !problem.isEmpty()) {
        const QString failed = u"与数据库连接失败，启动失败！"_s;
        LIB_MsgBox(lib, failed + u"\r\n"_s + problem);
        LIB_WriteLogFile(lib, u"LIB_DB_Connect"_s, failed, 0);
        LIB_WriteLogFile(lib, u"LIB_DB_Connect"_s, problem, 0);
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
