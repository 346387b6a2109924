#include "apps/cardsync/cli/cardsynccommand.h"
#include "apps/cardsync/cli/settingsplace.h"
#include "common/platform/desktopwindow.h"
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
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// What a row of the exit-code table prepares before the run.
enum class Situation
{
    Clean,            // every reader goes through
    TwoRefused,       // the centre refuses the first two registrations
    CentreStopped,    // the centre is not running
    NoDatabase,       // the configuration names a database file that does not exist
    NoReaderTables,   // the reader selection cannot run
    StopRequested,    // a stop is asked for before the first reader
    LockHeld,         // another run holds the program folder's lock file
    LogsOnAFullDisk,  // both logs lead to /dev/full
    SettingsReadOnly, // the saved settings cannot be written
};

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

Q_DECLARE_METATYPE(Situation)

// cardsync's terminal commands called in this process, with the output, error and saved
// settings of the test: every exit code and its summary.
class TestCardsyncCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exitCodes_data();
    void exitCodes();
    void badCommandLines_data();
    void badCommandLines();
    void startUpFailureIsLogged();
    void versionAndTheBuildWithoutWindows();
    void failedReadersWaitOnTheRetryList();
    void jsonSummaryCountsWhatTheCentreReceived_data();
    void jsonSummaryCountsWhatTheCentreReceived();
    void jsonSummaryOfADryRun();
    void statusOfTheLastRun_data();
    void statusOfTheLastRun();
    void statusOfADamagedRecord_data();
    void statusOfADamagedRecord();
    void withoutADisplay();
    void settingsPlace_data();
    void settingsPlace();
    void displayAvailable_data();
    void displayAvailable();

private:
    ProgramRun cardsync(const QStringList &arguments, const QString &settingsFile = {});
    QString savedLastSync();
    // Prepares the situation of a row on the fixture; "" or why it could not.
    QString prepare(Situation situation, SyncFixture &f);
    // A SQLite library of this many readers beside a running centre; null when it cannot be
    // set up (the test then fails).
    static std::unique_ptr<SyncFixture> library(int readers);
    // Runs the command with these arguments in the tests' settings store: its exit code and
    // what it wrote to standard error.
    std::pair<int, QString> execute(CardsyncCommand &command, const QStringList &arguments);

    QTemporaryDir m_home;
    TestPacing m_pacing;
    std::unique_ptr<QLockFile> m_otherRun;
};

// Each test starts without saved settings (no date window), without a run recorded and with
// nobody asking to stop.
void TestCardsyncCommand::init()
{
    QFile::remove(m_home.filePath(u"cardsync.conf"_s));
    QFile::remove(m_home.filePath(u"cardsync-last-run.json"_s));
    m_pacing.stop = false;
    m_otherRun.reset();
}

ProgramRun TestCardsyncCommand::cardsync(const QStringList &arguments, const QString &settingsFile)
{
    ProgramRun run;
    QSettings store(settingsFile.isEmpty() ? m_home.filePath(u"cardsync.conf"_s) : settingsFile,
                    QSettings::IniFormat);
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    CardsyncCommand command;
    run.exitCode = command.execute(QStringList{u"cardsync"_s} + arguments,
                                   {store, false, &m_pacing}, out, err);
    out.flush();
    err.flush();
    return run;
}

QString TestCardsyncCommand::savedLastSync()
{
    QSettings store(m_home.filePath(u"cardsync.conf"_s), QSettings::IniFormat);
    return SavedSettings::load(store).GAutoLast;
}

std::unique_ptr<SyncFixture> TestCardsyncCommand::library(int readers)
{
    auto f = std::make_unique<SyncFixture>(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = readers;
    if (const QString why = f->setUp(options); !why.isEmpty()) {
        qWarning() << why;
        return nullptr;
    }
    return f;
}

QString TestCardsyncCommand::prepare(Situation situation, SyncFixture &f)
{
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    switch (situation) {
    case Situation::TwoRefused:
        return f.centre.setFaults(
                   R"({"certregist": [{"kind": "refuse", "reason": "证件已挂失", "count": 2}]})")
                   ? QString()
                   : u"no fault plan"_s;
    case Situation::CentreStopped:
        return f.centre.stop() ? QString() : u"the centre does not stop"_s;
    case Situation::NoDatabase:
        return QFile::remove(f.database.folder() + u"/library.db"_s) ? QString()
                                                                     : u"no database file"_s;
    case Situation::NoReaderTables:
        return f.execute(u"DROP TABLE reader_cert"_s) + f.execute(u"DROP TABLE reader"_s);
    case Situation::StopRequested:
        m_pacing.stop = true;
        return {};
    case Situation::LockHeld:
        m_otherRun = std::make_unique<QLockFile>(f.database.folder() + u"/cardsync.lock"_s);
        return m_otherRun->tryLock() ? QString() : u"the lock file is taken"_s;
    case Situation::LogsOnAFullDisk:
        for (const QString &log : {u"_general.txt"_s, u"_detail.txt"_s}) {
            if (!QFile::link(u"/dev/full"_s, f.database.folder() + u'/' + today + log))
                return u"no link to /dev/full"_s;
        }
        return {};
    case Situation::Clean:
    case Situation::SettingsReadOnly:
        break;
    }
    return {};
}

void TestCardsyncCommand::exitCodes_data()
{
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("summaryLine"); // a line of the summary for people; "" for no summary
    QTest::addColumn<QString>("complaint");   // on the error stream; "" for nothing there
    QTest::addColumn<QString>("status");      // of the JSON summary
    const struct
    {
        const char *name;
        Situation situation;
        int exitCode;
        QString summaryLine;
        QString complaint;
        QString status;
    } rows[] = {
        {"every reader through", Situation::Clean, 0, u"处理失败读者数：0"_s, u""_s,
         u"completed"_s},
        {"start-up failed", Situation::NoDatabase, 1, u""_s, u"与数据库连接失败，启动失败！"_s,
         u"startUpFailed"_s},
        {"selection failed", Situation::NoReaderTables, 2, u""_s, u"读者选择失败："_s,
         u"selectionFailed"_s},
        {"stopped", Situation::StopRequested, 3, u"最后同步时间未更新，仍为：尚无"_s,
         u"运行已中止"_s, u"cancelled"_s},
        {"two readers failed", Situation::TwoRefused, 4, u"重试名单读者数：2"_s, u""_s,
         u"readersFailed"_s},
        {"locked", Situation::LockHeld, 5, u""_s, u"锁文件"_s, u"locked"_s},
        {"logs on a full disk", Situation::LogsOnAFullDisk, 6, u"日志：未能完整写入"_s,
         u"无法写入日志 "_s, u"writeFailed"_s},
        {"settings read-only", Situation::SettingsReadOnly, 6, u"最后同步时间："_s,
         u"无法写入设置"_s, u"writeFailed"_s},
        {"centre down", Situation::CentreStopped, 7, u"最后同步时间未更新，仍为：尚无"_s,
         u"中心连续无应答，运行提前结束：无法连接中心"_s, u"centreDown"_s},
    };
    for (const auto &row : rows) {
#ifdef Q_OS_WIN
        if (row.situation == Situation::LogsOnAFullDisk)
            continue; // Windows has no /dev/full
#endif
        for (const bool json : {false, true}) {
            QTest::addRow("%s%s", row.name, json ? ", json" : "")
                << row.situation << json << row.exitCode << row.summaryLine << row.complaint
                << row.status;
        }
    }
}

// Each way a run ends: its exit code, the summary line that tells it, what the error stream
// says, and the JSON summary's status and exit code. A run that did not get under way (no
// summary for people) writes no log.
void TestCardsyncCommand::exitCodes()
{
    QFETCH(Situation, situation);
    QFETCH(bool, json);
    QFETCH(int, exitCode);
    QFETCH(QString, summaryLine);
    QFETCH(QString, complaint);
    QFETCH(QString, status);
    const std::unique_ptr<SyncFixture> fixture = library(12);
    QVERIFY(fixture);
    SyncFixture &f = *fixture;
    QCOMPARE(f.createRetryTable(), u""_s);
    const QString config = f.database.writeConfig();
    QCOMPARE(prepare(situation, f), u""_s);
    QTemporaryDir blocked;
    const QString notAFolder = blocked.filePath(u"file"_s);
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList arguments{u"--run"_s, u"--pause-ms"_s, u"0"_s, u"--config"_s, config};
    if (json)
        arguments.append(u"--json"_s);
    const ProgramRun run = cardsync(arguments, situation == Situation::SettingsReadOnly
                                                   ? notAFolder + u"/cardsync.conf"_s
                                                   : QString());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(complaint.isEmpty() ? run.err.isEmpty() : run.err.contains(complaint),
             qPrintable(run.err));
    if (json) {
        const QJsonObject summary = parsedSummary(run.out);
        QVERIFY2(!summary.isEmpty(), qPrintable(run.out));
        QCOMPARE(summary.value(u"status"_s).toString(), status);
        QCOMPARE(summary.value(u"exitCode"_s).toInt(-1), exitCode);
    } else if (summaryLine.isEmpty()) {
        QVERIFY2(!run.out.contains(u"处理失败读者数："_s), qPrintable(run.out));
    } else {
        QVERIFY2(run.out.split(u'\n').filter(summaryLine).size() == 1, qPrintable(run.out));
    }
    if (summaryLine.isEmpty()) {
        QCOMPARE(QDir(f.database.folder()).entryList({u"*_general.txt"_s, u"*_detail.txt"_s}),
                 QStringList());
    }
}

void TestCardsyncCommand::badCommandLines_data()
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
    QTest::newRow("run and retry list")
        << QStringList{u"--run"_s, u"--retry-list"_s} << u"cannot be used together"_s;
}

// A command line that cannot mean what was meant does nothing and says why (exit 64).
void TestCardsyncCommand::badCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    const ProgramRun run = cardsync(arguments);
    QCOMPARE(run.exitCode, 64);
    QVERIFY2(run.err.contains(why), qPrintable(run.err));
    QVERIFY(run.err.endsWith(u"\nTry cardsync --help.\n"_s));
    QCOMPARE(run.out, QString());
    QVERIFY(!QFile::exists(m_home.filePath(u"cardsync.conf"_s)));
}

// --version in either build; without options, a build without windows says it has none and
// does nothing (the window build opens its window instead, before any command runs).
void TestCardsyncCommand::versionAndTheBuildWithoutWindows()
{
    const ProgramRun version = cardsync({u"--version"_s});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(
        QRegularExpression(u"^cardsync \\d+\\.\\d+(\\.\\d+)?\n$"_s).match(version.out).hasMatch(),
        qPrintable(version.out));

    CardsyncCommand terminalOnly(CardsyncCommand::Window::NotBuilt);
    QVERIFY(!terminalOnly.opensWindow({u"cardsync"_s}));
    const auto [exitCode, err] = execute(terminalOnly, {u"cardsync"_s});
    QCOMPARE(exitCode, 64);
    QVERIFY2(err.contains(u"this build has no window: use --run, --status or --retry-list"_s),
             qPrintable(err));
    QVERIFY(!QFile::exists(m_home.filePath(u"cardsync.conf"_s)));
}

void TestCardsyncCommand::startUpFailureIsLogged()
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(u"corvex.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[LIB-DATA]\r\nLIB_SERVER=X\r\n[X]\r\nDRIVER=QSQLITE\r\nDSN=missing.db\r\n");
    ini.close();
    QVERIFY(QDir(dir.path()).mkdir(u"LOG"_s));

    const ProgramRun run = cardsync({u"--run"_s, u"--config"_s, ini.fileName()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"与数据库连接失败，启动失败！"_s), qPrintable(run.err));
    QVERIFY(!QFile::exists(dir.filePath(u"missing.db"_s)));
    // The reason is in the library's daily log.
    const QStringList logs = QDir(dir.filePath(u"LOG"_s)).entryList({u"*_Log.log"_s});
    QCOMPARE(logs.size(), 1);
    QFile log(dir.filePath(u"LOG/"_s + logs.first()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(fromGbk(log.readAll()).contains(u"missing.db"_s));

    // A configuration without its database section is a failed connection, its reason on a
    // second line of the message and of the log.
    QFile noSection(dir.filePath(u"nosection.ini"_s));
    QVERIFY(noSection.open(QIODevice::WriteOnly));
    noSection.write("[LIB-DATA]\r\nLIB_SERVER=X\r\n");
    noSection.close();
    QVERIFY(log.remove());
    const ProgramRun sectionless = cardsync({u"--run"_s, u"--config"_s, noSection.fileName()});
    QCOMPARE(sectionless.exitCode, 1);
    const QString reason = u"配置文件 "_s + noSection.fileName() + u" 缺少数据库段 [X]"_s;
    QVERIFY2(sectionless.err.contains(u"error: 与数据库连接失败，启动失败！\n"_s + reason + u'\n'),
             qPrintable(sectionless.err));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList logged = fromGbk(log.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(logged.size(), 2);
    QVERIFY2(logged[0].endsWith(u";与数据库连接失败，启动失败！"_s), qPrintable(logged[0]));
    QVERIFY2(logged[1].endsWith(u';' + reason), qPrintable(logged[1]));

    // A driver this installation lacks is named with those it has.
    QFile noDriver(dir.filePath(u"nodriver.ini"_s));
    QVERIFY(noDriver.open(QIODevice::WriteOnly));
    noDriver.write("[LIB-DATA]\r\nLIB_SERVER=X\r\n[X]\r\nDRIVER=QNOSUCH\r\nDSN=x\r\n");
    noDriver.close();
    const ProgramRun driverless = cardsync({u"--run"_s, u"--config"_s, noDriver.fileName()});
    QCOMPARE(driverless.exitCode, 1);
    QVERIFY2(driverless.err.contains(
                 u"error: 与数据库连接失败，启动失败！\n数据库驱动 QNOSUCH 未安装（已安装："_s),
             qPrintable(driverless.err));
    QVERIFY2(driverless.err.contains(u"QSQLITE"_s), qPrintable(driverless.err));

    // A configuration that is missing is reported by name and reason; the JSON summary still
    // gives monitoring its object: nothing done, no logs.
    const ProgramRun missing =
        cardsync({u"--run"_s, u"--json"_s, u"--config"_s, dir.filePath(u"none.ini"_s)});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains(u"与数据库连接失败，启动失败！\n配置文件 "_s +
                                  dir.filePath(u"none.ini"_s) + u" 不存在"_s),
             qPrintable(missing.err));
    const QJsonObject summary = parsedSummary(missing.out);
    QVERIFY2(!summary.isEmpty(), qPrintable(missing.out));
    QCOMPARE(summary.value(u"counters"_s).toObject().value(u"readers"_s).toInt(-1), 0);
    QVERIFY(summary.value(u"retryList"_s).isNull());
    const QJsonObject logPaths = summary.value(u"logs"_s).toObject();
    QVERIFY(logPaths.value(u"general"_s).isNull());
    QVERIFY(logPaths.value(u"detail"_s).isNull());
}

void TestCardsyncCommand::failedReadersWaitOnTheRetryList()
{
    const std::unique_ptr<SyncFixture> fixture = library(12);
    QVERIFY(fixture);
    SyncFixture &f = *fixture;
    QCOMPARE(f.createRetryTable(), u""_s);
    QCOMPARE(prepare(Situation::TwoRefused, f), u""_s);
    const QString config = f.database.writeConfig();
    const QStringList run{u"--run"_s, u"--pause-ms"_s, u"0"_s, u"--config"_s, config};

    const ProgramRun failing = cardsync(run);
    QCOMPARE(failing.exitCode, 4);
    QVERIFY2(failing.out.contains(u"处理失败读者数：2"_s), qPrintable(failing.out));
    QVERIFY(failing.out.contains(u"重试名单读者数：2\n"_s));
    QVERIFY(!savedLastSync().isEmpty()); // the two readers wait on the list, not the date
    const ProgramRun listed = cardsync({u"--retry-list"_s, u"--config"_s, config});
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.out, u"重试名单读者数：2\n"_s);

    const ProgramRun clean = cardsync(run);
    QCOMPARE(clean.exitCode, 0);
    QVERIFY2(clean.out.contains(u"待检查处理读者：2"_s), qPrintable(clean.out));
    QVERIFY(clean.out.contains(u"重试名单读者数：0\n"_s));
    QCOMPARE(f.centreMismatch(), u""_s);
}

void TestCardsyncCommand::jsonSummaryCountsWhatTheCentreReceived_data()
{
    QTest::addColumn<Situation>("situation");
    QTest::newRow("every reader through") << Situation::Clean;
    QTest::newRow("two readers failed") << Situation::TwoRefused;
    QTest::newRow("centre down") << Situation::CentreStopped;
}

// --json: the counters are what reached the centre and the retry list, and no progress is on
// the output.
void TestCardsyncCommand::jsonSummaryCountsWhatTheCentreReceived()
{
    QFETCH(Situation, situation);
    const std::unique_ptr<SyncFixture> fixture = library(12);
    QVERIFY(fixture);
    SyncFixture &f = *fixture;
    QCOMPARE(f.createRetryTable(), u""_s);
    QCOMPARE(prepare(situation, f), u""_s);

    const ProgramRun run = cardsync({u"--run"_s, u"--json"_s, u"--pause-ms"_s, u"0"_s,
                                     u"--config"_s, f.database.writeConfig()});
    const QJsonObject summary = parsedSummary(run.out);
    QVERIFY2(!summary.isEmpty(), qPrintable(run.out));
    QCOMPARE(summary.value(u"exitCode"_s).toInt(-1), run.exitCode);

    // What the centre received (a stopped centre received nothing).
    QMap<QString, int> sent;
    if (situation != Situation::CentreStopped) {
        for (const QStringList &request : f.takeRequests())
            ++sent[request.first()];
    }
    const QJsonObject counters = summary.value(u"counters"_s).toObject();
    QCOMPARE(counters.value(u"readers"_s).toInt(-1),
             int(f.rows(u"select cert_id from reader a where "_s + SyncFixture::DefaultSelection)
                     .size()));
    // Every reader the centre registered has loans to send; a refused one is not changed.
    const int registered =
        situation == Situation::CentreStopped ? 0 : int(f.centreReaders().size());
    QCOMPARE(counters.value(u"readersChanged"_s).toInt(-1), registered);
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
void TestCardsyncCommand::jsonSummaryOfADryRun()
{
    const std::unique_ptr<SyncFixture> fixture = library(12);
    QVERIFY(fixture);
    SyncFixture &f = *fixture;
    const ProgramRun run = cardsync({u"--run"_s, u"--json"_s, u"--dry-run"_s, u"--pause-ms"_s,
                                     u"0"_s, u"--config"_s, f.database.writeConfig()});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject summary = parsedSummary(run.out);
    QVERIFY2(!summary.isEmpty(), qPrintable(run.out));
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
    QCOMPARE(savedLastSync(), u""_s);
}

void TestCardsyncCommand::statusOfTheLastRun_data()
{
    QTest::addColumn<std::optional<Situation>>("situation"); // nullopt: no run yet
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("failedReaders");
    QTest::addColumn<int>("retryList");
    QTest::newRow("every reader through")
        << std::optional(Situation::Clean) << 0 << u"completed"_s << 0 << 0;
    QTest::newRow("two readers failed")
        << std::optional(Situation::TwoRefused) << 4 << u"readersFailed"_s << 2 << 2;
    QTest::newRow("locked") << std::optional(Situation::LockHeld) << 5 << u"locked"_s << 0 << -1;
    QTest::newRow("centre down") << std::optional(Situation::CentreStopped) << 7 << u"centreDown"_s
                                 << 2 << 2;
    QTest::newRow("never run") << std::optional<Situation>() << 66 << u"neverRun"_s << 0 << -1;
}

// --status tells what the last run's summary told, from the record beside the saved settings,
// and exits with the run's exit code (66 before the first run); plain and as JSON.
void TestCardsyncCommand::statusOfTheLastRun()
{
    QFETCH(std::optional<Situation>, situation);
    QFETCH(int, exitCode);
    QFETCH(QString, status);
    QFETCH(int, failedReaders);
    QFETCH(int, retryList);
    const std::unique_ptr<SyncFixture> fixture = library(12);
    QVERIFY(fixture);
    SyncFixture &f = *fixture;
    QCOMPARE(f.createRetryTable(), u""_s);
    const QString config = f.database.writeConfig();
    QJsonObject runSummary;
    if (situation) {
        QCOMPARE(prepare(*situation, f), u""_s);
        const ProgramRun run =
            cardsync({u"--run"_s, u"--json"_s, u"--pause-ms"_s, u"0"_s, u"--config"_s, config});
        QCOMPARE(run.exitCode, exitCode);
        runSummary = parsedSummary(run.out);
        QVERIFY2(!runSummary.isEmpty(), qPrintable(run.out));
    }
    m_otherRun.reset();

    const ProgramRun json = cardsync({u"--status"_s, u"--json"_s, u"--config"_s, config});
    QCOMPARE(json.exitCode, exitCode);
    QCOMPARE(json.err, QString());
    const QJsonObject record = parsedSummary(json.out);
    QVERIFY2(!record.isEmpty(), qPrintable(json.out));
    QCOMPARE(record.value(u"status"_s).toString(), status);
    QCOMPARE(record.value(u"record"_s).toString(), m_home.filePath(u"cardsync-last-run.json"_s));
    const ProgramRun plain = cardsync({u"--status"_s, u"--config"_s, config});
    QCOMPARE(plain.exitCode, exitCode);
    if (!situation) {
        QVERIFY(record.value(u"exitCode"_s).isNull());
        QVERIFY2(plain.out.startsWith(u"尚无运行记录"_s), qPrintable(plain.out));
        return;
    }
    // The record is the run's own summary, start and end included.
    for (const QString &key : runSummary.keys())
        QCOMPARE(record.value(key), runSummary.value(key));
    QVERIFY(!record.value(u"startedAt"_s).toString().isEmpty());
    QVERIFY(record.value(u"endedAt"_s).toString() >= record.value(u"startedAt"_s).toString());
    QCOMPARE(record.value(u"failedReaders"_s).toInt(-1), failedReaders);
    QCOMPARE(record.value(u"retryList"_s).toInt(-1), retryList);
    QCOMPARE(record.value(u"problems"_s).toArray().isEmpty(), exitCode == 0 || exitCode == 4);

    const QStringList lines = plain.out.split(u'\n');
    QVERIFY2(lines.contains(u"结果：%1（退出码 %2）"_s.arg(status).arg(exitCode)),
             qPrintable(plain.out));
    QVERIFY2(lines.contains(u"处理失败读者数：%1"_s.arg(failedReaders)), qPrintable(plain.out));
    QVERIFY2(lines.first().startsWith(u"上次运行："_s + record.value(u"startedAt"_s).toString()),
             qPrintable(plain.out));
    const QString lastSync = record.value(u"lastSync"_s).toString();
    QVERIFY2(lines.contains(u"最后同步时间："_s + (lastSync.isEmpty() ? u"（无）"_s : lastSync)),
             qPrintable(plain.out));
    QCOMPARE(lines.filter(u"原因："_s).size(), record.value(u"problems"_s).toArray().size());
    QCOMPARE(savedLastSync(), lastSync);
}

void TestCardsyncCommand::statusOfADamagedRecord_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty") << QByteArray() << u"无法读取"_s;
    QTest::newRow("not JSON") << QByteArray("\xff\xfe{status") << u"无法读取"_s;
    QTest::newRow("an array") << QByteArray("[1,2]") << u"不是运行记录"_s;
    QTest::newRow("no exit code") << QByteArray(R"({"status":"completed"})") << u"不是运行记录"_s;
    QTest::newRow("exit code a text")
        << QByteArray(R"({"status":"completed","exitCode":"0"})") << u"不是运行记录"_s;
    QTest::newRow("exit code a fraction")
        << QByteArray(R"({"status":"completed","exitCode":0.5})") << u"不是运行记录"_s;
    QTest::newRow("counters of the wrong kind")
        << QByteArray(R"({"status":"completed\u0007","exitCode":0,"counters":[],)"
                      R"("problems":{"a":1},"startedAt":7})")
        << u""_s;
    QTest::newRow("too large") << QByteArray(2 << 20, ' ') << u"文件过大"_s;
}

// A damaged record gives a clear message and exit 66, never a crash; a record with odd values
// is shown without them (and without control characters).
void TestCardsyncCommand::statusOfADamagedRecord()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    QFile record(m_home.filePath(u"cardsync-last-run.json"_s));
    QVERIFY(record.open(QIODevice::WriteOnly));
    QCOMPARE(record.write(content), content.size());
    record.close();
    for (const bool json : {false, true}) {
        const ProgramRun run =
            json ? cardsync({u"--status"_s, u"--json"_s}) : cardsync({u"--status"_s});
        if (why.isEmpty()) {
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(!run.out.contains(u'\a'), qPrintable(run.out));
            continue;
        }
        QCOMPARE(run.exitCode, 66);
        QVERIFY2(run.err.contains(u"运行记录 "_s + record.fileName() + u" 无法读取："_s) &&
                     run.err.contains(why),
                 qPrintable(run.err));
        if (json)
            QCOMPARE(parsedSummary(run.out).value(u"status"_s).toString(), u"recordUnreadable"_s);
    }
}

// The window build without a display says how to run without the window and exits 64; the
// terminal commands work as ever.
void TestCardsyncCommand::withoutADisplay()
{
    CardsyncCommand noDisplay(CardsyncCommand::Window::NoDisplay);
    QVERIFY(!noDisplay.opensWindow({u"cardsync"_s}));
    const auto [exitCode, err] = execute(noDisplay, {u"cardsync"_s});
    QCOMPARE(exitCode, 64);
    QVERIFY2(err.contains(u"no display to open the window on"_s) && err.contains(u"--run"_s),
             qPrintable(err));
    QCOMPARE(execute(noDisplay, {u"cardsync"_s, u"--status"_s}).first, 66);
}

std::pair<int, QString> TestCardsyncCommand::execute(CardsyncCommand &command,
                                                     const QStringList &arguments)
{
    QSettings store(m_home.filePath(u"cardsync.conf"_s), QSettings::IniFormat);
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int exitCode =
        command.execute(arguments, {store, false, &m_pacing}, outStream, errStream);
    errStream.flush();
    return {exitCode, err};
}

void TestCardsyncCommand::settingsPlace_data()
{
    QTest::addColumn<QString>("config"); // "system", "link", "other", "" or "missing system"
    QTest::addColumn<bool>("status");
    QTest::addColumn<bool>("system"); // the system's settings, else the user's
    QTest::newRow("the system's configuration") << u"system"_s << false << true;
    QTest::newRow("a link to it, as the service gives it") << u"link"_s << false << true;
    QTest::newRow("another configuration") << u"other"_s << false << false;
    QTest::newRow("another configuration, status") << u"other"_s << true << false;
    QTest::newRow("status without --config") << u""_s << true << true;
    QTest::newRow("run without --config") << u""_s << false << false;
    QTest::newRow("status, no system configuration") << u"missing system"_s << true << false;
}

// The service and a manual run with the system's configuration share one settings file,
// whatever their environment; other configurations keep the user's.
void TestCardsyncCommand::settingsPlace()
{
    QFETCH(QString, config);
    QFETCH(bool, status);
    QFETCH(bool, system);
    QTemporaryDir dir;
    const SettingsPlace place{dir.filePath(u"etc/corvex.ini"_s),
                              dir.filePath(u"state/Tessaly/cardsync.conf"_s)};
    QVERIFY(QDir(dir.path()).mkpath(u"etc"_s) && QDir(dir.path()).mkpath(u"log"_s));
    QFile other(dir.filePath(u"log/other.ini"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    if (config != u"missing system"_s) {
        QFile systemConfig(place.systemConfig);
        QVERIFY(systemConfig.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(place.systemConfig, dir.filePath(u"log/corvex.ini"_s)));
    const QHash<QString, QString> given{{u"system"_s, place.systemConfig},
                                        {u"link"_s, dir.filePath(u"log/corvex.ini"_s)},
                                        {u"other"_s, other.fileName()},
                                        {u""_s, u""_s},
                                        {u"missing system"_s, u""_s}};
    QCOMPARE(place.settingsFileFor(given.value(config), status),
             system ? place.systemSettings : QString());
}

void TestCardsyncCommand::displayAvailable_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("available");
    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("empty DISPLAY") << QStringList{u"DISPLAY="_s} << false;
    QTest::newRow("X11") << QStringList{u"DISPLAY=:0"_s} << true;
    QTest::newRow("Wayland") << QStringList{u"WAYLAND_DISPLAY=wayland-0"_s} << true;
    QTest::newRow("a platform chosen") << QStringList{u"QT_QPA_PLATFORM=offscreen"_s} << true;
}

void TestCardsyncCommand::displayAvailable()
{
    QFETCH(QStringList, variables);
    QFETCH(bool, available);
    QProcessEnvironment environment;
    for (const QString &variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    QCOMPARE(::displayAvailable(environment), available);
#else
    QVERIFY(::displayAvailable(environment));
#endif
}

QTEST_GUILESS_MAIN(TestCardsyncCommand)
#include "tst_cardsynccommand.moc"
