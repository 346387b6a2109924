#pragma once

#include "dialect.h"

// A library's Oracle database through QOCI or QODBC: statements run as written, the server
// clock is the stored procedure SYS_GetServerDate with an output bind, and the errors carry
// their own "ORA-" numbers.
class OracleDialect : public Dialect
{
public:
    QString adapt(const QString &oracleSql) const override { return oracleSql; }
    QString serverDate(QSqlDatabase &db, QString *error) const override;
    int oracleErrorNumber(const QSqlError &error) const override;
};
