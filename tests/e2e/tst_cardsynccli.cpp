#include "common/gbk.h"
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

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(TestDatabase::Backend)

// cardsync --run as servers use it: exit codes, output, the shared saved settings.
class TestCardsyncCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void runsDryThenForReal();
    void selectionFailureWritesNoLog();
    void startUpFailure();
    void failedReadersWaitOnTheRetryList();
    void badCommandLines_data();
    void badCommandLines();
    void stopDuringATricklingReply();
    void oneRunAtATime_data();
    void oneRunAtATime();
    void centreDownEndsTheRunWithSeven();
    void writeFailuresEndWithSix();
    void jsonSummary_data();
    void jsonSummary();
    void jsonSummaryOfADryRun();
    void jsonSummaryOfARunThatCannotStart();

private:
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Result cardsync(const QStringList &arguments);
    QString savedLastSync() const;

    QTemporaryDir home;
};

TestCardsyncCli::Result TestCardsyncCli::cardsync(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, home.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(BINARY_DIR "/apps/cardsync/cardsync"), arguments);
    Result result;
    if (!process.waitForFinished(120000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString TestCardsyncCli::savedLastSync() const
{
    QSettings settings(home.filePath(u"Tessaly/cardsync.conf"_s), QSettings::IniFormat);
    return settings.value(u"Settings/GAutoLast"_s).toString();
}

// Each test starts without saved settings (no date window).
void TestCardsyncCli::init()
{
    QFile::remove(home.filePath(u"Tessaly/cardsync.conf"_s));
}

void TestCardsyncCli::runsDryThenForReal()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 12;
    QCOMPARE(f.setUp(options), u""_s);
    const QString config = f.database.writeConfig();

    const Result dry = cardsync({u"--run"_s, u"--dry-run"_s, u"--config"_s, config});
    QCOMPARE(dry.exitCode, 0);
    QVERIFY2(dry.out.contains(u"将注册读者："_s), qPrintable(dry.out));
    QVERIFY(f.centreReaders().isEmpty()); // nothing sent that changes the centre
    QVERIFY(QDir(f.database.folder()).entryList({u"*_general.txt"_s}).isEmpty());
    QCOMPARE(savedLastSync(), u""_s);

    const Result real = cardsync({u"--run"_s, u"--config"_s, config});
    QCOMPARE(real.exitCode, 0);
    QVERIFY2(real.out.contains(u"处理失败读者数：0"_s), qPrintable(real.out));
    QVERIFY(!f.centreReaders().isEmpty());
    QCOMPARE(QDir(f.database.folder()).entryList({u"*_general.txt"_s}).size(), 1);
    QVERIFY(!savedLastSync().isEmpty());

    // One reader, no date window: nothing left to send for it; the saved date stays.
    const QString card = *f.centreReaders().cbegin();
    const Result one = cardsync({u"--run"_s, u"--config"_s, config, u"--reader"_s, card});
    QCOMPARE(one.exitCode, 0);
    QVERIFY2(one.out.contains(u"待检查处理读者：1"_s), qPrintable(one.out));
    QVERIFY(one.out.contains(u"上载借阅记录数：0"_s));
}

void TestCardsyncCli::selectionFailureWritesNoLog()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 3;
    QCOMPARE(f.setUp(options), u""_s);
    QCOMPARE(f.execute(u"DROP TABLE reader_cert"_s), u""_s);
    QCOMPARE(f.execute(u"DROP TABLE reader"_s), u""_s);

    const Result result = cardsync({u"--run"_s, u"--config"_s, f.database.writeConfig()});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(u"reader"_s), qPrintable(result.err));
    QVERIFY(QDir(f.database.folder()).entryList({u"*_general.txt"_s, u"*_detail.txt"_s}).isEmpty());
}

void TestCardsyncCli::startUpFailure()
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(u"corvex.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[LIB-DATA]\r\nLIB_SERVER=X\r\n[X]\r\nDRIVER=QSQLITE\r\nDSN=missing.db\r\n");
    ini.close();
    QVERIFY(QDir(dir.path()).mkdir(u"LOG"_s));

    const Result result = cardsync({u"--run"_s, u"--config"_s, ini.fileName()});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(u"与数据库连接失败，启动失败！"_s), qPrintable(result.err));
    QVERIFY(!QFile::exists(dir.filePath(u"missing.db"_s)));
    // The reason is in the library's daily log.
    const QStringList logs = QDir(dir.filePath(u"LOG"_s)).entryList({u"*_Log.log"_s});
    QCOMPARE(logs.size(), 1);
    QFile log(dir.filePath(u"LOG/"_s + logs.first()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(fromGbk(log.readAll()).contains(u"missing.db"_s));

    // A configuration that names no database is reported by name and reason.
    const Result missing = cardsync({u"--run"_s, u"--config"_s, dir.filePath(u"none.ini"_s)});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains(u"配置文件 "_s + dir.filePath(u"none.ini"_s) + u" 不存在"_s),
             qPrintable(missing.err));
}

void TestCardsyncCli::failedReadersWaitOnTheRetryList()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 12;
    QCOMPARE(f.setUp(options), u""_s);
    QCOMPARE(f.createRetryTable(), u""_s);
    const QString config = f.database.writeConfig();
    const QStringList run{u"--run"_s, u"--pause-ms"_s, u"0"_s, u"--config"_s, config};

    QVERIFY(f.centre.setFaults(R"({"certsearch": [{"kind": "http500", "count": 2}]})"));
    const Result failing = cardsync(run);
    QCOMPARE(failing.exitCode, 4);
    QVERIFY2(failing.out.contains(u"处理失败读者数：2"_s), qPrintable(failing.out));
    QVERIFY(failing.out.contains(u"重试名单读者数：2\n"_s));
    QVERIFY(!savedLastSync().isEmpty()); // the two readers wait on the list, not the date
    const Result listed = cardsync({u"--retry-list"_s, u"--config"_s, config});
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.out, u"重试名单读者数：2\n"_s);

    const Result clean = cardsync(run);
    QCOMPARE(clean.exitCode, 0);
    QVERIFY2(clean.out.contains(u"待检查处理读者：2"_s), qPrintable(clean.out));
    QVERIFY(clean.out.contains(u"重试名单读者数：0\n"_s));
    QCOMPARE(f.centreMismatch(), u""_s);
}

void TestCardsyncCli::badCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why");
    QTest::newRow("unknown flag") << QStringList{u"--run"_s, u"--no-such-flag"_s}
                                  << u"no-such-flag"_s;
    QTest::newRow("pause not a number")
        << QStringList{u"--run"_s, u"--pause-ms"_s, u"abc"_s} << u"--pause-ms"_s;
    QTest::newRow("pause negative")
        << QStringList{u"--run"_s, u"--pause-ms"_s, u"-1"_s} << u"--pause-ms"_s;
    QTest::newRow("pause too long")
        << QStringList{u"--run"_s, u"--pause-ms"_s, u"60001"_s} << u"--pause-ms"_s;
    QTest::newRow("since not a date")
        << QStringList{u"--run"_s, u"--since"_s, u"garbage"_s} << u"--since"_s;
    QTest::newRow("since an impossible day")
        << QStringList{u"--run"_s, u"--since"_s, u"2026-02-30"_s} << u"--since"_s;
    QTest::newRow("dry run without --run") << QStringList{u"--dry-run"_s} << u"--dry-run"_s;
    QTest::newRow("reader without --run") << QStringList{u"--reader"_s, u"X"_s} << u"--reader"_s;
    QTest::newRow("library without --run") << QStringList{u"--library"_s, u"1"_s} << u"--library"_s;
    QTest::newRow("since without --run") << QStringList{u"--since"_s, u""_s} << u"--since"_s;
    QTest::newRow("json without --run") << QStringList{u"--json"_s} << u"--json"_s;
    QTest::newRow("stray argument") << QStringList{u"--run"_s, u"extra"_s} << u"extra"_s;
}

// A command line that cannot mean what was meant does nothing and says why (exit 64).
void TestCardsyncCli::badCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    const Result result = cardsync(arguments);
    QCOMPARE(result.exitCode, 64);
    QVERIFY2(result.err.contains(why), qPrintable(result.err));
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
    process.start(QStringLiteral(BINARY_DIR "/apps/cardsync/cardsync"),
                  {u"--run"_s, u"--config"_s, f.database.writeConfig()});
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
    first.start(QStringLiteral(BINARY_DIR "/apps/cardsync/cardsync"),
                {u"--run"_s, u"--config"_s, config});
    QVERIFY(first.waitForStarted());
    // The first run holds its locks once it waits on the centre.
    QTRY_VERIFY_WITH_TIMEOUT(
        f.centre.control("GET", "/control/requests").value(u"requests"_s).toArray().size() == 1,
        20000);

    const Result second = cardsync({u"--run"_s, u"--config"_s, otherFolder ? otherConfig : config});
    QCOMPARE(second.exitCode, 5);
    QVERIFY2(second.err.contains(why), qPrintable(second.err));
    QCOMPARE(f.centre.control("GET", "/control/requests").value(u"requests"_s).toArray().size(),
             1); // the second run sent nothing

    // Killed, the first run leaves its lock file behind; it blocks nobody.
    first.kill();
    QVERIFY(first.waitForFinished());
    f.centre.control("DELETE", "/control/faults");
    const Result third = cardsync({u"--run"_s, u"--pause-ms"_s, u"0"_s, u"--config"_s, config});
    QCOMPARE(third.exitCode, 0);
}

void TestCardsyncCli::centreDownEndsTheRunWithSeven()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 12;
    QCOMPARE(f.setUp(options), u""_s);
    QVERIFY(f.centre.stop());
    const Result result =
        cardsync({u"--run"_s, u"--pause-ms"_s, u"0"_s, u"--config"_s, f.database.writeConfig()});
    QCOMPARE(result.exitCode, 7);
    QVERIFY2(result.err.contains(u"中心连续无应答，运行提前结束：无法连接中心"_s),
             qPrintable(result.err));
    QVERIFY(result.out.contains(u"最后同步时间未更新"_s));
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
    const Result full = cardsync(run);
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
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, notAFolder);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(BINARY_DIR "/apps/cardsync/cardsync"), run);
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 6);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(u"无法写入设置"_s));
}

namespace {

// The summary on standard output as one JSON object; an empty object when it is not exactly that.
QJsonObject parsedSummary(const QString &out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() || out.count(u'\n') != 1)
        return {};
    return document.object();
}

} // namespace

void TestCardsyncCli::jsonSummary_data()
{
    QTest::addColumn<QString>("faults"); // the centre's fault plan; "down": the centre is stopped
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("complaint"); // on standard error; "" for nothing there
    QTest::newRow("every reader through") << u""_s << 0 << u"completed"_s << u""_s;
    QTest::newRow("two readers failed") << uR"({"certsearch": [{"kind": "http500", "count": 2}]})"_s
                                        << 4 << u"readersFailed"_s << u""_s;
    QTest::newRow("centre down") << u"down"_s << 7 << u"centreDown"_s << u"中心连续无应答"_s;
}

// --json: one JSON object whose counters are what reached the centre and the retry list, whose
// exit code is the process's, and no progress on standard output.
void TestCardsyncCli::jsonSummary()
{
    QFETCH(QString, faults);
    QFETCH(int, exitCode);
    QFETCH(QString, status);
    QFETCH(QString, complaint);
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 12;
    QCOMPARE(f.setUp(options), u""_s);
    QCOMPARE(f.createRetryTable(), u""_s);
    const bool down = faults == u"down"_s;
    if (down)
        QVERIFY(f.centre.stop());
    else if (!faults.isEmpty())
        QVERIFY(f.centre.setFaults(faults.toUtf8()));

    const Result result = cardsync({u"--run"_s, u"--json"_s, u"--pause-ms"_s, u"0"_s, u"--config"_s,
                                    f.database.writeConfig()});
    QCOMPARE(result.exitCode, exitCode);
    const QJsonObject summary = parsedSummary(result.out);
    QVERIFY2(!summary.isEmpty(), qPrintable(result.out));
    QCOMPARE(summary.value(u"exitCode"_s).toInt(-1), result.exitCode);
    QCOMPARE(summary.value(u"status"_s).toString(), status);
    QVERIFY2(complaint.isEmpty() ? result.err.isEmpty() : result.err.contains(complaint),
             qPrintable(result.err));

    // What the centre received (a stopped centre received nothing).
    QMap<QString, int> sent;
    if (!down) {
        for (const QStringList &request : f.takeRequests())
            ++sent[request.first()];
    }
    const QJsonObject counters = summary.value(u"counters"_s).toObject();
    QCOMPARE(counters.value(u"readers"_s).toInt(-1),
             int(f.rows(u"select cert_id from reader a where "_s + SyncFixture::DefaultSelection)
                     .size()));
    QCOMPARE(counters.value(u"readersChanged"_s).toInt(-1), sent.value(u"certregist"_s));
    QCOMPARE(counters.value(u"loansUploaded"_s).toInt(-1), sent.value(u"force_lend"_s));
    QCOMPARE(counters.value(u"returnsCleared"_s).toInt(-1), sent.value(u"del_ret"_s));
    QCOMPARE(counters.value(u"historyUploaded"_s).toInt(-1), sent.value(u"force_ret"_s));
    const int listed =
        int(f.rows(u"select error_string from lt_up_error where error_id = 'CS'"_s).size());
    QCOMPARE(summary.value(u"retryList"_s).toInt(-1), listed);
    QCOMPARE(summary.value(u"failedReaders"_s).toInt(-1), listed);
    QVERIFY(summary.value(u"durationSeconds"_s).isDouble());
    const QJsonObject logs = summary.value(u"logs"_s).toObject();
    for (const QString &log : {u"general"_s, u"detail"_s}) {
        const QString path = logs.value(log).toString();
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(f.database.folder()).absoluteFilePath());
    }
}

// --json --dry-run: the summary lists the planned changes, as many of each kind as its
// counters say; the centre learns nothing and no log is written.
void TestCardsyncCli::jsonSummaryOfADryRun()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 12;
    QCOMPARE(f.setUp(options), u""_s);
    const Result result = cardsync({u"--run"_s, u"--json"_s, u"--dry-run"_s, u"--pause-ms"_s,
                                    u"0"_s, u"--config"_s, f.database.writeConfig()});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject summary = parsedSummary(result.out);
    QVERIFY2(!summary.isEmpty(), qPrintable(result.out));
    QVERIFY(summary.value(u"dryRun"_s).toBool());

    QMap<QString, int> planned; // by kind, the text before the card
    for (const QJsonValue &line : summary.value(u"planned"_s).toArray())
        ++planned[line.toString().section(u'：', 0, 0)];
    const QJsonObject counters = summary.value(u"counters"_s).toObject();
    QVERIFY(counters.value(u"historyUploaded"_s).toInt() > 0);
    QCOMPARE(planned.value(u"将注册读者"_s), counters.value(u"readers"_s).toInt(-1));
    QCOMPARE(planned.value(u"将上载借阅记录"_s), counters.value(u"loansUploaded"_s).toInt(-1));
    QCOMPARE(planned.value(u"将清理还书记录"_s), counters.value(u"returnsCleared"_s).toInt(-1));
    QCOMPARE(planned.value(u"将上载借阅历史记录"_s),
             counters.value(u"historyUploaded"_s).toInt(-1));
    QVERIFY(f.centreReaders().isEmpty());
    QVERIFY(summary.value(u"logs"_s).toObject().value(u"general"_s).isNull());
}

// A run that cannot start still gives monitoring its object: nothing done, no logs.
void TestCardsyncCli::jsonSummaryOfARunThatCannotStart()
{
    QTemporaryDir dir;
    const Result result =
        cardsync({u"--run"_s, u"--json"_s, u"--config"_s, dir.filePath(u"none.ini"_s)});
    QCOMPARE(result.exitCode, 1);
    const QJsonObject summary = parsedSummary(result.out);
    QVERIFY2(!summary.isEmpty(), qPrintable(result.out));
    QCOMPARE(summary.value(u"exitCode"_s).toInt(-1), 1);
    QCOMPARE(summary.value(u"status"_s).toString(), u"startUpFailed"_s);
    QCOMPARE(summary.value(u"counters"_s).toObject().value(u"readers"_s).toInt(-1), 0);
    QVERIFY(summary.value(u"retryList"_s).isNull());
    const QJsonObject logs = summary.value(u"logs"_s).toObject();
    QVERIFY(logs.value(u"general"_s).isNull());
    QVERIFY(logs.value(u"detail"_s).isNull());
    QVERIFY2(result.err.contains(u"不存在"_s), qPrintable(result.err));
}

QTEST_GUILESS_MAIN(TestCardsyncCli)
#include "tst_cardsynccli.moc"
