#pragma once

#include "testdatabase.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A fresh test database of one backend with an open connection of its own, closed and removed
// again when the fixture goes.
class OpenTestDatabase
{
public:
    explicit OpenTestDatabase(TestDatabase::Backend backend);
    ~OpenTestDatabase();
    OpenTestDatabase(const OpenTestDatabase &) = delete;
    OpenTestDatabase &operator=(const OpenTestDatabase &) = delete;

    // "" when the database is ready, else why not.
    QString error() const { return m_error; }
    QSqlDatabase &db() { return m_db; }
    const TestDatabase &database() const { return m_database; }

private:
    TestDatabase m_database;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_error;
};

// Every row of a select, each value as canonical text: NULL as "<null>", numbers in their
// shortest decimal form (so that 100.00 and 100 agree across backends). *error is set when the
// select fails.
QList<QStringList> selectRows(const QSqlDatabase &db, const QString &sql, QString *error);

// The number the select's first column gives in its first row, or -1 (with *error).
int selectCount(const QSqlDatabase &db, const QString &sql, QString *error);
