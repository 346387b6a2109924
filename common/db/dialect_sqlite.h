#pragma once

#include "dialect.h"

// The embedded SQLite database: a file relative to the program directory, the server clock
// is the local clock.
class SqliteDialect : public Dialect
{
public:
    QString open(QSqlDatabase &db, const QString &dsn, const QString &server, const QString &user,
                 const QString &password, const QString &programDir) const override;
    QString serverDate(QSqlDatabase &db, QString *error) const override;
    QString serverDateWay() const override { return QStringLiteral("本机时钟（SQLite）"); }
    std::optional<TableLocation> locateTable(QSqlDatabase &db, const QString &table) const override;
    std::optional<ColumnFacts> columnFacts(QSqlDatabase &db, const QString &table,
                                           const QString &column) const override;
    int oracleErrorNumber(const QSqlError &error) const override;
    QString databaseFile(const QSqlDatabase &db) const override { return db.databaseName(); }
};
