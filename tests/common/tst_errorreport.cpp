/*
 * Table-driven test of LIB_DB_ShowError on a LibContext built over a recording presenter and a
 * fixed clock, with its ini file and LOG directory in a fresh temporary directory. Each row seeds
 * the context's SQL text, last database error and pending run-time error, then checks the message
 * box texts shown, the log file read back as GBK, the return value and that both error records end
 * up reset.
 */
#include "common/report/config.h"
#include "common/report/errorreport.h"
#include "common/text/gbk.h"
#include "fixedclock.h"
#include "recordingpresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The error report's branches that need no database: which message it shows and what it
// logs for each recorded error, and that it clears the record afterwards.
class TestErrorReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void reportsByErrorCode_data();
    void reportsByErrorCode();

private:
    QString logText() const;

    std::unique_ptr<QTemporaryDir> dir;
    RecordingPresenter presenter;
    FixedClock clock;
    std::unique_ptr<LibContext> lib;
};

// Runs before each data row, so every row starts with no log file, no shown boxes and a new
// context; configFile is set before LIB_InitIniFile is called on that context.
void TestErrorReport::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(dir->path()).mkdir(u"LOG"_s));
    presenter.shown.clear();
    lib = std::make_unique<LibContext>(presenter, clock);
    lib->configFile = dir->filePath(u"corvex.ini"_s);
    LIB_InitIniFile(*lib);
}

QString TestErrorReport::logText() const
{
    // The file name carries the same date as the timestamp that starts each expected log line; a
    // missing file reads as empty, which the silent row expects.
    QFile file(dir->filePath(u"LOG/2017-03-05_Log.log"_s));
    return file.open(QIODevice::ReadOnly) ? fromGbk(file.readAll()) : QString();
}

void TestErrorReport::reportsByErrorCode_data()
{
    QTest::addColumn<int>("errCode");
    QTest::addColumn<int>("errNo");
    QTest::addColumn<int>("pending");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("result");

    // With errCode 0 the pending number picks the outcome: 5 and 6 show their own message and log
    // the description, 440 logs the pending text instead, and 364 shows and logs nothing and
    // returns -1.
    const QString at = u"2017-03-05 09:30:15;"_s;
    QTest::newRow("run-time 5") << 0 << 0 << 5 << QStringList{u"CM204"_s} << at + u"desc\r\n"_s
                                << 0;
    QTest::newRow("run-time 6") << 0 << 0 << 6 << QStringList{u"CM205"_s} << at + u"desc\r\n"_s
                                << 0;
    QTest::newRow("run-time 364 is silent") << 0 << 0 << 364 << QStringList() << u""_s << -1;
    QTest::newRow("other run-time error")
        << 0 << 0 << 440 << QStringList{u"CM206"_s} << at + u"pending text\r\n"_s << 0;
    QTest::newRow("connect") << 1001 << 440 << 0 << QStringList{u"与数据库连接失败，启动失败！"_s}
                             << at + u"desc\r\n"_s << 0;
    QTest::newRow("close") << 1002 << 0 << 0 << QStringList{u"关闭数据库出错！系统非正常退出！"_s}
                           << at + u"desc\r\n"_s << 0;
    QTest::newRow("log file") << 1007 << 76 << 0 << QStringList{u"CM002"_s} << at + u"desc\r\n"_s
                              << 0;
    // For 1003 and 1005 the SQL text is logged on a second line after the description; Oracle
    // number 1 and 2292 pick their own messages, and -1 picks CM012.
    QTest::newRow("unique violation") << 1003 << 1 << 0 << QStringList{u"CM010"_s}
                                      << at + u"desc\r\n"_s + at + u"select 1\r\n"_s << 0;
    QTest::newRow("child record") << 1005 << 2292 << 0 << QStringList{u"CM011"_s}
                                  << at + u"desc\r\n"_s + at + u"select 1\r\n"_s << 0;
    QTest::newRow("no Oracle number") << 1003 << -1 << 0 << QStringList{u"CM012"_s}
                                      << at + u"desc\r\n"_s + at + u"select 1\r\n"_s << 0;
    // Oracle numbers 3113, 2396 and 1012 ask whether to reconnect; with that question cancelled
    // the call still returns 0.
    QTest::newRow("lost, cancelled")
        << 1003 << 3113 << 0 << QStringList{u"网络非正常中断，重新连接数据库？"_s}
        << at + u"desc\r\n"_s + at + u"select 1\r\n"_s << 0;
    QTest::newRow("idle time exceeded, cancelled")
        << 1003 << 2396 << 0 << QStringList{u"网络非正常中断，重新连接数据库？"_s}
        << at + u"desc\r\n"_s + at + u"select 1\r\n"_s << 0;
    QTest::newRow("not logged on after it, cancelled")
        << 1005 << 1012 << 0 << QStringList{u"网络非正常中断，重新连接数据库？"_s}
        << at + u"desc\r\n"_s + at + u"select 1\r\n"_s << 0;
}

void TestErrorReport::reportsByErrorCode()
{
    QFETCH(int, errCode);
    QFETCH(int, errNo);
    QFETCH(int, pending);
    QFETCH(QStringList, shown);
    QFETCH(QString, logged);
    QFETCH(int, result);

    lib->gSQL = u"select 1"_s;
    lib->gErr = {errCode, errNo, u"msg"_s, u"desc"_s, u"LIB_DB_Select"_s};
    lib->gPendingError = {pending, u"source"_s, u"pending text"_s};
    presenter.answers = {2}; // Cancel to any question

    QCOMPARE(LIB_DB_ShowError(*lib), qint16(result));
    QStringList texts;
    for (const MsgBoxRequest &box : presenter.shown)
        texts.append(box.text);
    QCOMPARE(texts, shown);
    QCOMPARE(logText(), logged);
    // Checked on every row, the silent 364 row included.
    QCOMPARE(lib->gErr.ErrCode, 0);
    QCOMPARE(lib->gErr.ErrDesc, u""_s);
    QCOMPARE(lib->gErr.ErrProc, u""_s);
    QCOMPARE(lib->gPendingError.number, 0);
}

QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
