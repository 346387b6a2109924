/*
 * Checks the text runToolTip builds from a RunOutcome and the time a run ended, with one data row
 * per status and sync-date case. The counters and the end time are fixed in tells, so from row to
 * row only the status, the stored last sync date and whether that date moved change the expected
 * text.
 */
#include "shell/runtooltip.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(RunOutcome::Status)

// The icon's tooltip after a run: when it ran, how it ended, and what the shared date is.
class TestRunToolTip : public QObject
{
    Q_OBJECT

private slots:
    void tells_data();
    void tells();
};

void TestRunToolTip::tells_data()
{
    QTest::addColumn<RunOutcome::Status>("status");
    QTest::addColumn<QString>("lastSync");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("text");

    // Used by the three completed rows: the counters set in tells, 2, 3, 0, 1, 1, appear in that
    // order on a line of their own between the run line and the date line.
    const QString counters = u"\n处理读者 2，上载 3，清理 0，历史 1，失败 1\n"_s;
    QTest::newRow("date moved") << RunOutcome::Completed << u"2026-03-05"_s << true
                                << u"上次运行：2026-03-05 09:05"_s + counters +
                                       u"最后同步时间：2026-03-05"_s;
    QTest::newRow("date kept") << RunOutcome::Completed << u"2026/3/1"_s << false
                               << u"上次运行：2026-03-05 09:05"_s + counters +
                                      u"最后同步时间未更新，仍为：2026-03-01"_s;
    // An empty date shows as 尚无, and so does text that is not a date in the "no selection" row;
    // the date 2026/3/1 in the row above comes back as 2026-03-01.
    QTest::newRow("no date yet") << RunOutcome::Completed << u""_s << false
                                 << u"上次运行：2026-03-05 09:05"_s + counters +
                                        u"最后同步时间未更新，仍为：尚无"_s;
    QTest::newRow("stopped") << RunOutcome::Cancelled << u""_s << false
                             << u"上次运行：2026-03-05 09:05  已中止\n"_s
                                u"最后同步时间未更新，仍为：尚无"_s;
    QTest::newRow("centre down") << RunOutcome::CentreDown << u"2026-03-01"_s << false
                                 << u"上次运行：2026-03-05 09:05  中心无应答，提前结束\n"_s
                                    u"最后同步时间未更新，仍为：2026-03-01"_s;
    QTest::newRow("no selection") << RunOutcome::SelectionFailed << u"not a date"_s << false
                                  << u"上次运行：2026-03-05 09:05  未能开始（读者选择失败）\n"_s
                                     u"最后同步时间未更新，仍为：尚无"_s;
}

void TestRunToolTip::tells()
{
    QFETCH(RunOutcome::Status, status);
    QFETCH(QString, lastSync);
    QFETCH(bool, moved);
    QFETCH(QString, text);
    RunOutcome outcome;
    outcome.status = status;
    outcome.lastSync = lastSync;
    outcome.lastSyncMoved = moved;
    outcome.counters = {2, 3, 0, 1, 1};
    // The seconds are dropped: 09:05:40 is shown as 09:05 in every expected row.
    const QDateTime ended(QDate(2026, 3, 5), QTime(9, 5, 40));
    QCOMPARE(runToolTip(outcome, ended), text);
}

QTEST_GUILESS_MAIN(TestRunToolTip)
#include "tst_runtooltip.moc"
