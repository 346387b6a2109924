#include "dialect_sqlite.h"

#include "oracledump.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// dump(x, fmt): Oracle's hexadecimal dump of x as a wide column.
void sqliteDump(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // A NULL argument, or none at all, gives the text "NULL", as oracleDump does for empty text.
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_text(context, "NULL", -1, SQLITE_STATIC);
        return;
    }
    const auto *text = reinterpret_cast<const char16_t *>(sqlite3_value_text16(argv[0]));
    // The byte count is taken after text16 so that it measures the UTF-16 form; halving it gives
    // the number of code units.
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QByteArray dump = oracleDump(QStringView(text, bytes / 2)).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since dump's buffer goes away on return.
    sqlite3_result_text(context, dump.constData(), int(dump.size()), SQLITE_TRANSIENT);
}

sqlite3 *sqliteHandle(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    // Gives null unless the driver hands out a sqlite3*; open then reports that dump() cannot be
    // registered.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

} // namespace

QString SqliteDialect::open(QSqlDatabase &db, const QString &dsn, const QString &, const QString &,
                            const QString &, const QString &programDir) const
{
    // A relative dsn is resolved against programDir; an absolute one is used as it is.
    const QString path = QDir(programDir).absoluteFilePath(dsn);
    // Opening a missing file would create an empty database; say what is missing instead.
    if (dsn.isEmpty() || !QFileInfo(path).isFile())
        return u"database file not found: "_s + QDir::toNativeSeparators(path);
    db.setDatabaseName(path);
    if (!db.open())
        return db.lastError().text();
    sqlite3 *handle = sqliteHandle(db);
    if (!handle ||
        sqlite3_create_function_v2(handle, "dump", -1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                   sqliteDump, nullptr, nullptr, nullptr) != SQLITE_OK)
        return u"cannot register dump() on "_s + QDir::toNativeSeparators(path);
    // SQLite leaves foreign keys unenforced on each new connection unless told otherwise; the
    // result is not checked.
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

int SqliteDialect::declaredSize(QSqlDatabase &db, const QString &table, const QString &column) const
{
    // Takes the first number of the declared type: "VARCHAR2(40)" gives 40, "NUMBER(10,2)" gives
    // 10, and a type without a parenthesis gives -1.
    static const QRegularExpression size(u"\\(\\s*(\\d+)"_s);
    QSqlQuery query(db);
    if (!query.exec(u"PRAGMA table_info("_s + table + u')'))
        return -1;
    while (query.next()) {
        if (query.value(1).toString().compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const QRegularExpressionMatch match = size.match(query.value(2).toString());
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    return -1;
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
    // An extended code keeps its primary code in the low byte, e.g. SQLITE_IOERR_READ (266) & 0xff
    // is 10, SQLITE_IOERR; both cases count as a lost connection.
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
