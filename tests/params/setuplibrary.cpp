/*
 * Carries out `SetupLibrary`. `create` builds the schema and demo data through a short-lived,
 * uniquely named connection, then runs the extra SQL, makes the LOG folder and writes the
 * configuration file. `startUp` later hands that configuration file to a new `LibContext`. `count`
 * also opens its own connection and removes it after use, so no connection outlives the call.
 */
#include "setuplibrary.h"

#include "common/report/startup.h"
#include "common/text/gbk.h"
#include "marc/marcdatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

QString LibraryChange::setParameter(const QString &code, const QString &valueLiteral)
{
    // The value is pasted in as it stands, so the caller supplies the SQL quoting. For example,
    // ("25", "''") gives `... SET sys_para_value = '' WHERE sys_para_code = '25'`.
    return u"UPDATE sys_comm_para SET sys_para_value = "_s + valueLiteral +
           u" WHERE sys_para_code = '"_s + code + u"'"_s;
}

SetupLibrary::SetupLibrary(TestDatabase::Backend backend) : database(backend) {}

SetupLibrary::~SetupLibrary()
{
    // Members are destroyed in reverse order of declaration, which would destroy `marc` before
    // `lib`. Resetting `lib` here ends the context first, while `marc` and the presenter and clock
    // it was built with still exist.
    lib.reset();
}

DemoOptions SetupLibrary::smallDemo(const QString &centreAddress)
{
    DemoOptions options;
    options.readers = 12;
    options.centreAddress = centreAddress;
    return options;
}

QString SetupLibrary::create(const DemoOptions &options, const QString &changes)
{
    if (!database.isValid())
        return database.error();
    // A fresh UUID keeps this connection name from clashing with any other registered Qt
    // connection.
    const QString connectionName = u"setup-"_s + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase db = database.connect(connectionName);
        if (!db.open())
            error = db.lastError().text();
        else if (createLibrarySchema(db, options.storage, &error))
            fillDemoData(db, options, &summary, &error);
    }
    // The `QSqlDatabase` handle went out of scope at the brace above. Qt warns if a connection is
    // removed while a handle to it is still alive.
    QSqlDatabase::removeDatabase(connectionName);
    // The changes are skipped after a failure, so the first error is the one returned.
    if (error.isEmpty() && !changes.isEmpty())
        error = database.execute(changes);
    QDir(database.folder()).mkpath(u"LOG"_s);
    m_configFile = database.writeConfig();
    return error;
}

QString SetupLibrary::startUp()
{
    // Each call replaces any earlier context with a new one.
    lib = std::make_unique<LibContext>(presenter, clock);
    lib->configFile = m_configFile;
    lib->gProgram = LibProgram::CardSetup;
    // The callback loads the MARC index parameters into the `marc` member as part of start-up.
    if (!LIB_StartUp(*lib, [this](LibContext &l) { return loadMarcIndexParameters(l, marc); }))
        return u"start-up failed: "_s + lib->gErr.ErrDesc;
    return {};
}

int SetupLibrary::count(const QString &sql) const
{
    const QString connectionName = u"count-"_s + QUuid::createUuid().toString(QUuid::Id128);
    // The result stays -1 when the open, the query or the first row fails.
    int result = -1;
    {
        QSqlDatabase db = database.connect(connectionName);
        QSqlQuery query(db);
        if (db.open() && query.exec(sql) && query.next())
            result = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return result;
}

bool SetupLibrary::errorIndexExists() const
{
    const QString sql =
        database.backend() == TestDatabase::SQLite
            ? u"SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "_s
              u"name = 'error_id_idx' AND tbl_name = 'lt_up_error'"_s
            : u"SELECT count(*) FROM pg_indexes WHERE indexname = 'error_id_idx' AND "_s
              u"tablename = 'lt_up_error'"_s;
    // Exactly one matching catalogue row means the index exists on that very table.
    return count(sql) == 1;
}

QString SetupLibrary::dropSessions() const
{
    // This works only on PostgreSQL. It ends every session on the current database except the one
    // running this statement.
    return database.execute(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "_s
                            u"datname = current_database() AND pid <> pg_backend_pid()"_s);
}

QString SetupLibrary::logText(const QDate &day) const
{
    // For 2017-03-05 this reads LOG/2017-03-05_Log.log, decoded from GBK; a file that cannot be
    // opened gives "".
    QFile file(database.folder() + u"/LOG/"_s + day.toString(u"yyyy-MM-dd"_s) + u"_Log.log"_s);
    return file.open(QIODevice::ReadOnly) ? fromGbk(file.readAll()) : QString();
}
