#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

// One SQLite connection that speaks text only: every parameter is bound as text and every
// column is read as text. It is not thread-safe by itself; its owner serialises the calls.
class SqliteDb
{
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;

    // Opens or creates the file; ":memory:" gives a database that lives as long as the object.
    bool open(const QString &file);
    // Runs statements that take no parameters and return no rows, such as a schema.
    bool executeScript(const QString &sql);
    // Runs one statement; the number of rows it changed.
    std::optional<int> execute(const QString &sql, const QStringList &params = {});
    // Runs one query; its rows.
    std::optional<QList<QStringList>> select(const QString &sql, const QStringList &params = {});

    // What the last failing call reported.
    QString lastError() const { return m_error; }

private:
    bool fail(const QString &what);

    sqlite3 *m_db = nullptr;
    QString m_error;
};
