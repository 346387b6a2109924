/*
 * Connects to Oracle through QOCI or QODBC and fits it to the common dialect interface. open
 * rewrites the DSN with ociDatabaseName before the base open runs, and startSession then runs the
 * single ALTER SESSION of oracleSessionSettings on the open connection. Server time comes either
 * from SYS_GetServerDate through an output bind cleaned by outputText, or from SYSDATE.
 * locateTable reads the session's current schema and lets resolveOracleName walk synonyms through
 * dictionaryRows; columnFacts then queries all_tab_columns for the resolved owner and name. Driver
 * errors are turned into Oracle numbers, which also decide whether the session has ended.
 */
#include "dialect_oracle.h"

#include "common/text/sqlhelpers.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

QString ociDatabaseName(const QString &dsn, const QString &server)
{
    // With server "db1" and DSN "ORCL" the name becomes "//db1/ORCL"; an empty server leaves the
    // DSN untouched.
    return server.isEmpty() ? dsn : u"//"_s + server + u'/' + dsn;
}

QString outputText(const QString &bound)
{
    // With no NUL indexOf gives -1 and the whole value is kept; "abc\0def " keeps only "abc".
    const qsizetype nul = bound.indexOf(QChar(0));
    return (nul < 0 ? bound : bound.left(nul)).trimmed();
}

QString OracleDialect::open(QSqlDatabase &db, const QString &dsn, const QString &server,
                            const QString &user, const QString &password,
                            const QString &programDir) const
{
    // The server is already part of the database name, so the base open receives an empty server.
    return Dialect::open(db, ociDatabaseName(dsn, server), QString(), user, password, programDir);
}

QString oracleSessionSettings()
{
    const QString form = u"'YYYY-MM-DD HH24:MI:SS'"_s;
    return u"ALTER SESSION SET NLS_DATE_FORMAT = "_s + form + u" NLS_TIMESTAMP_FORMAT = "_s + form +
           u" NLS_TIMESTAMP_TZ_FORMAT = "_s + form + u" NLS_COMP = BINARY NLS_SORT = BINARY"_s;
}

QString OracleDialect::startSession(QSqlDatabase &db) const
{
    QSqlQuery query(db);
    // The driver's error text on failure, an empty string on success, so callers test for
    // emptiness.
    if (!query.exec(oracleSessionSettings()))
        return query.lastError().text();
    return {};
}

QString OracleDialect::serverDate(QSqlDatabase &db, QString *error) const
{
    QSqlQuery query(db);
    // ODBC drivers take a procedure call in the ODBC escape syntax.
    if (db.driverName() == u"QODBC"_s)
        query.prepare(u"{call SYS_GetServerDate(?)}"_s);
    else
        query.prepare(u"Begin SYS_GetServerDate(:SVRDATE); end;"_s);
    // An output bind needs room for the value it receives.
    query.bindValue(0, QString(32, u' '), QSql::Out);
    if (!query.exec()) {
        *error = query.lastError().text();
        return {};
    }
    return outputText(query.boundValue(0).toString());
}

QString oracleSysdateSelect()
{
    return u"select to_char(sysdate, 'YYYY-MM-DD HH24:MI:SS') from dual"_s;
}

QString OracleDialect::secondServerDate(QSqlDatabase &db, QString *error) const
{
    QSqlQuery query(db);
    // A statement that runs but returns no row also counts as a failure and yields an empty
    // string.
    if (!query.exec(oracleSysdateSelect()) || !query.next()) {
        *error = query.lastError().text();
        return {};
    }
    return query.value(0).toString();
}

namespace {

NameRoute routeOfKind(const QString &kind)
{
    if (kind == u"S"_s)
        return NameRoute::PrivateSynonym;
    if (kind == u"P"_s)
        return NameRoute::PublicSynonym;
    return NameRoute::Own;
}

QList<DictionaryRow> dictionaryRows(QSqlDatabase &db, const QString &schema, const QString &name,
                                    bool publicToo)
{
    QList<DictionaryRow> rows;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A failed dictionary query yields no rows, which resolveOracleName treats as nothing visible
    // under that name.
    if (!query.exec(oracleDictionarySelect(schema, name, publicToo)))
        return rows;
    while (query.next())
        rows.append({routeOfKind(query.value(0).toString()), query.value(1).toString(),
                     query.value(2).toString()});
    return rows;
}

} // namespace

std::optional<TableLocation> OracleDialect::locateTable(QSqlDatabase &db,
                                                        const QString &table) const
{
    QSqlQuery query(db);
    if (!query.exec(u"select sys_context('USERENV', 'CURRENT_SCHEMA') from dual"_s) ||
        !query.next())
        return std::nullopt;
    // The name is upper-cased to match the dictionary's spelling of unquoted names.
    return resolveOracleName(query.value(0).toString(), table.toUpper(),
                             [&db](const QString &schema, const QString &name, bool publicToo) {
                                 return dictionaryRows(db, schema, name, publicToo);
                             });
}

std::optional<ColumnFacts> OracleDialect::columnFacts(QSqlDatabase &db, const QString &table,
                                                      const QString &column) const
{
    const std::optional<TableLocation> location = locateTable(db, table);
    if (!location)
        return std::nullopt;
    // DATA_LENGTH is in bytes whatever the column's length semantics.
    QSqlQuery query(db);
    // Owner and name come from the resolved location, so a synonym's target table is the one
    // queried; the column name is upper-cased too.
    if (!query.exec(u"select data_type, data_length from all_tab_columns where owner = "_s +
                    LIB_SQLQuote(location->owner) + u" and table_name = "_s +
                    LIB_SQLQuote(location->name) + u" and column_name = "_s +
                    LIB_SQLQuote(column.toUpper())) ||
        !query.next())
        return std::nullopt;
    return ColumnFacts{*location, query.value(0).toString(), query.value(1).toInt(), true};
}

namespace {

// SQLSTATE class 08 (connection exception), as an ODBC failure carries it in its native code.
bool connectionException(const QSqlError &error)
{
    const QString native = error.nativeErrorCode();
    // "08S01" matches, while a bare OCI number such as "3113" has the wrong length.
    return native.size() == 5 && native.startsWith(u"08"_s);
}

} // namespace

bool OracleDialect::endsSession(const QSqlError &error) const
{
    return connectionException(error) || sessionLost(oracleErrorNumber(error));
}

int OracleDialect::oracleErrorNumber(const QSqlError &error) const
{
    // Oracle's own texts carry the number ("ORA-03113: end-of-file on communication channel"),
    // through OCI and through Oracle's ODBC driver alike.
    const QString text = error.databaseText();
    if (text.contains(u"ORA-"_s))
        return oracleNumberIn(text);
    // Through ODBC the native code is the SQLSTATE: class 08 is a connection that is gone
    // (08S01 communication link failure), whatever the text says.
    if (connectionException(error))
        return 3113;
    const QString native = error.nativeErrorCode();
    // OCI also gives the number alone as the native code.
    bool ok = false;
    const int number = native.toInt(&ok);
    // A native code that is not a positive integer, such as a SQLSTATE outside class 08, gives -1.
    return ok && number > 0 ? number : -1;
}
