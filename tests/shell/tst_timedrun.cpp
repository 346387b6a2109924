/*
 * Checks when the window's auto timer starts a synchronisation run. Each test opens a window over
 * a library whose clock it sets, calls tmrAuto_Timer directly and counts runFinished signals. init
 * stores the timed run as on at SetTime before every test function, so every window starts with
 * the same schedule. A count is read only once the run has stopped, so it reflects finished runs.
 * The last test instead lets the window's own timer fire, to show that the tick interval and the
 * once-per-day rule work together.
 */
#include "shellfixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// The run time init stores under GAutoTime; in the rows below, only ticks that fall in this exact
// second are expected to start runs.
const QString SetTime = u"09:30:15"_s;

QDateTime at(const QString &text)
{
    // fromString gives an invalid QDateTime for text not in exactly this form, so every tick
    // string must keep it.
    return QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
}

} // namespace

// The library behind these windows has no database, so every run ends at its reader
// selection, well within the second in which it started.
class TestTimedRun : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void startsOneRunPerDayAtTheSetSecond_data();
    void startsOneRunPerDayAtTheSetSecond();
    void waitsWhileImportIsDisabled();
    void onlyTheSavedTimeCounts();
    void theRealTimerStartsExactlyOneRun();

private:
    std::unique_ptr<SettingsSandbox> m_settings;
};

void TestTimedRun::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
    QVERIFY(m_settings->isValid());
    // Runs before each test function, so each one gets a fresh sandboxed store with GAuto 1 at
    // SetTime.
    m_settings->store({{u"GAuto"_s, u"1"_s}, {u"GAutoTime"_s, SetTime}});
}

void TestTimedRun::startsOneRunPerDayAtTheSetSecond_data()
{
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QList<int>>("runs"); // runs started after each tick

    // Three ticks in 09:30:15 on one day start one run between them: the count is 0 before that
    // second, 1 after its first tick, and stays 1 for the repeated ticks and the tick after.
    QTest::newRow("once in the set second")
        << QStringList{u"2017-03-05 09:30:14"_s, u"2017-03-05 09:30:15"_s, u"2017-03-05 09:30:15"_s,
                       u"2017-03-05 09:30:15"_s, u"2017-03-05 09:30:16"_s}
        << QList<int>{0, 1, 1, 1, 1};
    // Each new day at the set second adds a run, and a second tick on the same day adds none: 1,
    // 2, 2, 3.
    QTest::newRow("again every day")
        << QStringList{u"2017-03-05 09:30:15"_s, u"2017-03-06 09:30:15"_s, u"2017-03-06 09:30:15"_s,
                       u"2017-03-07 09:30:15"_s}
        << QList<int>{1, 2, 2, 3};
    // The evening hour, one minute late and ten seconds early: hours, minutes and seconds must all
    // match, so none of these runs.
    QTest::newRow("other times never")
        << QStringList{u"2017-03-05 21:30:15"_s, u"2017-03-05 09:31:15"_s, u"2017-03-05 09:30:05"_s}
        << QList<int>{0, 0, 0};
}

void TestTimedRun::startsOneRunPerDayAtTheSetSecond()
{
    QFETCH(QStringList, ticks);
    QFETCH(QList<int>, runs);
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    QSignalSpy finished(window.get(), &cardsync::frmMarcData::runFinished);
    // One window sees every tick of a row, so the memory of the day's run carries from tick to
    // tick; QTRY_VERIFY waits for any run a tick started to finish before the count is taken.
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        b.clock.moment = at(ticks[i]);
        window->tmrAuto_Timer();
        QTRY_VERIFY(!window->isRunning());
        QCOMPARE(finished.size(), runs[i]);
    }
    // Timed runs ask nothing.
    QVERIFY(b.presenter.shown.isEmpty());
}

// A tick in the set second while cmdImport is disabled starts nothing, yet the next tick in that
// same second, with the button enabled again, still runs: a skipped tick does not use up the day's
// run.
void TestTimedRun::waitsWhileImportIsDisabled()
{
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    QSignalSpy finished(window.get(), &cardsync::frmMarcData::runFinished);
    auto *cmdImport = control<QPushButton>(*window, u"cmdImport"_s);
    b.clock.moment = at(u"2017-03-05 09:30:15"_s);
    cmdImport->setEnabled(false);
    window->tmrAuto_Timer();
    QVERIFY(!window->isRunning());
    QCOMPARE(finished.size(), 0);
    cmdImport->setEnabled(true);
    window->tmrAuto_Timer();
    QTRY_COMPARE(finished.size(), 1);
}

// The timer goes by the saved time, not the picker: with the picker at 10:00 a 10:00 tick does
// nothing and the stored 09:30:15 still runs. Once saved, a 10:00 tick that same day starts a
// second run, so the earlier run does not block the new time.
void TestTimedRun::onlyTheSavedTimeCounts()
{
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    QSignalSpy finished(window.get(), &cardsync::frmMarcData::runFinished);
    control<QTimeEdit>(*window, u"dtpAuto"_s)->setTime(QTime(10, 0, 0));

    // Moving the picker without saving does not move the run.
    b.clock.moment = at(u"2017-03-05 10:00:00"_s);
    window->tmrAuto_Timer();
    QVERIFY(!window->isRunning());
    QCOMPARE(finished.size(), 0);
    b.clock.moment = at(u"2017-03-05 09:30:15"_s);
    window->tmrAuto_Timer();
    QTRY_COMPARE(finished.size(), 1);

    // Saved, the new time runs the same day.
    QTest::mouseClick(control<QPushButton>(*window, u"cmdSave"_s), Qt::LeftButton);
    b.clock.moment = at(u"2017-03-05 10:00:00"_s);
    window->tmrAuto_Timer();
    QTRY_COMPARE(finished.size(), 2);
}

void TestTimedRun::theRealTimerStartsExactlyOneRun()
{
    BareLibrary b;
    b.clock.moment = at(u"2017-03-05 09:30:15"_s);
    const auto window = openWindow(b.lib, b.marc);
    QSignalSpy finished(window.get(), &cardsync::frmMarcData::runFinished);
    const auto *timer = window->findChild<QTimer *>(u"tmrAuto"_s);
    // The window's own timer is already running at a 500 ms interval, which gives about two ticks
    // in every second.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 500);

    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(control<QLabel>(*window, u"lblStartTime"_s)->text(), SetTime);
    // More ticks while the fixed clock stays in the set second start no second run.
    for (int tick = 0; tick < 3; ++tick) {
        window->tmrAuto_Timer();
        QVERIFY(!window->isRunning());
    }
    QCOMPARE(finished.size(), 1);
    // After the run the import button is enabled again.
    QVERIFY(control<QPushButton>(*window, u"cmdImport"_s)->isEnabled());
}

QTEST_MAIN(TestTimedRun)
#include "tst_timedrun.moc"
