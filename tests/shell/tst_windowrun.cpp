/*
 * Drives the main window through whole synchronisation runs against a demo library in SQLite and a
 * test centre. It checks what the window, the centre, the run logs and the settings store show
 * afterwards. Each test sets up a SyncFixture, opens the window over its library, queues answers
 * on the fixture's presenter for the confirmation box and clicks cmdImport. The helpers cut the
 * readers down to three, read label text and read GBK log files. init gives every test a fresh
 * settings sandbox, which two of the tests read to check the GAutoLast date.
 */
#include "common/report/referencedata.h"
#include "common/report/sysinfo.h"
#include "common/text/gbk.h"
#include "shellfixture.h"
#include "syncfixture.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// The title prefix the window shows while it runs; after a run the title is this prefix followed
// by the end marker.
const QString Caption = u"Tessaly管理系统数据检查更新"_s;
// The reader filter of a default run; keepThreeReaders uses the same condition, so the three
// readers it keeps are the ones the run selects.
const QString DefaultSelection =
    u"a.redr_type_code = '05' and a.redr_flag = '1' and a.code02 not like '%-10001'"_s;

// Leaves exactly three readers for a default run (the others are marked cancelled) and
// returns their cards.
QStringList keepThreeReaders(SyncFixture &f)
{
    QStringList three;
    for (const QStringList &row : f.rows(u"select cert_id from reader a where "_s +
                                         DefaultSelection + u" order by cert_id limit 3"_s))
        three << row[0];
    // When fewer than three rows match, an empty list is returned, and the callers' check for a
    // size of 3 fails on it.
    if (three.size() != 3)
        return {};
    // Setting redr_flag to '0' takes every other reader out of the default selection, which needs
    // redr_flag = '1'; an SQL error also gives an empty list.
    const QString error = f.execute(u"update reader set redr_flag = '0' where cert_id not in ('"_s +
                                    three.join(u"','"_s) + u"')"_s);
    return error.isEmpty() ? three : QStringList();
}

QString text(const QWidget &window, const QString &name)
{
    return control<QLabel>(window, name)->text();
}

QString fileText(const QString &path)
{
    QFile file(path);
    // The file is decoded as GBK; a file that is missing reads as a marker text rather than as
    // empty, so the endsWith and contains checks on it fail.
    return file.open(QIODevice::ReadOnly) ? fromGbk(file.readAll()) : u"<missing>"_s;
}

QStringList runLogs(const SyncFixture &f)
{
    // Returns bare file names of the general and detail logs in the database folder; callers put
    // the folder in front.
    return QDir(f.database.folder()).entryList({u"*_general.txt"_s, u"*_detail.txt"_s});
}

} // namespace

class TestWindowRun : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void threeReaderRun();
    void summaryOfTheLibrary_data();
    void summaryOfTheLibrary();
    void closingDuringARunEndsItCleanly();
    void declinedRunChangesNothing();

private:
    std::unique_ptr<SettingsSandbox> m_settings;
};

void TestWindowRun::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
    QVERIFY(m_settings->isValid());
}

void TestWindowRun::threeReaderRun()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 16;
    QCOMPARE(f.setUp(options), u""_s);
    const QStringList three = keepThreeReaders(f);
    QCOMPARE(three.size(), 3);
    const QString cards = u"('"_s + three.join(u"','"_s) + u"')"_s;
    // Counts the kept readers that have an open loan or a returned loan in history; lblTotalNum
    // must show this count.
    const int withLoans =
        f.rows(u"select distinct cert_id from lend_lst where cert_id in "_s + cards +
               u" union select distinct cert_id_f from lend_hist where ret_date is not null "
               u"and cert_id_f in "_s +
               cards)
            .size();

    const auto window = openWindow(*f.lib, f.marc);
    window->show();
    auto *cmdImport = control<QPushButton>(*window, u"cmdImport"_s);
    auto *cmdExit = control<QPushButton>(*window, u"cmdExit"_s);
    QStringList duringRun;
    // A zero-delay single shot fires from the event loop after the click has started the run, so
    // it records the two buttons as they are during the run.
    QTimer::singleShot(0, window.get(), [&] {
        duringRun << (cmdImport->isEnabled() ? u"import on"_s : u"import off"_s)
                  << (cmdExit->isEnabled() ? u"exit on"_s : u"exit off"_s);
    });
    // Answer 1 accepts the confirmation box the run opens first; declinedRunChangesNothing answers
    // 2.
    f.presenter.answers = {1};
    QTest::mouseClick(cmdImport, Qt::LeftButton);
    QTRY_VERIFY(!window->isRunning());

    QCOMPARE(duringRun, QStringList({u"import off"_s, u"exit off"_s}));
    QVERIFY(cmdImport->isEnabled());
    QVERIFY(cmdExit->isEnabled());
    QCOMPARE(f.presenter.shown.size(), 2); // the question, then the completion notice
    QCOMPARE(f.presenter.shown.last().icon, MsgIcon::Information);

    QCOMPARE(window->windowTitle(), Caption + u"  ==========End"_s);
    // lblErrNum and the progress bar both show readers done over readers selected: 3 of 3.
    QCOMPARE(text(*window, u"lblErrNum"_s), u"3/3"_s);
    QCOMPARE(text(*window, u"lblFileName"_s), u"待检查处理读者：3"_s);
    QCOMPARE(text(*window, u"lblStat"_s), u"正在处理读者借阅历史记录…………"_s);
    // The start time and the current time are equal, so the run's clock did not move while it ran.
    QCOMPARE(text(*window, u"lblStartTime"_s), u"09:30:15"_s);
    QCOMPARE(text(*window, u"lblNowTime"_s), u"09:30:15"_s);
    QCOMPARE(text(*window, u"lblTotalNum"_s), QString::number(withLoans));
    QCOMPARE(text(*window, u"lblTimeUsePerMarc"_s),
             QString::number(f.centreRecords(u"10001"_s, u"openLoans"_s).size()));
    QCOMPARE(text(*window, u"lblTimeUseTotal"_s), u"0"_s);
    QCOMPARE(text(*window, u"lblHist"_s),
             QString::number(f.centreRecords(u"10001"_s, u"returnedLoans"_s).size()));
    const auto *bar = control<QProgressBar>(*window, u"prgReaders"_s);
    QCOMPARE(bar->value(), 3);
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->text(), u"3/3"_s);
    // The centre holds exactly the three kept readers, so no reader marked cancelled was sent.
    QCOMPARE(f.centreReaders(), QSet<QString>(three.cbegin(), three.cend()));

    // The server date of the run shows, and reaches the store when the window closes.
    const QString serverDate = LIB_GetSysInfo(*f.lib, 1).toString();
    QCOMPARE(control<QLineEdit>(*window, u"txtLastSyn"_s)->text(), serverDate);
    // Before the close the store has no GAutoLast at all, which the sandbox reports as <absent>;
    // only closing the window writes the run's date.
    QCOMPARE(m_settings->stored(u"GAutoLast"_s), u"<absent>"_s);
    window->close();
    QCOMPARE(m_settings->stored(u"GAutoLast"_s), serverDate);
}

void TestWindowRun::summaryOfTheLibrary_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("stored"); // %1: the centre's address
    QTest::addColumn<QString>("line");   // %1: the centre's address

    const QString address = u"中心服务器地址"_s;
    // The address is stored with zero, one or two trailing slashes; the summary line drops at most
    // one, so two slashes show as one.
    QTest::newRow("as stored") << address << u"%1"_s << u"    通用证中心地址：%1"_s;
    QTest::newRow("one trailing slash cut") << address << u"%1/"_s << u"    通用证中心地址：%1"_s;
    QTest::newRow("two trailing slashes keep one")
        << address << u"%1//"_s << u"    通用证中心地址：%1/"_s;
    // An empty reader type shows as -1.
    QTest::newRow("no reader type") << u"通用证读者类型"_s << u""_s << u"    通用证读者类型：-1"_s;
}

void TestWindowRun::summaryOfTheLibrary()
{
    QFETCH(QString, parameter);
    QFETCH(QString, stored);
    QFETCH(QString, line);
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 0;
    QCOMPARE(f.setUp(options), u""_s);
    const QString url = f.centre.url();
    // Overwrites one parameter in sys_comm_para; LIB_LoadBaseData then reads the parameters again,
    // so the window opened after it shows the new value.
    QCOMPARE(f.execute(u"update sys_comm_para set sys_para_value = '%1' where sys_para_name = "
                       u"'%2'"_s.arg(stored.arg(url), parameter)),
             u""_s);
    QCOMPARE(LIB_LoadBaseData(*f.lib), qint16(0));

    const auto window = openWindow(*f.lib, f.marc);
    // The summary is a blank line, five parameter lines and a blank line, joined with CRLF; index
    // 1 holds the centre address and index 4 the reader type, the two lines the rows change.
    QStringList lines = {u""_s,
                         u"    通用证中心地址："_s + url,
                         u"    通用证标识    ：TYZ0750"_s,
                         u"    本馆标识      ：10001"_s,
                         u"    通用证读者类型：5"_s,
                         u"    本馆名称      ：临江市图书馆"_s,
                         u""_s};
    const qsizetype changed = parameter == u"中心服务器地址"_s ? 1 : 4;
    lines[changed] = line.contains(u"%1"_s) ? line.arg(url) : line;
    QCOMPARE(text(*window, u"lblParam"_s), lines.join(u"\r\n"_s));
}

void TestWindowRun::closingDuringARunEndsItCleanly()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 16;
    QCOMPARE(f.setUp(options), u""_s);
    QCOMPARE(keepThreeReaders(f).size(), 3);
    // The second reader's look-up waits on a slow centre when the window closes.
    QVERIFY(f.centre.setFaults(R"({"certsearch": [{"kind": "delay", "ms": 0},
                                                  {"kind": "delay", "ms": 0},
                                                  {"kind": "delay", "ms": 600000}]})"));

    const auto window = openWindow(*f.lib, f.marc);
    window->show();
    QSignalSpy unloaded(window.get(), &cardsync::frmMarcData::unloaded);
    f.presenter.answers = {1};
    QTest::mouseClick(control<QPushButton>(*window, u"cmdImport"_s), Qt::LeftButton);
    // Waiting for 1/3 and for three certsearch requests puts the close inside the slow look-up.
    QTRY_COMPARE(text(*window, u"lblErrNum"_s), u"1/3"_s);
    QTRY_COMPARE(f.centre.received(u"certsearch"_s), 3);
    // The close is held off while the run goes on: the window stays visible and shows the stopping
    // text, then unloaded fires and the window hides.
    window->close();
    QVERIFY(window->isVisible()); // not before the run has ended
    QCOMPARE(text(*window, u"lblStat"_s), u"正在停止同步，请稍候……"_s);

    QTRY_COMPARE(unloaded.size(), 1);
    QVERIFY(!window->isVisible());
    // The reader whose request was cut short is still counted, so progress ends at 2/3.
    QCOMPARE(text(*window, u"lblErrNum"_s), u"2/3"_s);
    QCOMPARE(window->windowTitle(), Caption + u"  ==========End"_s);
    QCOMPARE(f.presenter.shown.size(), 1); // no completion notice for a stopped run
    // A stopped run still writes one general and one detail log, and each ends with the same end
    // marker as the window title.
    const QStringList logs = runLogs(f);
    QCOMPARE(logs.size(), 2);
    for (const QString &log : logs)
        QVERIFY(fileText(f.database.folder() + u'/' + log).endsWith(u"  ==========End\r\n"_s));
    const QString general =
        fileText(f.database.folder() + u'/' + logs.filter(u"_general"_s).first());
    QVERIFY(general.contains(u"运行已中止：已处理读者 2/3"_s));
    // The request the stop cut short counts as not done.
    const QString detail = fileText(f.database.folder() + u'/' + logs.filter(u"_detail"_s).first());
    QVERIFY(detail.contains(u"原因：运行中止，请求未完成\r\n"_s));
}

// Answer 2 declines the box. runFinished still fires, but nothing else changes: the stored date
// keeps its slash form, the start time is 00:00:00, the title stays idle, no log is written, no
// reader reaches the centre and import stays enabled.
void TestWindowRun::declinedRunChangesNothing()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 16;
    QCOMPARE(f.setUp(options), u""_s);
    m_settings->store({{u"GAutoLast"_s, u"2017/3/5"_s}});

    const auto window = openWindow(*f.lib, f.marc);
    QSignalSpy finished(window.get(), &cardsync::frmMarcData::runFinished);
    f.presenter.answers = {2};
    QTest::mouseClick(control<QPushButton>(*window, u"cmdImport"_s), Qt::LeftButton);

    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(f.presenter.shown.size(), 1);
    QCOMPARE(f.presenter.shown.first().icon, MsgIcon::Question);
    QCOMPARE(control<QLineEdit>(*window, u"txtLastSyn"_s)->text(), u"2017/3/5"_s);
    QCOMPARE(text(*window, u"lblStartTime"_s), u"00:00:00"_s);
    QCOMPARE(window->windowTitle(), u"MaroviaVeltana通用证流通数据上载工具"_s);
    QVERIFY(runLogs(f).isEmpty());
    QVERIFY(f.centreReaders().isEmpty());
    QVERIFY(control<QPushButton>(*window, u"cmdImport"_s)->isEnabled());
}

QTEST_MAIN(TestWindowRun)
#include "tst_windowrun.moc"
