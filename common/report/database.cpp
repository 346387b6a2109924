/*
 * Wraps the context's DbSession in the library's 0/-1 routines. Each routine forwards to the
 * session, and on failure recordFailure copies the session's last failure into gErr with a beep,
 * leaving the report to LIB_DB_ShowError. The select variants differ only in how text values come
 * back: trimmed, exact, or with MARC dumps decoded. The transaction and close routines ignore any
 * outcome and return 0. The lock routines set gSQL to the lock statement before trying, so a
 * failure report shows that statement.
 */
#include "database.h"

#include "common/db/dialect.h"
#include "config.h"
#include "errorreport.h"
#include "logfile.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The session's failure as the library's error record: a beep, gErr filled.
qint16 recordFailure(LibContext &lib)
{
    // The session keeps its failure record; each field is copied into gErr, so later session calls
    // do not change what will be reported.
    const DbFailure &failure = lib.session.lastFailure();
    lib.presenter.beep();
    lib.gErr.ErrCode = failure.code;
    lib.gErr.ErrNo = failure.number;
    lib.gErr.ErrDesc = failure.text;
    lib.gErr.ErrProc = failure.proc;
    lib.gErr.SessionLost = failure.sessionLost;
    return -1;
}

qint16 selected(LibContext &lib, const Statement &statement, SelectResult &r, TextValues texts)
{
    return lib.session.select(statement, r, texts) ? 0 : recordFailure(lib);
}

// A lock's answer as the library gives it: *taken, or the failure recorded.
qint16 lockAnswer(LibContext &lib, const std::optional<bool> &free, bool *taken)
{
    // An empty optional means the backend call itself failed. Otherwise *taken receives whether
    // the lock was free, so taken must not be null.
    if (!free)
        return recordFailure(lib);
    *taken = *free;
    return 0;
}

DbSettings settingsOf(const LibContext &lib)
{
    // Reads the shared configuration, which stays empty until LIB_InitIniFile has run.
    return {lib.config->gDBDriver, lib.config->gDBName,     lib.config->gDBServer,
            lib.config->gDBUser,   lib.config->gDBPassword, LIB_ProgramDir(lib)};
}

} // namespace

qint16 LIB_DB_Connect(LibContext &lib)
{
    lib.presenter.setBusy(true);
    const bool opened = lib.session.open(settingsOf(lib));
    // The busy pointer is switched off whether or not open succeeded, before any failure is
    // recorded.
    lib.presenter.setBusy(false);
    // gSQL is replaced only when the session recorded a statement; otherwise the caller's last
    // statement stays for the report.
    if (!lib.session.lastStatement().isEmpty())
        lib.gSQL = lib.session.lastStatement(); // the probe that failed, for the report
    return opened ? 0 : recordFailure(lib);
}

qint16 LIB_DB_Close(LibContext &)
{
    return 0;
}

bool LIB_DB_IsOpen(const LibContext &lib)
{
    return lib.session.isOpen();
}

void LIB_DB_Release(LibContext &lib)
{
    lib.session.release();
}

qint16 LIB_DB_Select(LibContext &lib, const QString &sql, SelectResult &r)
{
    return selected(lib, Statement{sql, {}}, r, TextValues::Trimmed);
}

qint16 LIB_DB_SelectExact(LibContext &lib, const QString &sql, SelectResult &r)
{
    return selected(lib, Statement{sql, {}}, r, TextValues::Exact);
}

qint16 LIB_DB_SelectMarc(LibContext &lib, const QString &sql, SelectResult &r)
{
    return LIB_DB_SelectMarc(lib, Statement{sql, {}}, r);
}

qint16 LIB_DB_Select(LibContext &lib, const Statement &statement, SelectResult &r)
{
    return selected(lib, statement, r, TextValues::Trimmed);
}

qint16 LIB_DB_SelectExact(LibContext &lib, const Statement &statement, SelectResult &r)
{
    return selected(lib, statement, r, TextValues::Exact);
}

qint16 LIB_DB_SelectMarc(LibContext &lib, const Statement &statement, SelectResult &r)
{
    // Dumps are decoded only when the session reports Unicode MARC columns; otherwise this is the
    // same as LIB_DB_Select.
    return selected(lib, statement, r,
                    lib.session.unicodeMarc() ? TextValues::DecodedDumps : TextValues::Trimmed);
}

qint16 LIB_DB_Execute(LibContext &lib, const QString &sql, qint16 mode)
{
    return lib.session.execute(sql, mode) ? 0 : recordFailure(lib);
}

qint16 LIB_DB_BeginTrans(LibContext &lib)
{
    // Whatever begin reports is not examined, so callers always see 0.
    lib.session.begin();
    return 0;
}

qint16 LIB_DB_CommitTrans(LibContext &lib)
{
    lib.session.commit();
    return 0;
}

qint16 LIB_DB_Rollback(LibContext &lib)
{
    lib.session.rollback();
    return 0;
}

QString LIB_GetServerDate(LibContext &lib)
{
    QString error;
    QString switchNote;
    const QString date = lib.session.serverDate(&error, &switchNote);
    // A switch in how the server date is read is logged, naming the new way.
    if (!switchNote.isEmpty())
        LIB_WriteLogFile(lib, u"LIB_GetServerDate"_s,
                         u"服务器时间改读 "_s + lib.session.serverDateWay(), 0);
    if (!date.isEmpty())
        return date;
    // The report is about the clock, not about an older failure still on record.
    lib.gErr.clear();
    // With gErr cleared, LIB_DB_ShowError takes its ErrCode 0 branch and reports this pending
    // error instead.
    lib.gPendingError = {DbFailure::ClientCallFailed, u"LIB_GetServerDate"_s, error};
    LIB_DB_ShowError(lib);
    return {};
}

qint32 LIB_DB_OraErrNo(const LibContext &lib)
{
    return oracleNumberIn(lib.gErr.ErrDesc);
}

bool LIB_DB_Runs(const LibContext &lib, const QString &sql)
{
    return lib.session.runs(sql);
}

QString LIB_DB_File(const LibContext &lib)
{
    return lib.session.databaseFile();
}

qint16 LIB_DB_SessionLock(LibContext &lib, bool *taken)
{
    if (const QString sql = lib.session.sessionLockStatement(); !sql.isEmpty())
        lib.gSQL = sql;
    return lockAnswer(lib, lib.session.takeSessionLock(), taken);
}

qint16 LIB_DB_LockRow(LibContext &lib, bool *taken)
{
    // gSQL is set before the attempt, so a failure report names the lock statement.
    lib.gSQL = DbSession::LockRowSelect;
    return lockAnswer(lib, lib.session.takeLockRow(), taken);
}
