#pragma once

#include "dialect.h"

// PostgreSQL, natively or through ODBC: the server clock is read with plain SQL, a session
// reads backslashes in literals as ordinary characters and dates in ISO form, and a date or
// time column given to substr is read as its text.
class PostgresDialect : public Dialect
{
public:
    QString open(QSqlDatabase &db, const QString &dsn, const QString &server, const QString &user,
                 const QString &password, const QString &programDir) const override;
    QString startSession(QSqlDatabase &db) const override;
    QString adapt(const QString &oracleSql) const override;
    QString serverDate(QSqlDatabase &db, QString *error) const override;
    QString serverDateWay() const override { return QStringLiteral("clock_timestamp()"); }
    QString sessionLockStatement() const override;
    // The table the search path finds; sizes of character columns in characters.
    std::optional<TableLocation> locateTable(QSqlDatabase &db, const QString &table) const override;
    std::optional<ColumnFacts> columnFacts(QSqlDatabase &db, const QString &table,
                                           const QString &column) const override;
    int oracleErrorNumber(const QSqlError &error) const override;
};
