#include "dialect_postgres.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

QString PostgresDialect::open(QSqlDatabase &db, const QString &dsn, const QString &server,
                              const QString &user, const QString &password,
                              const QString &programDir) const
{
    const QString error = Dialect::open(db, dsn, server, user, password, programDir);
    if (!error.isEmpty())
        return error;
    // Quoting doubles apostrophes and leaves backslashes alone: that is safe only while the
    // server reads a backslash as an ordinary character, whatever the database's default.
    QSqlQuery query(db);
    if (!query.exec(u"SET standard_conforming_strings = on"_s))
        return query.lastError().text();
    return {};
}

QString PostgresDialect::serverDate(QSqlDatabase &db, QString *error) const
{
    QSqlQuery query(db);
    if (!query.exec(u"SELECT sys_getserverdate()"_s) || !query.next()) {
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
