/*
 * Reads the SQLSTATE of a failed ODBC query straight from the ODBC diagnostic records, statement
 * handle first and connection handle second. Both handles come from Qt's result and driver as
 * QVariants wrapping the native handle.
 */
#include "odbcdiagnostics.h"

#include <QSqlDriver>
#include <QSqlResult>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace {

QString firstState(SQLSMALLINT handleType, const QVariant &handle)
{
    // A variant of any other size cannot hold an SQLHANDLE, so it is not read.
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(SQLHANDLE))
        return {};
    const SQLHANDLE h = *static_cast<const SQLHANDLE *>(handle.constData());
    if (!h)
        return {};
    SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(handleType, h, 1, state, &native, nullptr, 0, &length)))
        return {};
    QString text;
    for (int i = 0; i < SQL_SQLSTATE_SIZE && state[i]; ++i)
        text.append(QChar(char16_t(state[i])));
    return text;
}

} // namespace

QString odbcSqlState(const QSqlQuery &query)
{
    const QSqlDriver *driver = query.driver();
    if (!driver || !query.result() || !driver->inherits("QODBCDriver"))
        return {};
    const QString state = firstState(SQL_HANDLE_STMT, query.result()->handle());
    return state.isEmpty() ? firstState(SQL_HANDLE_DBC, driver->handle()) : state;
}
