// Creates a demo library database: the schema the programs read, filled with deterministic
// demo data, and optionally a corvex.ini that points the programs at it.
//   demodb --driver QSQLITE|QPSQL --dsn NAME [--server host:port] [--user U] [--readers N]
//          [--seed S] [--wide] [--local-id ID] [--centre URL] [--config-out FILE]
// The PostgreSQL password, when one is needed, is taken from PGPASSWORD.

#include "common/text/gbk.h"
#include "db/demodata.h"
#include "db/schema.h"
#include "demoini.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A named connection, so that build can remove exactly this connection when it is done.
const QString ConnectionName = u"demodb"_s;

// Everything demodb takes from the command line: the connection, the generator options and the
// optional ini path.
struct Request
{
    DemoConnection connection;
    DemoOptions options;
    QString configOut;
};

// Why the request cannot be carried out, or "" when it can.
using Problem = QString;

// The readers and seed options have default values, so parser.value gives "200" and "1" when they
// are not set. local-id and centre have none and are copied only when given.
void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        u"Creates the library schema in an empty database and fills it with demo data."_s);
    parser.addHelpOption();
    parser.addOptions({
        {u"driver"_s, u"QSQLITE or QPSQL."_s, u"driver"_s},
        {u"dsn"_s, u"The SQLite file, or the PostgreSQL database."_s, u"name"_s},
        {u"server"_s, u"PostgreSQL host[:port]."_s, u"host:port"_s},
        {u"user"_s, u"PostgreSQL user (password from PGPASSWORD)."_s, u"user"_s},
        {u"readers"_s, u"Number of readers (default 200)."_s, u"n"_s, u"200"_s},
        {u"seed"_s, u"Seed of the generator (default 1)."_s, u"s"_s, u"1"_s},
        {u"wide"_s, u"Store catalogue records in wide (Unicode) marc_data columns."_s},
        {u"local-id"_s, u"The library's identifier at the centre (default 10001)."_s, u"id"_s},
        {u"centre"_s, u"The centre server address (default http://127.0.0.1:8080)."_s, u"url"_s},
        {u"config-out"_s, u"Write a corvex.ini for the new database to this file."_s, u"file"_s},
    });
}

// Fills the request in order and returns the first problem found, leaving the later fields
// untouched.
Problem readRequest(const QCommandLineParser &parser, Request *request)
{
    DemoConnection &connection = request->connection;
    // Upper-cased, so "qsqlite" is accepted as QSQLITE.
    connection.driver = parser.value(u"driver"_s).toUpper();
    if (connection.driver != u"QSQLITE"_s && connection.driver != u"QPSQL"_s)
        return u"--driver must be QSQLITE or QPSQL"_s;
    connection.dsn = parser.value(u"dsn"_s);
    if (connection.dsn.isEmpty())
        return u"--dsn is required"_s;
    if (connection.driver == u"QSQLITE"_s)
        connection.dsn = QFileInfo(connection.dsn).absoluteFilePath();
    connection.server = parser.value(u"server"_s);
    connection.user = parser.value(u"user"_s);
    // The password is read only for PostgreSQL; a SQLite request keeps it empty, so its ini gets
    // an empty PWD.
    if (connection.driver == u"QPSQL"_s)
        connection.password = qEnvironmentVariable("PGPASSWORD");

    DemoOptions &options = request->options;
    bool ok = false;
    // toInt only checks that the value is a number; its range is left to checkDemoOptions.
    options.readers = parser.value(u"readers"_s).toInt(&ok);
    if (!ok)
        return u"--readers must be a number"_s;
    // toUInt fails outside 0 to 4294967295, which is the range the message names.
    options.seed = parser.value(u"seed"_s).toUInt(&ok);
    if (!ok)
        return u"--seed must be a number from 0 to 4294967295"_s;
    options.storage = parser.isSet(u"wide"_s) ? MarcStorage::Wide : MarcStorage::Narrow;
    if (parser.isSet(u"local-id"_s))
        options.localId = parser.value(u"local-id"_s);
    if (parser.isSet(u"centre"_s))
        options.centreAddress = parser.value(u"centre"_s);
    if (const QString problem = checkDemoOptions(options); !problem.isEmpty())
        return problem;
    request->configOut = parser.value(u"config-out"_s);
    // Refuses an existing file before anything is written. writeConfig's NewOnly open would also
    // fail, but later.
    if (!request->configOut.isEmpty() && QFileInfo::exists(request->configOut))
        return request->configOut + u" already exists; remove it or choose another file"_s;
    return {};
}

// Returns the handle even when open fails; the caller checks isOpen and reads lastError. For
// example, "host:5433" sets the host and port 5433, and a server without a colon leaves the
// driver's default port.
QSqlDatabase openDatabase(const DemoConnection &connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(connection.driver, ConnectionName);
    db.setDatabaseName(connection.dsn);
    if (!connection.server.isEmpty()) {
        db.setHostName(connection.server.section(u':', 0, 0));
        if (connection.server.contains(u':'))
            db.setPort(connection.server.section(u':', 1, 1).toInt());
    }
    db.setUserName(connection.user);
    db.setPassword(connection.password);
    db.open();
    return db;
}

// The number of tables already in the database, or nullopt (with *error) when it cannot be
// read, for example because a SQLite file is not a database.
std::optional<int> tableCount(const QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    // sqlite_master lists every schema object, not only tables, so any index or view also makes
    // the file count as not empty.
    const QString sql = db.driverName() == u"QSQLITE"_s
                            ? u"SELECT count(*) FROM sqlite_master"_s
                            : u"SELECT count(*) FROM information_schema.tables "
                              u"WHERE table_schema = current_schema()"_s;
    // Both a failed statement and an empty result are treated as unreadable, with the driver's
    // error text.
    if (!query.exec(sql) || !query.next()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    return query.value(0).toInt();
}

// Returns a problem when the count cannot be read or is above zero; an empty string means demodb
// may build here.
Problem checkEmpty(const QSqlDatabase &db, const QString &dsn)
{
    QString error;
    const std::optional<int> tables = tableCount(db, &error);
    if (!tables)
        return u"cannot read "_s + dsn + u": "_s + error;
    if (*tables > 0)
        return dsn + u" is not empty (it holds "_s + QString::number(*tables) +
               u" tables); demodb only fills a new, empty database"_s;
    return {};
}

// Writes the ini as GBK bytes. The file is opened NewOnly, so it fails rather than overwriting a
// file that appeared after readRequest's check. A short write or failed flush removes the partial
// file.
Problem writeConfig(const Request &request)
{
    QString error;
    const QString text = demoIniText(request.connection, request.configOut, &error);
    // An empty text is demoIniText's failure signal, and error then holds the reason.
    if (text.isEmpty())
        return error;
    QFile file(request.configOut);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return u"cannot write "_s + request.configOut + u": "_s + file.errorString();
    const QByteArray bytes = toGbk(text);
    if (file.write(bytes) == bytes.size() && file.flush())
        return {};
    const Problem problem = u"cannot write "_s + request.configOut + u": "_s + file.errorString();
    file.remove();
    return problem;
}

// Prints what build created. For example, 1234 ms is shown as "1.23 s".
void printSummary(QTextStream &out, const Request &request, const DemoSummary &summary,
                  qint64 elapsedMs)
{
    const bool wide = request.options.storage == MarcStorage::Wide;
    out << u"demodb: "_s << request.connection.dsn << u" ("_s << request.connection.driver
        << u", "_s << (wide ? u"wide"_s : u"narrow"_s) << u" MARC storage) created and filled in "_s
        << QString::number(double(elapsedMs) / 1000.0, 'f', 2) << u" s\n"_s;
    out << u"  readers         "_s << summary.readers << u" (universal card "_s
        << summary.cardReaders << u", selected by a default run "_s << summary.validCardReaders
        << u")\n"_s;
    out << u"  current loans   "_s << summary.currentLoans << u'\n';
    out << u"  returned loans  "_s << summary.returnedLoans << u'\n';
    out << u"  items           "_s << summary.items << u'\n';
    out << u"  MARC records    "_s << summary.marcRecords << u'\n';
    if (!request.configOut.isEmpty())
        out << u"  configuration   "_s << request.configOut << u'\n';
    out.flush();
}

// Creates and fills the schema; on failure a SQLite file that demodb created is removed again.
// (A PostgreSQL database is the caller's; demodb never drops what it did not create.)
Problem build(const Request &request, DemoSummary *summary)
{
    // Each step below runs only if every earlier step left problem empty.
    const bool sqlite = request.connection.driver == u"QSQLITE"_s;
    // Checked before opening, because opening a missing SQLite file creates it. Only a file that
    // did not exist before may be deleted on failure.
    const bool fileExisted = sqlite && QFileInfo::exists(request.connection.dsn);
    Problem problem;
    {
        QSqlDatabase db = openDatabase(request.connection);
        if (!db.isOpen())
            problem = u"cannot open "_s + request.connection.dsn + u": "_s + db.lastError().text();
        if (problem.isEmpty())
            problem = checkEmpty(db, request.connection.dsn);
        QString error;
        if (problem.isEmpty() && !createLibrarySchema(db, request.options.storage, &error))
            problem = u"cannot create the schema: "_s + error;
        if (problem.isEmpty() && !fillDemoData(db, request.options, summary, &error)) {
            problem = u"cannot fill the demo data: "_s + error;
            // For PostgreSQL the created schema stays behind, which is why the message tells the
            // user to recreate the database.
            if (!sqlite)
                problem += u"\nThe tables were created empty; drop and recreate the database "
                           u"before running demodb again."_s;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    // An empty SQLite file that already existed is kept; only a file this run created is deleted.
    if (!problem.isEmpty() && sqlite && !fileExisted)
        QFile::remove(request.connection.dsn);
    return problem;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    addOptions(parser);
    // process prints help or an option error and exits by itself, before readRequest runs.
    parser.process(app);

    Request request;
    if (const Problem problem = readRequest(parser, &request); !problem.isEmpty()) {
        err << u"demodb: "_s << problem << u"\n\n"_s << parser.helpText();
        // Exit code 2 means unusable arguments; failures while writing or building return 1.
        return 2;
    }

    // The configuration goes first: a file that cannot be written stops demodb before it
    // touches the database, and a database that cannot be filled takes the file away again.
    const bool withConfig = !request.configOut.isEmpty();
    if (const Problem problem = withConfig ? writeConfig(request) : Problem(); !problem.isEmpty()) {
        err << u"demodb: "_s << problem << Qt::endl;
        return 1;
    }
    // Started after the ini is written, so the reported time covers only the database work.
    QElapsedTimer timer;
    timer.start();
    DemoSummary summary;
    if (const Problem problem = build(request, &summary); !problem.isEmpty()) {
        // Removes the ini written above, so a failed build leaves no configuration pointing at a
        // database that was not filled.
        if (withConfig)
            QFile::remove(request.configOut);
        err << u"demodb: "_s << problem << Qt::endl;
        return 1;
    }
    const qint64 elapsedMs = timer.elapsed();
    printSummary(out, request, summary, elapsedMs);
    return 0;
}
