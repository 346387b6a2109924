#include "dialect_sqlite.h"

#include "common/text/sqlhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

QString SqliteDialect::open(QSqlDatabase &db, const QString &dsn, const QString &, const QString &,
                            const QString &, const QString &programDir) const
{
    // An absolute DSN stays as it is; a relative one such as "data/lib.db" is resolved against
    // programDir.
    const QString path = QDir(programDir).absoluteFilePath(dsn);
    // Opening a missing file would create an empty database; say what is missing instead.
    if (dsn.isEmpty() || !QFileInfo(path).isFile())
        return u"database file not found: "_s + QDir::toNativeSeparators(path);
    db.setDatabaseName(path);
    if (!db.open())
        return db.lastError().text();
    QSqlQuery(db).exec(u"PRAGMA foreign_keys = ON"_s);
    return {};
}

QString SqliteDialect::serverDate(QSqlDatabase &db, QString *error) const
{
    QSqlQuery query(db);
    if (!query.exec(u"SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')"_s) ||
        !query.next()) {
        *error = query.lastError().text();
        return {};
    }
    return query.value(0).toString();
}

std::optional<TableLocation> SqliteDialect::locateTable(QSqlDatabase &db,
                                                        const QString &table) const
{
    QSqlQuery query(db);
    if (!query.exec(u"select name from sqlite_master where type in ('table', 'view') and "_s
                    u"name = "_s +
                    LIB_SQLQuote(table) + u" collate nocase"_s) ||
        !query.next())
        return std::nullopt;
    return TableLocation{u"main"_s, query.value(0).toString(), NameRoute::Own};
}

std::optional<ColumnFacts> SqliteDialect::columnFacts(QSqlDatabase &db, const QString &table,
                                                      const QString &column) const
{
    const std::optional<TableLocation> location = locateTable(db, table);
    if (!location)
        return std::nullopt;
    // The size of a declared type such as VARCHAR(4000); SQLite itself enforces none.
    static const QRegularExpression size(u"\\(\\s*(\\d+)"_s);
    QSqlQuery query(db);
    // Each row carries the column name at index 1 and the declared type at index 2.
    if (!query.exec(u"PRAGMA table_info("_s + LIB_SQLQuote(location->name) + u')'))
        return std::nullopt;
    while (query.next()) {
        if (query.value(1).toString().compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const QString type = query.value(2).toString();
        const QRegularExpressionMatch match = size.match(type);
        // A declared "VARCHAR(4000)" gives size 4000; "TEXT" has no parenthesis and gives -1.
        return ColumnFacts{*location, type, match.hasMatch() ? match.captured(1).toInt() : -1,
                           false};
    }
    return std::nullopt;
}

int SqliteDialect::oracleErrorNumber(const QSqlError &error) const
{
    const int code = error.nativeErrorCode().toInt();
    const QString text = error.databaseText();
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY ||
        text.contains(u"UNIQUE constraint failed"_s))
        return 1;
    if (code == SQLITE_CONSTRAINT_FOREIGNKEY || text.contains(u"FOREIGN KEY constraint failed"_s))
        return 2292;
    // The low byte is the primary code, so every extended I/O or can't-open code, such as
    // SQLITE_IOERR_READ, maps to 3113, the lost-session number.
    if ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_CANTOPEN)
        return 3113;
    if (text.contains(u"no such table"_s))
        return 942;
    if (text.contains(u"no such column"_s))
        return 904;
    if (text.contains(u"syntax error"_s))
        return 900;
    return -1;
}
