#include "common/text/gbk.h"
#include "programrun.h"
#include "sync/savedsettings.h"
#include "syncfixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(TestDatabase::Backend)

// The cardsync program as servers run it: its exit codes and output, stop signals, a second
// process beside a run, a full disk, the per-user saved settings. The exit codes and summaries
// of every way a run ends are tested in process (tst_cardsynccommand).
class TestCardsyncCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void runsDryThenForReal();
    void refusesWithoutRunning_data();
    void refusesWithoutRunning();
    void stopDuringATricklingReply();
    void oneRunAtATime_data();
    void oneRunAtATime();
    void writeFailuresEndWithSix();
    void readOnlyLibraryFolder();
    void withoutADisplay();

private:
    ProgramRun cardsync(const QStringList &arguments);
    QString savedLastSync() const;

    QTemporaryDir home;
};

const QString Program = QStringLiteral(BINARY_DIR "/apps/cardsync/cardsync");

ProgramRun TestCardsyncCli::cardsync(const QStringList &arguments)
{
    return runProgram(Program, arguments, {{u"XDG_CONFIG_HOME"_s, home.path()}});
}

// The programs' per-user settings store, as the programs started here find it.
void TestCardsyncCli::initTestCase()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
}

QString TestCardsyncCli::savedLastSync() const
{
    QSettings store = savedSettingsStore();
    return SavedSettings::load(store).GAutoLast;
}

// Each test starts without saved settings (no date window).
void TestCardsyncCli::init()
{
    QFile::remove(savedSettingsStore().fileName());
}

void TestCardsyncCli::runsDryThenForReal()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 12;
    QCOMPARE(f.setUp(options), u""_s);
    const QString config = f.database.writeConfig();

    const ProgramRun dry = cardsync({u"--run"_s, u"--dry-run"_s, u"--config"_s, config});
    QCOMPARE(dry.exitCode, 0);
    QVERIFY2(dry.out.contains(u"将注册读者："_s), qPrintable(dry.out));
    QVERIFY(f.centreReaders().isEmpty()); // nothing sent that changes the centre
    QVERIFY(QDir(f.database.folder()).entryList({u"*_general.txt"_s}).isEmpty());
    QCOMPARE(savedLastSync(), u""_s);

    const ProgramRun real = cardsync({u"--run"_s, u"--config"_s, config});
    QCOMPARE(real.exitCode, 0);
    QVERIFY2(real.out.contains(u"处理失败读者数：0"_s), qPrintable(real.out));
    QVERIFY(!f.centreReaders().isEmpty());
    QCOMPARE(QDir(f.database.folder()).entryList({u"*_general.txt"_s}).size(), 1);
    QVERIFY(!savedLastSync().isEmpty());

    // One reader, no date window: nothing left to send for it; the saved date stays.
    const QString card = *f.centreReaders().cbegin();
    const ProgramRun one = cardsync({u"--run"_s, u"--config"_s, config, u"--reader"_s, card});
    QCOMPARE(one.exitCode, 0);
    QVERIFY2(one.out.contains(u"待检查处理读者：1"_s), qPrintable(one.out));
    QVERIFY(one.out.contains(u"上载借阅记录数：0"_s));
}

void TestCardsyncCli::refusesWithoutRunning_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("why");
    QTest::newRow("bad command line")
        << QStringList{u"--run"_s, u"--since"_s, u"garbage"_s} << 64 << u"--since"_s;
    QTest::newRow("no configuration")
        << QStringList{u"--run"_s, u"--config"_s, u"/nonexistent/corvex.ini"_s} << 1
        << u"配置文件 /nonexistent/corvex.ini 不存在"_s;
}

// The program itself ends with the command's exit code and its reason on standard error.
void TestCardsyncCli::refusesWithoutRunning()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, why);
    const ProgramRun run = cardsync(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(why), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

// A reply of a few bytes, one every 15 s, would hold each request for minutes: a stop
// request ends the run at once, with its end lines written.
void TestCardsyncCli::stopDuringATricklingReply()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 3;
    QCOMPARE(f.setUp(options), u""_s);
    QVERIFY(f.centre.setFaults(R"({"certsearch": [{"kind": "trickle", "ms": 15000,
                                                   "count": "always"}]})"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, home.path());
    process.setProcessEnvironment(env);
    process.start(Program, {u"--run"_s, u"--config"_s, f.database.writeConfig()});
    QVERIFY(process.waitForStarted());
    // Once the first look-up waits on the centre, ask the run to stop.
    QTRY_VERIFY_WITH_TIMEOUT(
        f.centre.control("GET", "/control/requests").value(u"requests"_s).toArray().size() == 1,
        20000);
    ::kill(pid_t(process.processId()), SIGTERM);
    // The reply would take minutes; the run ends long before.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 3);
    const QStringList details = QDir(f.database.folder()).entryList({u"*_detail.txt"_s});
    QCOMPARE(details.size(), 1);
    QFile detail(f.database.folder() + u'/' + details.first());
    QVERIFY(detail.open(QIODevice::ReadOnly));
    const QString text = fromGbk(detail.readAll());
    QVERIFY2(text.endsWith(u"  ==========End\r\n"_s), qPrintable(text));
    QVERIFY(text.contains(u"原因：运行中止，请求未完成\r\n"_s));
}

void TestCardsyncCli::oneRunAtATime_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<bool>("otherFolder"); // the second run from another program folder
    QTest::addColumn<QString>("why");
    QTest::newRow("same folder") << TestDatabase::SQLite << false << u"锁文件"_s;
    QTest::newRow("same SQLite file, another folder")
        << TestDatabase::SQLite << true << u"同一数据库"_s;
    QTest::newRow("same PostgreSQL database, another folder")
        << TestDatabase::PostgreSQL << true << u"同一数据库"_s;
}

// A second run is refused while one holds the lock; a lock left by a killed run is not.
void TestCardsyncCli::oneRunAtATime()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(bool, otherFolder);
    QFETCH(QString, why);
    REQUIRE_BACKEND(backend);
    SyncFixture f(backend);
    DemoOptions options;
    options.readers = 3;
    QCOMPARE(f.setUp(options), u""_s);
    const QString config = f.database.writeConfig();
    QTemporaryDir elsewhere;
    const QString otherConfig = elsewhere.filePath(u"corvex.ini"_s);
    QVERIFY(QFile::copy(config, otherConfig));
    QVERIFY(QDir(elsewhere.path()).mkdir(u"LOG"_s));
    QVERIFY(f.centre.setFaults(R"({"certsearch": [{"kind": "delay", "ms": 600000}]})"));

    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, home.path());
    first.setProcessEnvironment(env);
    first.start(Program, {u"--run"_s, u"--config"_s, config});
    QVERIFY(first.waitForStarted());
    // The first run holds its locks once it waits on the centre.
    QTRY_VERIFY_WITH_TIMEOUT(
        f.centre.control("GET", "/control/requests").value(u"requests"_s).toArray().size() == 1,
        20000);

    const ProgramRun second =
        cardsync({u"--run"_s, u"--config"_s, otherFolder ? otherConfig : config});
    QCOMPARE(second.exitCode, 5);
    QVERIFY2(second.err.contains(why), qPrintable(second.err));
    QCOMPARE(f.centre.control("GET", "/control/requests").value(u"requests"_s).toArray().size(),
             1); // the second run sent nothing

    // Killed, the first run leaves its lock file behind; it blocks nobody.
    first.kill();
    QVERIFY(first.waitForFinished());
    f.centre.control("DELETE", "/control/faults");
    const ProgramRun third = cardsync({u"--run"_s, u"--pause-ms"_s, u"0"_s, u"--config"_s, config});
    QCOMPARE(third.exitCode, 0);
}

// A full disk (the logs lead to /dev/full) and a settings store that cannot be written: the
// run says so, claims no log it could not write, and exits 6.
void TestCardsyncCli::writeFailuresEndWithSix()
{
    QVERIFY(QFile::exists(u"/dev/full"_s));
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 3;
    QCOMPARE(f.setUp(options), u""_s);
    const QString config = f.database.writeConfig();
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    for (const QString &log : {u"_general.txt"_s, u"_detail.txt"_s})
        QVERIFY(QFile::link(u"/dev/full"_s, f.database.folder() + u'/' + today + log));

    const QStringList run{u"--run"_s, u"--pause-ms"_s, u"0"_s, u"--config"_s, config};
    const ProgramRun full = cardsync(run);
    QCOMPARE(full.exitCode, 6);
    QVERIFY2(full.err.contains(u"无法写入日志 "_s), qPrintable(full.err));
    QVERIFY2(full.out.contains(u"日志：未能完整写入"_s), qPrintable(full.out));
    QVERIFY(!full.out.contains(u"日志："_s + f.database.folder()));

    // The logs can be written again; the saved settings cannot.
    for (const QString &log : {u"_general.txt"_s, u"_detail.txt"_s})
        QVERIFY(QFile::remove(f.database.folder() + u'/' + today + log));
    QTemporaryDir blocked;
    const QString notAFolder = blocked.filePath(u"config"_s);
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const ProgramRun unsaved = runProgram(Program, run, {{u"XDG_CONFIG_HOME"_s, notAFolder}});
    QCOMPARE(unsaved.exitCode, 6);
    QVERIFY2(unsaved.err.contains(u"无法写入设置"_s), qPrintable(unsaved.err));
}

// The library's SQLite file in a folder the run cannot write (as root: without the capability
// to override file permissions): the database lock and the retry list cannot be written. The
// run is a failure with its own exit code and the reason on standard error, in its JSON
// summary and in --status.
void TestCardsyncCli::readOnlyLibraryFolder()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 6;
    QCOMPARE(f.setUp(options), u""_s);
    QCOMPARE(f.createRetryTable(), u""_s);
    QVERIFY(f.centre.setFaults(
        R"({"certregist": [{"kind": "refuse", "reason": "证件已挂失", "count": 2}]})"));
    // The program folder (logs, lock file) is elsewhere and can be written.
    QTemporaryDir programFolder;
    const QString config = programFolder.filePath(u"corvex.ini"_s);
    QVERIFY(QFile::copy(f.database.writeConfig(), config));
    QVERIFY(QDir(programFolder.path()).mkdir(u"LOG"_s));
    const QStringList run{u"--run"_s, u"--json"_s, u"--pause-ms"_s, u"0"_s, u"--config"_s, config};
    QCOMPARE(cardsync(run).exitCode, 4); // two readers wait on the retry list
    f.centre.control("DELETE", "/control/faults");

    const QString folder = f.database.folder();
    const QString database = folder + u"/library.db"_s;
    QFile::remove(database + u".cardsync-lock"_s); // the folder never let anyone make it
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(database, readOnly));
    QVERIFY(QFile::setPermissions(folder, readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                              QFileDevice::ExeOther));
    const auto writable = qScopeGuard([&] {
        QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner);
        QFile::setPermissions(database, readOnly | QFileDevice::WriteOwner);
    });
    QStringList command{Program};
    QString program = Program;
    if (geteuid() == 0) {
        program = u"setpriv"_s;
        command.prepend(u"--bounding-set=-dac_override,-dac_read_search,-fowner"_s);
    } else {
        command.removeFirst();
    }
    const ProgramRun failed =
        runProgram(program, command + run, {{u"XDG_CONFIG_HOME"_s, home.path()}});
    QCOMPARE(failed.exitCode, 8);
    QVERIFY2(failed.err.contains(u"readonly database"_s), qPrintable(failed.err));
    QVERIFY2(failed.err.contains(u"无法取得数据库同步锁"_s), qPrintable(failed.err));
    const QJsonObject summary = QJsonDocument::fromJson(failed.out.toUtf8()).object();
    QCOMPARE(summary.value(u"status"_s).toString(), u"databaseWriteFailed"_s);
    QCOMPARE(summary.value(u"exitCode"_s).toInt(), 8);
    QCOMPARE(summary.value(u"failedReaders"_s).toInt(-1), 0);
    QCOMPARE(summary.value(u"retryList"_s).toInt(-1), 2); // the rows could not be removed
    const QJsonArray problems = summary.value(u"problems"_s).toArray();
    QCOMPARE(problems.size(), 2);
    QVERIFY2(problems[0].toString().startsWith(u"无法取得数据库同步锁："_s),
             qPrintable(failed.out));
    QVERIFY2(
        problems[1].toString().startsWith(u"重试名单写入失败 2 次，首次：移出重试名单失败："_s),
        qPrintable(failed.out));

    const ProgramRun status = cardsync({u"--status"_s, u"--config"_s, config});
    QCOMPARE(status.exitCode, 8);
    QVERIFY2(status.out.contains(u"结果：databaseWriteFailed（退出码 8）\n"_s),
             qPrintable(status.out));
    QVERIFY2(status.out.contains(u"readonly database"_s), qPrintable(status.out));
}

// Without options and without a display the program says how to run without its window and
// exits 64: no abort from a window system that is not there.
void TestCardsyncCli::withoutADisplay()
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        env.remove(name);
    env.insert(u"XDG_CONFIG_HOME"_s, home.path());
    process.setProcessEnvironment(env);
    process.start(Program, {});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 64);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(u"--run"_s) && err.contains(u"--status"_s), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestCardsyncCli)
#include "tst_cardsynccli.moc"
