/*
 * Tests the demodb program by running it as a separate process in a fresh QTemporaryDir and
 * checking its exit code, its output, the database it fills and the configuration file it writes.
 * runDemodb starts the program, directly or through runuser as another user, and passes any
 * password through the environment. Afterwards, readIni loads the written file through the
 * library's own ini loader. readerCount, fileBytes and direct SQL queries inspect what is left on
 * disk. The SQLite cases and the PostgreSQL case each start with REQUIRE_BACKEND for their
 * backend.
 */
#include "common/report/config.h"
#include "common/report/libcontext.h"
#include "fixedclock.h"
#include "libraryfixture.h"
#include "programrun.h"
#include "recordingpresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The path is fixed at compile time from BINARY_DIR, so the test expects demodb from the same
// build tree.
const QString Demodb = QStringLiteral(BINARY_DIR "/apps/demodb/demodb");

// Runs demodb; with an unprivileged user (a user name), demodb runs as that user.
ProgramRun runDemodb(const QStringList &arguments, const QString &password = {},
                     const QString &unprivileged = {})
{
    // The password goes only through PGPASSWORD and never into the argument list, so it does not
    // show up among demodb's arguments.
    const QMap<QString, QString> environment{{u"PGPASSWORD"_s, password}};
    if (unprivileged.isEmpty())
        return runProgram(Demodb, arguments, environment);
    // Builds "runuser -u <user> -- <demodb> <arguments>"; everything after "--" reaches demodb
    // unchanged.
    return runProgram(u"runuser"_s, QStringList{u"-u"_s, unprivileged, u"--"_s, Demodb} + arguments,
                      environment);
}

QString failure(const ProgramRun &run)
{
    // For exit code 1 this gives "exit 1", a newline, then stdout followed by stderr, so a failed
    // check shows both streams.
    return u"exit "_s + QString::number(run.exitCode) + u"\n"_s + run.out + run.err;
}

// The database settings a program would read from the configuration file.
struct IniSettings
{
    QString driver;
    QString dsn;
    QString server;
    QString user;
    QString password;
};

// Reads the file through LIB_InitIniFile rather than as raw text, so the checked values are what
// the library itself would load.
IniSettings readIni(const QString &path)
{
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    lib.configFile = path;
    LIB_InitIniFile(lib);
    return {lib.config->gDBDriver, lib.config->gDBName, lib.config->gDBServer, lib.config->gDBUser,
            lib.config->gDBPassword};
}

// Returns -1 when the file cannot be opened. Otherwise it returns whatever selectCount yields for
// the reader table.
int readerCount(const QString &sqliteFile)
{
    const QString name = u"demodb-check"_s;
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(sqliteFile);
        QString error;
        if (db.open())
            count = selectCount(db, u"SELECT count(*) FROM reader"_s, &error);
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, the same as an empty file;
    // refusesWhatItWouldOverwrite checks existence separately for that reason.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether this process can create a file in folder (an administrator can in any folder).
bool canCreateIn(const QString &folder)
{
    QFile probe(QDir(folder).filePath(u"probe"_s));
    // NewOnly fails if "probe" already exists, so an existing file is never opened for writing or
    // removed.
    const bool created = probe.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (created)
        probe.remove();
    return created;
}

} // namespace

class TestDemodb : public QObject
{
    Q_OBJECT

private slots:
    void createsSqliteDatabaseAndConfig_data();
    void createsSqliteDatabaseAndConfig();
    void refusesWhatItWouldOverwrite_data();
    void refusesWhatItWouldOverwrite();
    void checksTheConfigFolderFirst_data();
    void checksTheConfigFolderFirst();
    void createsPostgresDatabaseAndConfig();
};

void TestDemodb::createsSqliteDatabaseAndConfig_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("relative");

    // The first row keeps the database inside the ini's folder, so the ini should hold the
    // relative path. The second puts the ini in program/ beside a top-level database, so the path
    // must be absolute.
    QTest::newRow("database below the ini's folder")
        << u"data/library.db"_s << u"corvex.ini"_s << true;
    QTest::newRow("database outside the ini's folder")
        << u"library.db"_s << u"program/corvex.ini"_s << false;
}

void TestDemodb::createsSqliteDatabaseAndConfig()
{
    QFETCH(QString, database);
    QFETCH(QString, config);
    QFETCH(bool, relative);
    REQUIRE_BACKEND(TestDatabase::SQLite);
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(database);
    const QString iniPath = dir.filePath(config);
    // The test creates the parent folders of both paths before the run.
    QVERIFY(QDir().mkpath(QFileInfo(dbPath).absolutePath()));
    QVERIFY(QDir().mkpath(QFileInfo(iniPath).absolutePath()));

    const ProgramRun run =
        runDemodb({u"--driver"_s, u"QSQLITE"_s, u"--dsn"_s, dbPath, u"--readers"_s, u"50"_s,
                   u"--wide"_s, u"--config-out"_s, iniPath});
    QVERIFY2(run.exitCode == 0, qPrintable(failure(run)));
    // The trailing space makes sure the count reads exactly 50, so a line showing 500 would not
    // match.
    QVERIFY2(run.out.contains(u"readers         50 "_s), qPrintable(run.out));
    QVERIFY2(run.out.contains(u"wide MARC storage"_s), qPrintable(run.out));
    QCOMPARE(readerCount(dbPath), 50);

    const IniSettings ini = readIni(iniPath);
    QCOMPARE(ini.driver, u"QSQLITE"_s);
    // Traced for the first row, the expected value is "data/library.db", or "data\library.db" with
    // native Windows separators.
    QCOMPARE(ini.dsn,
             relative ? QDir::toNativeSeparators(database) : QFileInfo(dbPath).absoluteFilePath());
    QCOMPARE(ini.password, QString());

    // A second run finds the tables and leaves them alone.
    const ProgramRun again =
        runDemodb({u"--driver"_s, u"QSQLITE"_s, u"--dsn"_s, dbPath, u"--readers"_s, u"7"_s});
    // Exit code 1 together with an unchanged count of 50 shows that the second run refused the
    // filled database and added no readers.
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(u"is not empty"_s), qPrintable(again.err));
    QCOMPARE(readerCount(dbPath), 50);
}

void TestDemodb::refusesWhatItWouldOverwrite_data()
{
    QTest::addColumn<QByteArray>("existingDatabase");
    QTest::addColumn<bool>("existingConfig");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("complaint");

    // Each row names a different refusal: a non-database file gives exit 1 with "cannot read",
    // while an existing ini and the local identifier "1%" both give exit 2.
    QTest::newRow("a file that is no database") << QByteArray("just some text, not a database\n")
                                                << false << QStringList() << 1 << u"cannot read"_s;
    QTest::newRow("an existing configuration file")
        << QByteArray() << true << QStringList() << 2 << u"already exists"_s;
    QTest::newRow("a local identifier the generator refuses")
        << QByteArray() << false << QStringList{u"--local-id"_s, u"1%"_s} << 2
        << u"local identifier"_s;
}

void TestDemodb::refusesWhatItWouldOverwrite()
{
    QFETCH(QByteArray, existingDatabase);
    QFETCH(bool, existingConfig);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, complaint);
    REQUIRE_BACKEND(TestDatabase::SQLite);
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(u"library.db"_s);
    const QString iniPath = dir.filePath(u"corvex.ini"_s);
    if (!existingDatabase.isEmpty()) {
        QFile file(dbPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(existingDatabase);
    }
    // CRLF line ends make the later byte comparison catch any rewrite of the file, even one that
    // keeps the same settings.
    const QByteArray ini("[LIB-DATA]\r\nLIB_SERVER=ORA\r\n");
    if (existingConfig) {
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }

    const ProgramRun run =
        runDemodb(QStringList{u"--driver"_s, u"QSQLITE"_s, u"--dsn"_s, dbPath, u"--readers"_s,
                              u"5"_s, u"--config-out"_s, iniPath} +
                  options);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
    // For rows without a database, fileBytes returns empty either way, so the next line checks
    // that no file was created at all.
    QCOMPARE(fileBytes(dbPath), existingDatabase);
    QCOMPARE(QFileInfo::exists(dbPath), !existingDatabase.isEmpty());
    QCOMPARE(fileBytes(iniPath), existingConfig ? ini : QByteArray());
}

void TestDemodb::checksTheConfigFolderFirst_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("readOnly");
#ifdef Q_OS_UNIX // Windows ignores the read-only attribute of a folder
    QTest::newRow("read-only folder") << u"readonly"_s << true;
#endif
    QTest::newRow("missing folder") << u"missing"_s << false;
    // library.txt is the plain file created below, so the ini path runs through a file instead of
    // a folder.
    QTest::newRow("a file in place of the folder") << u"library.txt"_s << false;
}

// A configuration that cannot be written is found before the database is touched: nothing is
// created, and the error names the file.
void TestDemodb::checksTheConfigFolderFirst()
{
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    REQUIRE_BACKEND(TestDatabase::SQLite);
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(u"library.db"_s);
    const QString iniPath = dir.filePath(folder + u"/corvex.ini"_s);
    // The text file exists in every row; only the third row uses it as the ini's folder.
    QFile text(dir.filePath(u"library.txt"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    QString user;
    if (readOnly) {
        QVERIFY(QDir(dir.path()).mkdir(folder));
        // These permissions grant read and enter for owner, group and others, but no write.
        const auto readAndEnter = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(dir.filePath(folder), readAndEnter));
        // An administrator writes into any folder; the program then runs as an ordinary user.
        if (canCreateIn(dir.filePath(folder))) {
            // The temporary folder is made writable for everyone so that "nobody" could create
            // library.db. If it is still absent afterwards, the cause is the early configuration
            // check, not a missing permission.
            QVERIFY(QFile::setPermissions(dir.path(), readAndEnter | QFile::WriteOwner |
                                                          QFile::WriteGroup | QFile::WriteOther));
            user = u"nobody"_s;
        }
    }

    const ProgramRun run = runDemodb({u"--driver"_s, u"QSQLITE"_s, u"--dsn"_s, dbPath,
                                      u"--readers"_s, u"5"_s, u"--config-out"_s, iniPath},
                                     {}, user);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"cannot write "_s + iniPath), qPrintable(run.err));
    // Finding no database proves that the configuration folder was checked before anything was
    // written to the database path.
    QVERIFY(!QFileInfo::exists(dbPath));
    QVERIFY(!QFileInfo::exists(iniPath));
}

void TestDemodb::createsPostgresDatabaseAndConfig()
{
    REQUIRE_BACKEND(TestDatabase::PostgreSQL);
    TestDatabase database(TestDatabase::PostgreSQL);
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    QTemporaryDir dir;
    const QString iniPath = dir.filePath(u"corvex.ini"_s);
    const QStringList arguments{
        u"--driver"_s,     u"QPSQL"_s,    u"--dsn"_s,        database.name(), u"--server"_s,
        database.server(), u"--user"_s,   database.user(),   u"--readers"_s,  u"30"_s,
        u"--local-id"_s,   u"44070009"_s, u"--config-out"_s, iniPath};

    // The apostrophe in the password checks that a quote character survives the round trip into
    // the ini and back.
    const ProgramRun run = runDemodb(arguments, u"s3cret'pw"_s);
    QVERIFY2(run.exitCode == 0, qPrintable(failure(run)));
    QVERIFY2(run.out.contains(u"readers         30 "_s), qPrintable(run.out));
    const IniSettings ini = readIni(iniPath);
    QCOMPARE(ini.driver, u"QPSQL"_s);
    QCOMPARE(ini.dsn, database.name());
    QCOMPARE(ini.server, database.server());
    QCOMPARE(ini.user, database.user());
    QCOMPARE(ini.password, u"s3cret'pw"_s);

    // A second run finds the tables and leaves them alone.
    QFile::remove(iniPath);
    const ProgramRun again = runDemodb(arguments);
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(u"is not empty"_s), qPrintable(again.err));
    QCOMPARE(QFileInfo::exists(iniPath), false);
    const QString name = u"demodb-pg-check"_s;
    {
        QSqlDatabase db = database.connect(name);
        QVERIFY(db.open());
        QString error;
        // The stored local identifier is read back as a number and must equal the value given to
        // --local-id.
        QCOMPARE(selectCount(
                     db, u"SELECT sys_para_value FROM sys_comm_para WHERE sys_para_code = '27'"_s,
                     &error),
                 44070009);
        QCOMPARE(selectCount(db, u"SELECT count(*) FROM reader"_s, &error), 30);
    }
    QSqlDatabase::removeDatabase(name);
}

// QTEST_GUILESS_MAIN builds a main without a GUI application; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDemodb)
#include "tst_demodb.moc"
