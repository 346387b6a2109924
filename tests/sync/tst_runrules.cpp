/*
 * Checks the run rules from runrules.h with data-driven QTest rows, using no centre, database or
 * stored settings. The rules covered are when a run may move its last-sync date and what note it
 * leaves, when consecutive centre failures end a run, how the pause and failure-limit texts are
 * parsed, and how a stored last-sync text is normalised. Each `_data` method builds rows whose
 * columns the matching slot fetches by name and compares with one call's result.
 */
#include "sync/runrules.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// QTest::addColumn and QFETCH can carry RunSettings and RunEnd in rows only once they are declared
// metatypes.
Q_DECLARE_METATYPE(RunSettings)
Q_DECLARE_METATYPE(RunEnd)

// The rules that decide a run's course apart from its steps, without a centre or a database.
class TestRunRules : public QObject
{
    Q_OBJECT

private slots:
    void lastSyncDecision_data();
    void lastSyncDecision();
    void centreFailureCount_data();
    void centreFailureCount();
    void numbersAsWritten_data();
    void numbersAsWritten();
    void lastSyncAsRead_data();
    void lastSyncAsRead();
};

void TestRunRules::lastSyncDecision_data()
{
    QTest::addColumn<RunSettings>("settings");
    QTest::addColumn<RunEnd>("end");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<QString>("note");

    // Later rows copy this base and change one field, so each row shows a single reason for
    // holding the date.
    RunSettings daily;
    daily.lastSync = u"2026-12-01"_s;
    // Going by the row names, the positional values are: whether the run finished, the server's
    // date, the count of failed readers, and whether those readers were kept on the retry list.
    RunEnd clean{true, u"2026-12-10"_s, 0, false};
    RunEnd failedKept{true, u"2026-12-10"_s, 3, true};
    RunEnd failedLost{true, u"2026-12-10"_s, 3, false};
    RunEnd unfinished{false, u"2026-12-10"_s, 0, true};
    RunEnd noServerDate{true, u""_s, 0, true};

    // The date moves only when the run finished, has a server date, and its failures are either
    // none or kept on the retry list. A lost failure holds the date and puts the count and the
    // kept date in the note, while an early end or a missing server date holds it with no note.
    QTest::newRow("clean") << daily << clean << true << u""_s;
    QTest::newRow("failed readers on the retry list") << daily << failedKept << true << u""_s;
    QTest::newRow("failed readers without the list")
        << daily << failedLost << false
        << u"最后同步时间未更新（处理失败读者：3），仍为：2026-12-01"_s;
    QTest::newRow("stopped or ended early") << daily << unfinished << false << u""_s;
    QTest::newRow("no server date") << daily << noServerDate << false << u""_s;
    RunSettings dry = daily;
    dry.dryRun = true;
    // A dry run holds the date without a note, even after a clean end.
    QTest::newRow("dry run") << dry << clean << false << u""_s;
    RunSettings oneLibrary = daily;
    oneLibrary.library = u"20002"_s;
    // Narrowing to one library or one reader always holds the date with the scoped-run note. The
    // reader row also loses failures, so the scope note takes the place of the failure note.
    QTest::newRow("one library") << oneLibrary << clean << false
                                 << u"限定范围的运行不更新最后同步时间，仍为：2026-12-01"_s;
    RunSettings oneReader = daily;
    oneReader.singleReader = u"A1"_s;
    QTest::newRow("one reader") << oneReader << failedLost << false
                                << u"限定范围的运行不更新最后同步时间，仍为：2026-12-01"_s;
    RunSettings ownWindow;
    // An overridden last sync counts as a scoped run, and the note shows its date as
    // normalisedLastSync writes it: dash-separated and zero-padded.
    ownWindow.lastSync = u"2026/11/3"_s;
    ownWindow.lastSyncOverridden = true;
    QTest::newRow("a window of its own, written as the run reads it")
        << ownWindow << clean << false << u"限定范围的运行不更新最后同步时间，仍为：2026-11-03"_s;
    RunSettings firstRun;
    // With no last sync set, the note writes a placeholder word where the date would stand.
    QTest::newRow("first run, failures without the list")
        << firstRun << failedLost << false
        << u"最后同步时间未更新（处理失败读者：3），仍为：尚无"_s;
}

void TestRunRules::lastSyncDecision()
{
    QFETCH(RunSettings, settings);
    QFETCH(RunEnd, end);
    QFETCH(bool, moves);
    QFETCH(QString, note);
    const LastSyncDecision decision = decideLastSync(settings, end);
    QCOMPARE(decision.moves, moves);
    QCOMPARE(decision.note, note);
}

void TestRunRules::centreFailureCount_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("requests"); // f: failed, s: stopped, a: answered
    QTest::addColumn<int>("endsAt");       // the request (from 1) that ends the run; 0 none

    // Take "ffafff" with limit 3: the answer at request 3 clears the two failures, and requests 4
    // to 6 then reach three, so the run ends at 6. In "fsssf" with limit 2 the stops add nothing,
    // so the second real failure comes at request 5.
    QTest::newRow("five in a row") << 5 << u"fffff"_s << 5;
    QTest::newRow("an answer starts the count again") << 3 << u"ffaffaff"_s << 0;
    QTest::newRow("three after an answer") << 3 << u"ffafff"_s << 6;
    QTest::newRow("a stop is not the centre's failure") << 2 << u"fsssf"_s << 5;
    QTest::newRow("0: never") << 0 << u"ffffffffff"_s << 0;
    QTest::newRow("1: the first failure") << 1 << u"af"_s << 2;
}

void TestRunRules::centreFailureCount()
{
    QFETCH(int, limit);
    QFETCH(QString, requests);
    QFETCH(int, endsAt);
    CentreFailureCount count(limit);
    int ended = 0;
    // The loop stops at the first request for which failed() returns true and records its position
    // counted from 1; answered() never ends the run.
    for (qsizetype i = 0; i < requests.size() && ended == 0; ++i) {
        const QChar request = requests[i];
        if (request == u'a')
            count.answered();
        else if (count.failed(request == u's' ? TransferError::Cause::Stopped
                                              : TransferError::Cause::Unreachable))
            ended = int(i + 1);
    }
    QCOMPARE(ended, endsAt);
}

void TestRunRules::numbersAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pauseMs");  // -1: refused
    QTest::addColumn<int>("failures"); // -1: refused

    // Both settings trim blanks and accept zero. The failure limit goes up to 1000, and the pause
    // up to 60000 milliseconds. Negative numbers, fractions and empty text are refused by both.
    QTest::newRow("a number") << u" 250 "_s << 250 << 250;
    QTest::newRow("zero") << u"0"_s << 0 << 0;
    QTest::newRow("the failure limit's bound") << u"1000"_s << 1000 << 1000;
    QTest::newRow("past the failure limit's bound") << u"1001"_s << 1001 << -1;
    QTest::newRow("the pause's bound") << u"60000"_s << 60000 << -1;
    QTest::newRow("past the pause's bound") << u"60001"_s << -1 << -1;
    QTest::newRow("negative") << u"-1"_s << -1 << -1;
    QTest::newRow("fraction") << u"1.5"_s << -1 << -1;
    QTest::newRow("empty") << u""_s << -1 << -1;
}

void TestRunRules::numbersAsWritten()
{
    QFETCH(QString, text);
    QFETCH(int, pauseMs);
    QFETCH(int, failures);
    const auto pause = pauseSetting(text);
    // pauseSetting yields an optional duration and maxCentreFailuresSetting an optional int; a
    // refusal reads here as -1.
    QCOMPARE(pause ? int(pause->count()) : -1, pauseMs);
    QCOMPARE(maxCentreFailuresSetting(text).value_or(-1), failures);
}

void TestRunRules::lastSyncAsRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lastSync");
    // A trailing time is dropped and a slash-written date with an unpadded day is accepted. An
    // impossible month or day, words, or blanks come back as an empty string.
    QTest::newRow("a date") << u" 2026-12-01 "_s << u"2026-12-01"_s;
    QTest::newRow("a date with a time") << u"2026-12-01 08:00:00"_s << u"2026-12-01"_s;
    QTest::newRow("another way of writing it") << u"2026/12/1"_s << u"2026-12-01"_s;
    QTest::newRow("no date") << u"2026-13-45"_s << u""_s;
    QTest::newRow("text") << u"yesterday"_s << u""_s;
    QTest::newRow("empty") << u"  "_s << u""_s;
}

void TestRunRules::lastSyncAsRead()
{
    QFETCH(QString, text);
    QFETCH(QString, lastSync);
    QCOMPARE(normalisedLastSync(text), lastSync);
}

QTEST_GUILESS_MAIN(TestRunRules)
#include "tst_runrules.moc"
