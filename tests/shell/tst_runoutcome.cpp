#include "shell/trayicon.h"
#include "shellfixture.h"
#include "sync/runlock.h"
#include "syncfixture.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace {

QString text(const QWidget &window, const QString &name)
{
    return control<QLabel>(window, name)->text();
}

// Leaves n readers for a default run (the others are marked cancelled).
QString keepReaders(SyncFixture &f, int n)
{
    const QList<QStringList> rows =
        f.rows(u"select cert_id from reader a where "_s + SyncFixture::DefaultSelection +
               u" order by cert_id limit %1"_s.arg(n));
    QStringList cards;
    for (const QStringList &row : rows)
        cards << row[0];
    if (cards.size() != n)
        return u"too few readers"_s;
    return f.execute(u"update reader set redr_flag = '0' where cert_id not in ('"_s +
                     cards.join(u"','"_s) + u"')"_s);
}

// A demo library whose default run selects three readers; "" or why it could not be made.
QString libraryOfThreeReaders(SyncFixture &f)
{
    DemoOptions options;
    options.readers = 16;
    const QString error = f.setUp(options);
    return error.isEmpty() ? keepReaders(f, 3) : error;
}

} // namespace

// What a librarian sees of a run in the window and the notification area, and that the
// window answers while the run waits on the centre.
class TestRunOutcome : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void trayThatAppearsLaterGetsTheIcon();
    void failedReadersShowInTheWindow();
    void timedRunWithFailuresIsAnnounced();
    void progressStartsAfreshAndTimesKeepTheirOrder();
    void windowAnswersWhileTheRunWaits();
    void runHeldElsewhereIsNotStarted();

private:
    std::unique_ptr<SettingsSandbox> m_settings;
};

void TestRunOutcome::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
    QVERIFY(m_settings->isValid());
}

void TestRunOutcome::trayThatAppearsLaterGetsTheIcon()
{
    m_settings->store({{u"GAuto"_s, u"1"_s}, {u"GAutoTime"_s, u"08:00:00"_s}});
    bool trayThere = false;
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc, [&trayThere] { return trayThere; });
    window->showAtStart();
    QVERIFY(window->isVisible()); // no icon yet: the window stays on screen
    auto *tray = window->findChild<TrayIcon *>();
    QVERIFY(!tray->isAdded());
    QVERIFY(window->findChild<QTimer *>(u"trayWatch"_s)->isActive());

    trayThere = true; // the panel has started
    tray->watchTray();
    QVERIFY(tray->isAdded());
    QTest::mouseClick(control<QPushButton>(*window, u"cmdHide"_s), Qt::LeftButton);
    QVERIFY(!window->isVisible());

    // A tray host that restarts gets the icon back.
    trayThere = false;
    tray->watchTray();
    QVERIFY(!tray->isAdded());
    trayThere = true;
    tray->watchTray();
    QVERIFY(tray->isAdded());
}

void TestRunOutcome::failedReadersShowInTheWindow()
{
    SyncFixture f(TestDatabase::SQLite);
    QCOMPARE(libraryOfThreeReaders(f), u""_s);
    QCOMPARE(f.createRetryTable(), u""_s);
    QVERIFY(f.centre.setFaults(R"({"redrsearch": [{"kind": "http500", "count": 2}]})"));

    const auto window = openWindow(*f.lib, f.marc, true);
    window->show();
    auto *txtLastSyn = control<QLineEdit>(*window, u"txtLastSyn"_s);
    QString dateAtClosingMessage = u"<none>"_s;
    f.presenter.onShow = [&](const MsgBoxRequest &box) {
        if (box.icon != MsgIcon::Question)
            dateAtClosingMessage = txtLastSyn->text();
    };
    f.presenter.answers = {1};
    QTest::mouseClick(control<QPushButton>(*window, u"cmdImport"_s), Qt::LeftButton);
    QTRY_VERIFY(!window->isRunning());

    QCOMPARE(text(*window, u"lblFailNum"_s), u"2"_s);
    QCOMPARE(control<QLabel>(*window, u"lblFailNum"_s)->palette().color(QPalette::WindowText),
             QColor(Qt::red));
    QCOMPARE(f.presenter.shown.size(), 2);
    const MsgBoxRequest closing = f.presenter.shown.last();
    QCOMPARE(closing.icon, MsgIcon::Information);
    QVERIFY(!closing.withCancel);
    QVERIFY2(closing.text.endsWith(u"处理失败读者：2，已记入重试名单，下次同步时重试。"_s),
             qPrintable(closing.text));
    // The date is in its box before the closing message shows.
    QVERIFY(!dateAtClosingMessage.isEmpty());
    QCOMPARE(dateAtClosingMessage, txtLastSyn->text());
    QVERIFY2(window->findChild<TrayIcon *>()->toolTip().contains(u"失败 2"_s),
             qPrintable(window->findChild<TrayIcon *>()->toolTip()));
    // A manual run announces nothing beside the icon: the message box said it.
    QCOMPARE(window->findChild<TrayIcon *>()->lastMessage(), u""_s);
}

void TestRunOutcome::timedRunWithFailuresIsAnnounced()
{
    SyncFixture f(TestDatabase::SQLite);
    QCOMPARE(libraryOfThreeReaders(f), u""_s);
    QVERIFY(f.centre.setFaults(R"({"redrsearch": [{"kind": "http500"}]})"));
    m_settings->store({{u"GAuto"_s, u"1"_s}, {u"GAutoTime"_s, u"09:30:15"_s}});
    f.clock.moment = QDateTime(QDate(2017, 3, 5), QTime(9, 30, 15));

    const auto window = openWindow(*f.lib, f.marc, true);
    window->tmrAuto_Timer();
    QVERIFY(window->isRunning());
    QTRY_VERIFY(!window->isRunning());
    QVERIFY(f.presenter.shown.isEmpty()); // timed runs show no boxes
    QCOMPARE(window->findChild<TrayIcon *>()->lastMessage(),
             u"定时同步有失败读者\n处理失败读者：1，下次同步时重试。"_s);
}

void TestRunOutcome::progressStartsAfreshAndTimesKeepTheirOrder()
{
    SyncFixture f(TestDatabase::SQLite);
    QCOMPARE(libraryOfThreeReaders(f), u""_s);
    const auto window = openWindow(*f.lib, f.marc);
    window->show();
    auto *cmdImport = control<QPushButton>(*window, u"cmdImport"_s);
    f.clock.moment = QDateTime(QDate(2017, 3, 5), QTime(23, 1, 9));
    f.presenter.answers = {1};
    QTest::mouseClick(cmdImport, Qt::LeftButton);
    QTRY_VERIFY(!window->isRunning());
    QCOMPARE(text(*window, u"lblErrNum"_s), u"3/3"_s);

    // A later run that selects nobody (an earlier clock on purpose).
    control<QLineEdit>(*window, u"txtLib"_s)->setText(u"NOBODY"_s);
    f.clock.moment = QDateTime(QDate(2017, 3, 5), QTime(22, 59, 52));
    f.presenter.answers = {1};
    QTest::mouseClick(cmdImport, Qt::LeftButton);
    QTRY_VERIFY(!window->isRunning());
    QCOMPARE(text(*window, u"lblErrNum"_s), u"0/0"_s);
    QCOMPARE(control<QProgressBar>(*window, u"prgReaders"_s)->text(), u"0/0"_s);
    QCOMPARE(text(*window, u"lblStartTime"_s), u"22:59:52"_s);
    QCOMPARE(text(*window, u"lblNowTime"_s), u"22:59:52"_s);
    QCOMPARE(text(*window, u"lblFailNum"_s), u"0"_s);
}

void TestRunOutcome::windowAnswersWhileTheRunWaits()
{
    SyncFixture f(TestDatabase::SQLite);
    QCOMPARE(libraryOfThreeReaders(f), u""_s);
    QVERIFY(f.centre.setFaults(R"({"certsearch": [{"kind": "delay", "ms": 600000}]})"));
    const auto window = openWindow(*f.lib, f.marc, true);
    window->show();
    QSignalSpy unloaded(window.get(), &cardsync::frmMarcData::unloaded);
    f.presenter.answers = {1};
    QTest::mouseClick(control<QPushButton>(*window, u"cmdImport"_s), Qt::LeftButton);
    QTRY_COMPARE(f.centre.received(u"certsearch"_s), 1);
    // The first reader waits: the progress row counts the selected readers already.
    QTRY_COMPARE(text(*window, u"lblErrNum"_s), u"0/3"_s);
    QCOMPARE(control<QProgressBar>(*window, u"prgReaders"_s)->text(), u"0/3"_s);
    QCOMPARE(control<QProgressBar>(*window, u"prgReaders"_s)->maximum(), 3);

    QTest::mouseClick(control<QPushButton>(*window, u"cmdHide"_s), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QVERIFY(window->isRunning()); // the reply is still outstanding
    QCOMPARE(f.centre.received(u"certsearch"_s), 1);

    // Exit from the menu while the run waits: the run stops, then the window closes.
    window->findChild<TrayIcon *>()->popMenu()->findChild<QAction *>(u"popExit"_s)->trigger();
    QTRY_COMPARE(unloaded.size(), 1);
    QVERIFY(!window->isRunning());
}

// While another run holds the lock, the window says so and starts nothing.
void TestRunOutcome::runHeldElsewhereIsNotStarted()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 3;
    QCOMPARE(f.setUp(options), u""_s);
    RunLock other(*f.lib);
    QVERIFY(other.tryLock());

    const auto window = openWindow(*f.lib, f.marc, true);
    f.presenter.answers = {1};
    QTest::mouseClick(control<QPushButton>(*window, u"cmdImport"_s), Qt::LeftButton);
    QTRY_VERIFY(!window->isRunning());
    QCOMPARE(f.presenter.shown.size(), 2);
    QCOMPARE(f.presenter.shown.last().icon, MsgIcon::Information);
    QVERIFY2(f.presenter.shown.last().text.contains(u"另一同步正在进行"_s),
             qPrintable(f.presenter.shown.last().text));
    QVERIFY(QDir(f.database.folder()).entryList({u"*_general.txt"_s}).isEmpty());
    QVERIFY(f.centreReaders().isEmpty());
    QVERIFY(control<QPushButton>(*window, u"cmdImport"_s)->isEnabled());
}

QTEST_MAIN(TestRunOutcome)
#include "tst_runoutcome.moc"
