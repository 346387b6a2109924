#include "startup.h"

#include "common/db/dialect.h"
#include "config.h"
#include "database.h"
#include "errorreport.h"
#include "logfile.h"
#include "messages.h"
#include "referencedata.h"

#include <QSqlDatabase>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// A connection that cannot even begin: shown and logged as the failed connection it is, with
// the reason on a line of its own.
bool connectionImpossible(LibContext &lib, const QString &reason)
{
    const QString failed = u"与数据库连接失败，启动失败！"_s;
    LIB_MsgBox(lib, failed + u"\r\n"_s + reason);
    LIB_WriteLogFile(lib, u"LIB_DB_Connect"_s, failed, 0);
    LIB_WriteLogFile(lib, u"LIB_DB_Connect"_s, reason, 0);
    return false;
}

// Why the configured driver cannot be used, naming the drivers this installation has; "" when
// it can.
QString missingDriver(const LibContext &lib)
{
    const QString driver = driverOrDefault(lib.config->gDBDriver);
    if (QSqlDatabase::isDriverAvailable(driver))
        return {};
    const QStringList installed = QSqlDatabase::drivers();
    return u"数据库驱动 "_s + driver + u" 未安装（已安装："_s +
           (installed.isEmpty() ? u"无"_s : installed.join(u"、"_s)) + u"）"_s;
}

} // namespace

bool LIB_StartUp(LibContext &lib, const std::function<qint16(LibContext &)> &loadIndexParameters)
{
    if (LIB_InitIniFile(lib) < 0) {
        LIB_MsgBox(lib, u"系统环境出错，启动失败！"_s);
        return false;
    }
    // Without a database named, or without the driver to reach it, there is nothing to
    // connect to: the file and what it lacks, or the driver and those installed, say why.
    if (const QString problem = LIB_ConfigProblem(lib); !problem.isEmpty())
        return connectionImpossible(lib, problem);
    if (const QString problem = missingDriver(lib); !problem.isEmpty())
        return connectionImpossible(lib, problem);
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
