/*
 * Gives tests a throwaway database on SQLite, on PostgreSQL through QPSQL, or on PostgreSQL
 * through ODBC. SQLite uses a file in the object's temporary folder; the other two create a
 * uniquely named database on the cluster that CARDSYS_TEST_PG names as host:port, and the
 * destructor drops it. connect, execute and writeConfig all build on the same name, so a test can
 * run SQL itself or give the library an ini file that reaches the same database. administer and
 * execute each open their own uniquely named connection and remove it afterwards.
 */
#include "testdatabase.h"

#include "common/report/config.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

QString clusterAddress()
{
    return qEnvironmentVariable("CARDSYS_TEST_PG");
}

// The ODBC driver that unixODBC knows by this name (package odbc-postgresql).
const QString OdbcDriverName = u"PostgreSQL Unicode"_s;

// The name in test rows and the Qt SQL driver of each backend, in the enum's order.
struct BackendNames
{
    QStringView name;
    QStringView driver;
};
// Looked up as Names[backend] everywhere, so each row's position must match its Backend value.
constexpr BackendNames Names[] = {
    {u"sqlite", u"QSQLITE"}, {u"postgresql", u"QPSQL"}, {u"odbc", u"QODBC"}};

QSqlDatabase postgresConnection(const QString &connectionName, const QString &database)
{
    const QString address = clusterAddress();
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName);
    // For example, localhost:5432 gives host localhost and port 5432.
    db.setHostName(address.section(u':', 0, 0));
    db.setPort(address.section(u':', 1, 1).toInt());
    db.setUserName(u"postgres"_s);
    db.setDatabaseName(database);
    return db;
}

// Runs one administrative statement on the cluster's maintenance database.
QString administer(const QString &statement)
{
    const QString connectionName = u"admin-"_s + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase admin = postgresConnection(connectionName, u"postgres"_s);
        if (!admin.open()) {
            error = admin.lastError().text();
        } else {
            QSqlQuery query(admin);
            if (!query.exec(statement))
                error = query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    return error;
}

} // namespace

bool TestDatabase::available(Backend backend, QString *reason)
{
    const QString driver = Names[backend].driver.toString();
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        *reason = u"the Qt SQL driver "_s + driver + u" is not installed"_s;
        return false;
    }
    // Both non-SQLite backends need the cluster, ODBC included.
    if (backend != SQLite && clusterAddress().isEmpty()) {
        *reason = u"no PostgreSQL test cluster (CARDSYS_TEST_PG is not set; scripts/test "
                  u"starts one)"_s;
        return false;
    }
    return true;
}

QString TestDatabase::backendName(Backend backend)
{
    return Names[backend].name.toString();
}

TestDatabase::TestDatabase(Backend backend) : m_backend(backend)
{
    if (!m_dir.isValid()) {
        // m_error stays set and m_name stays empty.
        m_error = u"no temporary folder"_s;
        return;
    }
    if (backend == SQLite) {
        m_name = m_dir.filePath(u"library.db"_s);
        return;
    }
    // Id128 gives 32 lowercase hex digits, so with the t_ prefix the name starts with a letter,
    // needs no quoting and does not clash between runs.
    m_name = u"t_"_s + QUuid::createUuid().toString(QUuid::Id128);
    // template0 allows UTF8 to be chosen whatever encoding template1 has.
    m_error = administer(u"CREATE DATABASE "_s + m_name + u" ENCODING 'UTF8' TEMPLATE template0"_s);
}

TestDatabase::~TestDatabase()
{
    // Only a database created here is dropped; WITH (FORCE) ends any connections still open on it.
    if (m_backend != SQLite && isValid())
        administer(u"DROP DATABASE IF EXISTS "_s + m_name + u" WITH (FORCE)"_s);
}

QString TestDatabase::driver() const
{
    return Names[m_backend].driver.toString();
}

QString TestDatabase::dsn() const
{
    // SQLite and QPSQL take the bare file path or database name; ODBC needs a full connection
    // string to the same cluster.
    if (m_backend != ODBC)
        return m_name;
    const QString address = clusterAddress();
    return u"DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4"_s.arg(
        OdbcDriverName, address.section(u':', 0, 0), address.section(u':', 1, 1), m_name);
}

QString TestDatabase::server() const
{
    return m_backend == PostgreSQL ? clusterAddress() : QString();
}

QString TestDatabase::user() const
{
    return m_backend == SQLite ? QString() : u"postgres"_s;
}

QSqlDatabase TestDatabase::connect(const QString &connectionName) const
{
    if (m_backend != SQLite)
        return postgresConnection(connectionName, m_name);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
    db.setDatabaseName(m_name);
    return db;
}

QString TestDatabase::execute(const QString &script) const
{
    const QString connectionName = u"exec-"_s + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase db = connect(connectionName);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // The script is split on a semicolon followed by a newline, so a semicolon inside a
            // line stays part of its statement; the first failing statement stops the script and
            // is named in the error, and the statements before it stay applied.
            for (const QString &statement : script.split(u";\n"_s, Qt::SkipEmptyParts)) {
                if (statement.trimmed().isEmpty())
                    continue;
                if (!query.exec(statement)) {
                    error = query.lastError().text() + u" in: "_s + statement;
                    break;
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    return error;
}

QString TestDatabase::writeConfig() const
{
    const QString path = m_dir.filePath(u"corvex.ini"_s);
    QFile file(path);
    // A file that cannot be opened gives an empty path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The ini file uses CRLF line ends, points LIB_SERVER at the TEST section and stores the fixed
    // password scrambled by LIB_ScramblePassword.
    const QString text = u"[LIB-DATA]\r\nLIB_SERVER=TEST\r\n[TEST]\r\nDRIVER="_s + driver() +
                         u"\r\nDSN="_s + dsn() + u"\r\nSERVER="_s + server() + u"\r\nUID="_s +
                         user() + u"\r\nPWD="_s + LIB_ScramblePassword(u"secret"_s) + u"\r\n"_s;
    file.write(text.toUtf8());
    return path;
}
