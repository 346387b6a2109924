/*
 * Turns the recorded failure into message boxes and log lines. LIB_DB_ShowError dispatches on
 * gErr.ErrCode: 0 reports the pending run-time error, and 1003 and 1005 go to statement handling,
 * where a session-ending failure offers a reconnect. Other codes show a fixed message and log
 * gErr. Both records are cleared at the end, so a second call does not report the same failure
 * again.
 */
#include "errorreport.h"

#include "database.h"
#include "logfile.h"
#include "messages.h"

#include <QCoreApplication>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

// An unattended process gives up reconnecting after this many refused attempts.
constexpr int UnattendedReconnectAttempts = 3;

void logError(LibContext &lib, const QString &title, const QString &text)
{
    LIB_WriteLogFile(lib, title, text, 0);
}

qint16 reportRuntimeError(LibContext &lib, const ErrRecord &err)
{
    // For numbers 5 and 6 the log takes gErr's procedure and description; otherwise it takes the
    // pending error's own source and description. Number 364 shows and logs nothing, and makes
    // LIB_DB_ShowError return -1.
    const RuntimeError pending = lib.gPendingError;
    switch (pending.number) {
    case 5:
        LIB_MsgBox(lib, u"ECM204"_s);
        logError(lib, err.ErrProc, err.ErrDesc);
        return 0;
    case 6:
        LIB_MsgBox(lib, u"ECM205"_s);
        logError(lib, err.ErrProc, err.ErrDesc);
        return 0;
    case 364:
        return -1;
    default:
        LIB_MsgBox(lib, u"ECM206"_s);
        logError(lib, pending.source, pending.description);
        return 0;
    }
}

// Asks to reconnect after a lost connection and keeps asking while reconnecting fails.
void offerReconnect(LibContext &lib)
{
    // Only an answer of 1 continues; any other answer leaves the session closed.
    if (LIB_MsgBox(lib, u"S网络非正常中断，重新连接数据库？"_s) != 1)
        return;
    int attempts = 1;
    lib.gRet = LIB_DB_Connect(lib);
    while (lib.gRet < 0) {
        // An interactive presenter may keep asking without limit. Unattended, the loop stops after
        // the third failed connect: attempts reaches 3 after the third connect, and the check then
        // returns.
        if (!lib.presenter.isInteractive() && attempts >= UnattendedReconnectAttempts)
            return;
        if (LIB_MsgBox(lib, u"S数据库连接失败，重新连接数据库？"_s) != 1)
            return;
        ++attempts;
        lib.gRet = LIB_DB_Connect(lib);
    }
    LIB_MsgBox(lib, u"I数据库连接成功！"_s);
}

void reportStatementError(LibContext &lib, const ErrRecord &err)
{
    // A reconnect runs the probes, which replace gSQL; the log shows the failed statement.
    const QString failedSql = lib.gSQL;
    switch (err.ErrNo) {
    case 1:
        LIB_MsgBox(lib, u"ECM010"_s);
        break;
    case 2292:
        LIB_MsgBox(lib, u"ECM011"_s);
        break;
    default:
        // Numbers 1 and 2292 get their own messages even if the session ended. Only other numbers
        // reach the session-ended test.
        if (err.endedSession())
            offerReconnect(lib);
        else
            LIB_MsgBox(lib, u"ECM012"_s);
        break;
    }
    // The statement's own failure, not a failed reconnect that replaced it in gErr.
    logError(lib, err.ErrProc, err.ErrDesc);
    logError(lib, u"SQL语法:"_s, failedSql);
}

} // namespace

qint16 LIB_DB_ShowError(LibContext &lib)
{
    lib.presenter.setBusy(false);
    // A copy, because a reconnect inside reportStatementError overwrites lib.gErr.
    const ErrRecord err = lib.gErr;
    qint16 result = 0;
    switch (err.ErrCode) {
    case 0:
        result = reportRuntimeError(lib, err);
        break;
    case 1001:
        LIB_MsgBox(lib, u"与数据库连接失败，启动失败！"_s);
        logError(lib, err.ErrProc, err.ErrDesc);
        break;
    case 1002:
        LIB_MsgBox(lib, u"关闭数据库出错！系统非正常退出！"_s);
        logError(lib, err.ErrProc, err.ErrDesc);
        break;
    case 1003:
    case 1005:
        reportStatementError(lib, err);
        break;
    default:
        LIB_MsgBox(lib, u"ECM002"_s);
        logError(lib, err.ErrProc, err.ErrDesc);
        break;
    }
    // Both records are reset even when a reconnect filled gErr anew.
    lib.gPendingError = RuntimeError();
    lib.gErr.clear();
    return result;
}

void LIB_ExitSystem(LibContext &lib, int exitCode)
{
    if (LIB_DB_Close(lib) < 0)
        LIB_DB_ShowError(lib);
    // std::exit does not destroy local objects, so the connection is released explicitly here
    // first.
    LIB_DB_Release(lib);
    std::exit(exitCode);
}
