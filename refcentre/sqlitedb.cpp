/*
 * Wraps one raw SQLite handle. open creates it and executeScript runs parameterless batches.
 * select prepares one statement, binds each parameter as text and reads each column as UTF-8, and
 * execute reuses select, then reports sqlite3_changes. Each failure goes through fail, which
 * stores a message in m_error and returns false, so callers read lastError after a false or empty
 * result.
 */
#include "sqlitedb.h"

#include <memory>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Finalizes the statement when its owner leaves scope, including on select's early failure
// returns.
struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    // The length comes from sqlite3_column_bytes, so embedded NULs are kept; a SQL NULL reads as
    // an empty string, just like ''.
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

} // namespace

SqliteDb::~SqliteDb()
{
    sqlite3_close(m_db);
}

bool SqliteDb::open(const QString &file)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // NOMUTEX turns off SQLite's own locking, so calls must be serialised by the caller; a handle
    // returned on failure is still closed by the destructor.
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
        return fail(u"open "_s + file);
    return true;
}

bool SqliteDb::executeScript(const QString &sql)
{
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(u"script"_s);
    return true;
}

std::optional<int> SqliteDb::execute(const QString &sql, const QStringList &params)
{
    if (!select(sql, params))
        return std::nullopt;
    // Any rows the statement returned are discarded here.
    return sqlite3_changes(m_db);
}

std::optional<QList<QStringList>> SqliteDb::select(const QString &sql, const QStringList &params)
{
    sqlite3_stmt *raw = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK) {
        fail(u"prepare"_s);
        return std::nullopt;
    }
    Statement statement(raw);
    // SQLite parameter indexes start at 1, hence i + 1. SQLITE_TRANSIENT makes SQLite copy the
    // bytes, since value is gone after each iteration.
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray value = params.at(i).toUtf8();
        sqlite3_bind_text(raw, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    QList<QStringList> rows;
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(raw)) == SQLITE_ROW) {
        QStringList row;
        for (int column = 0; column < sqlite3_column_count(raw); ++column)
            row.append(columnText(raw, column));
        rows.append(row);
    }
    // Any other result, such as a constraint error, discards the rows already read.
    if (status != SQLITE_DONE) {
        fail(u"step"_s);
        return std::nullopt;
    }
    return rows;
}

bool SqliteDb::fail(const QString &what)
{
    // A null handle means open could not even allocate one, so there is no message to ask SQLite
    // for.
    m_error = what + u": "_s + QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory");
    return false;
}
