#pragma once

#include "common/db/selectresult.h"
#include "common/db/statement.h"
#include "libcontext.h"

#include <QString>

// The database session of the process and its statements. Every routine returns 0 on success
// and -1 on failure with gErr filled (1001 connect, 1002 close, 1003 select, 1005 execute);
// none shows anything itself: the caller reports through LIB_DB_ShowError.

// Opens a new session with the configured driver, database and account (replacing the
// previous one) and runs the schema probes; sets gUnicodeMarc from the size of marc03.
qint16 LIB_DB_Connect(LibContext &lib);
// Keeps the session open (it lives until the process ends); 0.
qint16 LIB_DB_Close(LibContext &lib);

// Runs a select into r: counts, names, type codes and the rows stored by type.
qint16 LIB_DB_Select(LibContext &lib, const QString &sql, SelectResult &r);
// The same with text values exactly as stored (no blanks removed), for record pieces that
// must be joined unchanged.
qint16 LIB_DB_SelectExact(LibContext &lib, const QString &sql, SelectResult &r);
// The same as LIB_DB_Select, decoding the dump(x, 16) values of wide MARC columns into text.
qint16 LIB_DB_SelectMarc(LibContext &lib, const QString &sql, SelectResult &r);

// The same three with the values bound: the statement is prepared once per session and kept
// for the next call with other values (on Oracle, whose CHAR columns compare otherwise with
// bound values, the values are written in). The caller shows statement.text() in gSQL.
qint16 LIB_DB_Select(LibContext &lib, const Statement &statement, SelectResult &r);
qint16 LIB_DB_SelectExact(LibContext &lib, const Statement &statement, SelectResult &r);
qint16 LIB_DB_SelectMarc(LibContext &lib, const Statement &statement, SelectResult &r);

// Runs a statement without rows; mode 1 stores every empty literal '' as one blank ' '.
qint16 LIB_DB_Execute(LibContext &lib, const QString &sql, qint16 mode);

// Transactions on the session; any error is ignored and the result is 0.
qint16 LIB_DB_BeginTrans(LibContext &lib);
qint16 LIB_DB_CommitTrans(LibContext &lib);
qint16 LIB_DB_Rollback(LibContext &lib);

// Takes the database-wide lock of one synchronisation at a time on this session, held until the
// session ends: *taken tells whether it was free. A backend without such a lock counts as
// taken. 0, or -1 with gErr filled.
qint16 LIB_DB_SessionLock(LibContext &lib, bool *taken);
// The same lock where the backend has none of its own: the run's row of the upload-error
// table, held until LIB_DB_Rollback or the end of the session. 0, or -1 with gErr filled.
qint16 LIB_DB_LockRow(LibContext &lib, bool *taken);

// Whether the statement runs on the session (a probe): nothing is recorded, neither gSQL nor an
// error, and nothing is shown.
bool LIB_DB_Runs(const LibContext &lib, const QString &sql);

// The file of a database held in one file (SQLite), "" for a server database. Where the
// backend has no session lock, a lock on a file beside it does that job.
QString LIB_DB_File(const LibContext &lib);

// The server's date and time ("yyyy-mm-dd hh:mm:ss"); on failure reported and "".
QString LIB_GetServerDate(LibContext &lib);

// The Oracle number in the last server error text ("ORA-" and five digits), or -1.
qint32 LIB_DB_OraErrNo(const LibContext &lib);

// Whether the session is open; false before the first connect and once the database client
// has noticed that the server ended it.
bool LIB_DB_IsOpen(const LibContext &lib);

// Closes the Qt SQL connection of the session, if any (the context's end).
void LIB_DB_Release(LibContext &lib);
