#pragma once

#include "dialect.h"

// PostgreSQL: the server clock comes from the schema's function sys_getserverdate().
class PostgresDialect : public Dialect
{
public:
    QString open(QSqlDatabase &db, const QString &dsn, const QString &server, const QString &user,
                 const QString &password, const QString &programDir) const override;
    QString serverDate(QSqlDatabase &db, QString *error) const override;
    QString sessionLockStatement() const override;
    int oracleErrorNumber(const QSqlError &error) const override;
};
