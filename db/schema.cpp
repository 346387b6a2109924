/*
 * Builds the library tables from an SQL script resource chosen by driver, with the marc_data
 * column width substituted for @MARC_WIDTH@. It then runs the script's statements one by one
 * inside a single transaction and rolls back on the first failure.
 */
#include "schema.h"

#include "sqlscript.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace {

QString scriptResource(const QString &driver)
{
    if (driver == u"QSQLITE"_s)
        return u":/db/schema/sqlite.sql"_s;
    if (driver == u"QPSQL"_s)
        return u":/db/schema/postgres.sql"_s;
    return {};
}

QString marcColumnWidth(MarcStorage storage)
{
    return storage == MarcStorage::Wide ? u"4000"_s : u"2000"_s;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool runStatements(QSqlDatabase &db, const QStringList &statements, QString *error)
{
    QSqlQuery query(db);
    for (const QString &statement : statements) {
        // Stops at the first failing statement, so later statements never run against a partly
        // built schema.
        if (!query.exec(statement))
            return fail(error, query.lastError().text() + u"\nin: "_s + statement);
    }
    return true;
}

} // namespace

bool createLibrarySchema(QSqlDatabase &db, MarcStorage storage, QString *error)
{
    const QString resource = scriptResource(db.driverName());
    if (resource.isEmpty())
        return fail(error, u"no library schema for the database driver \""_s + db.driverName() +
                               u"\" (QSQLITE and QPSQL have one)"_s);
    if (!db.isOpen())
        return fail(error, u"the database connection is not open"_s);

    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, u"the schema resource "_s + resource + u" is missing"_s);
    QString script = QString::fromUtf8(file.readAll());
    // Every occurrence is replaced, so each marc column gets 4000 for wide storage or 2000 for
    // narrow.
    script.replace(u"@MARC_WIDTH@"_s, marcColumnWidth(storage));

    if (!db.transaction())
        return fail(error, u"cannot begin a transaction: "_s + db.lastError().text());
    if (!runStatements(db, splitSqlScript(script), error)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        // The reason is read before rollback() so that the rollback's own error cannot replace it.
        const QString reason = db.lastError().text();
        db.rollback();
        return fail(error, u"cannot commit the schema: "_s + reason);
    }
    return true;
}
