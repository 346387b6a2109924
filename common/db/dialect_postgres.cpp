#include "dialect_postgres.h"

#include "common/text/sqlhelpers.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

QString PostgresDialect::open(QSqlDatabase &db, const QString &dsn, const QString &server,
                              const QString &user, const QString &password,
                              const QString &programDir) const
{
    // The session reads backslashes as ordinary characters from its first statement on: the
    // driver looks once, when it connects, at how to write the values it binds, and a
    // database whose default says otherwise would have them written for the wrong reading.
    db.setConnectOptions(u"options='-c standard_conforming_strings=on'"_s);
    return Dialect::open(db, dsn, server, user, password, programDir);
}

QString PostgresDialect::startSession(QSqlDatabase &db) const
{
    // Quoting doubles apostrophes and leaves backslashes alone: that is safe only while the
    // server reads a backslash as an ordinary character, whatever the database's default.
    // Date and time values read as text keep the programs' "yyyy-mm-dd hh:mm:ss" form.
    QSqlQuery query(db);
    for (const QString &setting :
         {u"SET standard_conforming_strings = on"_s, u"SET DateStyle = ISO, YMD"_s}) {
        if (!query.exec(setting))
            return query.lastError().text();
    }
    return {};
}

QString PostgresDialect::adapt(const QString &oracleSql) const
{
    // A library may keep its dates in date or timestamp columns, where Oracle's substr of a
    // date reads its text; PostgreSQL needs the text asked for.
    static const QRegularExpression substrOfColumn(u"\\bsubstr\\(\\s*([A-Za-z_][\\w.]*)\\s*,"_s,
                                                   QRegularExpression::CaseInsensitiveOption);
    return Dialect::adapt(oracleSql).replace(substrOfColumn, u"substr(CAST(\\1 AS text),"_s);
}

QString PostgresDialect::serverDate(QSqlDatabase &db, QString *error) const
{
    // clock_timestamp(), not now(): inside a transaction now() stays at its start.
    QSqlQuery query(db);
    if (!query.exec(u"SELECT to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS')"_s) ||
        !query.next()) {
        *error = query.lastError().text();
        return {};
    }
    return query.value(0).toString();
}

int PostgresDialect::oracleErrorNumber(const QSqlError &error) const
{
    const QString state = error.nativeErrorCode();
    const QString text = error.databaseText() + u' ' + error.driverText();
    // libpq reports a session that the server ended, or a dead socket, in several words.
    static const QString lost[] = {
        u"server closed the connection"_s, u"terminating connection"_s,
        u"no connection to the server"_s,  u"connection to server was lost"_s,
        u"could not send data"_s,          u"could not receive data"_s};
    if (state.startsWith(u"08"_s) || state.startsWith(u"57P"_s) ||
        std::any_of(std::begin(lost), std::end(lost),
                    [&text](const QString &words) { return text.contains(words); }))
        return 3113;
    if (state == u"23505"_s)
        return 1;
    if (state == u"55P03"_s) // lock_not_available: a row locked with NOWAIT
        return 54;
    if (state == u"23503"_s)
        return text.contains(u"still referenced"_s) ? 2292 : 2291;
    if (state == u"23502"_s)
        return 1400;
    if (state == u"22001"_s)
        return 12899;
    if (state == u"42P01"_s)
        return 942;
    if (state == u"42703"_s)
        return 904;
    if (state == u"42601"_s)
        return 900;
    return -1;
}

QString PostgresDialect::sessionLockStatement() const
{
    // An advisory lock of the whole database, released when the session ends (also when its
    // process is killed). The key spells "card".
    return u"select pg_try_advisory_lock(1667330660)"_s;
}

std::optional<TableLocation> PostgresDialect::locateTable(QSqlDatabase &db,
                                                          const QString &table) const
{
    QSqlQuery query(db);
    if (!query.exec(u"select n.nspname, c.relname from pg_class c join pg_namespace n "_s
                    u"on n.oid = c.relnamespace where c.oid = to_regclass("_s +
                    LIB_SQLQuote(table) + u')') ||
        !query.next())
        return std::nullopt;
    return TableLocation{query.value(0).toString(), query.value(1).toString(), NameRoute::Own};
}

std::optional<ColumnFacts> PostgresDialect::columnFacts(QSqlDatabase &db, const QString &table,
                                                        const QString &column) const
{
    const std::optional<TableLocation> location = locateTable(db, table);
    if (!location)
        return std::nullopt;
    QSqlQuery query(db);
    if (!query.exec(u"select data_type, coalesce(character_maximum_length, -1) "_s
                    u"from information_schema.columns where table_schema = "_s +
                    LIB_SQLQuote(location->owner) + u" and table_name = "_s +
                    LIB_SQLQuote(location->name) + u" and column_name = "_s +
                    LIB_SQLQuote(column.toLower())) ||
        !query.next())
        return std::nullopt;
    return ColumnFacts{*location, query.value(0).toString(), query.value(1).toInt(), false};
}
