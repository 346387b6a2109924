/*
 * End-to-end tests of a sync run that sends a local library database's readers, current loans and
 * returned loans to a centre service, then checks that the two sides agree. Each test builds a
 * SyncFixture over one backend and seeds demo data with setUp. It may alter rows through execute
 * or the centre through call and setFaults. It then calls run with RunSettings and checks the
 * RunOutcome counters, the centre's records, the fixture's progress and presenter records, and the
 * GBK log files. The _data slots pair backends (SQLite, PostgreSQL, ODBC to PostgreSQL) and
 * storage layouts with their tests, and most tests run again to show that a converged state sends
 * nothing more.
 */
#include "common/report/sysinfo.h"
#include "common/text/framing.h"
#include "common/text/gbk.h"
#include "foreignschema.h"
#include "syncfixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// These declarations let QTest::addColumn and QFETCH carry Backend and MarcStorage values in the
// data-driven rows.
Q_DECLARE_METATYPE(TestDatabase::Backend)
Q_DECLARE_METATYPE(MarcStorage)

namespace {

// Fixed server time that logsOfAFixedScenario installs as serverDateSource, so that every Begin
// and End line and the log file names ("2017-03-05_…") are known in advance.
const QString ServerNow = u"2017-03-05 08:00:00"_s;

// Turns rows into a set of keys through key; duplicate keys collapse. Comparisons built on it
// therefore ignore row order and how often a row repeats.
QSet<QString> column(const QList<QStringList> &rows,
                     const std::function<QString(const QStringList &)> &key)
{
    QSet<QString> keys;
    for (const QStringList &row : rows)
        keys.insert(key(row));
    return keys;
}

// Open-loan key: item number and card number from fields 0 and 1, joined by '|'. Both the local
// lend_lst query and the centre's openLoans records hold them in these positions.
QString loanKey(const QStringList &r)
{
    return r.value(0) + u'|' + r.value(1);
}

// Returned-loan key: item, card and the first 12 characters of the trimmed lend date taken from
// field dateField. The local query passes 2 and the centre's returnedLoans records pass 11. For
// example, "2026-10-01 09:00:00" keys as "2026-10-01 0", so differences past the twelfth character
// never count.
QString historyKey(const QStringList &r, int dateField)
{
    return r.value(0) + u'|' + r.value(1) + u'|' + r.value(dateField).trimmed().left(12);
}

// Whole file decoded from GBK. An unopenable file gives "<missing>", so a comparison with an
// expected log fails instead of meeting empty text.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? fromGbk(file.readAll()) : u"<missing>"_s;
}

// The readers a default run selects, as an SQL condition on reader a.
const QString DefaultSelection =
    u"a.redr_type_code = '05' and a.redr_flag = '1' and a.code02 not like '%-10001'"_s;

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name.
class TestSyncRun : public QObject
{
    Q_OBJECT

private slots:
    void convergesAndTouchesNothingElse_data();
    void convergesAndTouchesNothingElse();
    void readerRestrictions_data();
    void readerRestrictions();
    void logsOfAFixedScenario();
    void dateWindow();
    void foreignSchemaNeedsNothingOfOurs_data();
    void foreignSchemaNeedsNothingOfOurs();
    void numericKeysTravelDigitForDigit_data();
    void numericKeysTravelDigitForDigit();
    void loanLentAgainFromLocalEvidence_data();
    void loanLentAgainFromLocalEvidence();
    void centreUnreachableThenConverges();
    void hugeAnnouncedCount();
    void stopsAtTheNextYield();
    void connectionLostBetweenReaders_data();
    void connectionLostBetweenReaders();
};

// One row per backend. SQLite pairs with Narrow MARC storage, and both PostgreSQL routes pair with
// Wide.
void TestSyncRun::convergesAndTouchesNothingElse_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<MarcStorage>("storage");
    QTest::newRow("sqlite narrow") << TestDatabase::SQLite << MarcStorage::Narrow;
    QTest::newRow("postgresql wide") << TestDatabase::PostgreSQL << MarcStorage::Wide;
    QTest::newRow("odbc to postgresql wide") << TestDatabase::ODBC << MarcStorage::Wide;
}

void TestSyncRun::convergesAndTouchesNothingElse()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(MarcStorage, storage);
    REQUIRE_BACKEND(backend);
    SyncFixture f(backend);
    DemoOptions options;
    options.readers = 40;
    options.storage = storage;
    // setUp, execute and the other fixture helpers return error text, so comparing with an empty
    // string asserts that the step worked.
    QCOMPARE(f.setUp(options), u""_s);

    // The readers a default run should handle, found with the same condition the run applies. This
    // is the expected reader set for the whole test.
    const QSet<QString> selected =
        column(f.rows(u"select cert_id from reader a where "_s + DefaultSelection),
               [](auto &r) { return r[0]; });
    // More than five readers keeps the test from passing on a trivial selection. someCard is
    // simply whichever card the unordered set yields first.
    QVERIFY(selected.size() > 5);
    // Another member library's loan of one of our readers.
    const QString someCard = *selected.cbegin();
    // A 15-field force_lend with library code "20002" in field 2 rather than the local "10001".
    // The run must leave this loan alone, as the later check of exactly one 20002 open loan shows.
    QStringList foreign(15);
    foreign[0] = u"X1"_s;
    foreign[1] = someCard;
    foreign[2] = u"20002"_s;
    QCOMPARE(f.centre.call(u"force_lend"_s, foreign).status, 200);

    // Attended (the timed run off): the question first, the completion notice last.
    f.presenter.answers = {1};
    const RunOutcome first = f.run({});
    QCOMPARE(first.status, RunOutcome::Completed);
    QCOMPARE(f.presenter.shown.size(), 2);
    QCOMPARE(f.presenter.shown.first().icon, MsgIcon::Question);
    QCOMPARE(f.presenter.shown.last().icon, MsgIcon::Information);
    QCOMPARE(first.failedReaders, 0);
    QCOMPARE(first.readers, int(selected.size()));
    // Progress counts every reader, and fileName carries the reader count after its label.
    QCOMPARE(f.progress.done, first.readers);
    QCOMPARE(f.progress.fileName, u"待检查处理读者："_s + QString::number(first.readers));
    QVERIFY(first.counters.historyUploaded > 0);
    // The outcome's lastSync must match what the library now stores, as read back through
    // LIB_GetSysInfo.
    QCOMPARE(first.lastSync, LIB_GetSysInfo(*f.lib, 1).toString());

    // The centre holds exactly the local loans of the selected readers, and only those readers.
    const QString ofSelected = u" where "_s + u"cert_id in (select cert_id from reader a where "_s +
                               DefaultSelection + u")"_s;
    // Local open loans of the selected readers, keyed like the centre's openLoans records.
    const QSet<QString> localLoans =
        column(f.rows(u"select prop_no, cert_id from lend_lst"_s + ofSelected), loanKey);
    // Only loans with a ret_date count as history. Loans still out live in lend_lst and are
    // compared separately.
    const QSet<QString> localHistory = column(
        f.rows(u"select prop_no_f, cert_id_f, lend_date from lend_hist where ret_date is not null "
               u"and cert_id_f in (select cert_id from reader a where "_s +
               DefaultSelection + u")"_s),
        [](auto &r) { return historyKey(r, 2); });
    // Set equality under library 10001 proves both directions: every local loan reached the
    // centre, and the centre holds none that are not local.
    QCOMPARE(column(f.centreRecords(u"10001"_s, u"openLoans"_s), loanKey), localLoans);
    QCOMPARE(column(f.centreRecords(u"10001"_s, u"returnedLoans"_s),
                    [](auto &r) { return historyKey(r, 11); }),
             localHistory);
    // Readers outside DefaultSelection must never have been registered at the centre.
    QCOMPARE(f.centreReaders(), selected);
    QCOMPARE(f.centreRecords(u"20002"_s, u"openLoans"_s).size(), 1);

    // A second run finds nothing left to send.
    const qsizetype generalBefore = fileText(first.generalLog).size();
    RunSettings again;
    // Unattended is the timed run, so no question box is shown.
    again.unattended = true;
    const RunOutcome second = f.run(again);
    QCOMPARE(second.status, RunOutcome::Completed);
    QCOMPARE(second.counters.readersChanged, 0);
    QCOMPARE(second.counters.loansUploaded, 0);
    QCOMPARE(second.counters.returnsCleared, 0);
    QCOMPARE(second.counters.historyUploaded, 0);
    // The general log marks a reader with "==========Deal" only when some count is nonzero (see
    // logsOfAFixedScenario). No marker means no reader needed work.
    QVERIFY(!fileText(second.generalLog).mid(generalBefore).contains(u"==========Deal"_s));
}

// The condition column is the expected selection. A library code narrows code02 to that library's
// suffix, and includeCancelled drops the redr_flag test.
void TestSyncRun::readerRestrictions_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("includeCancelled");
    QTest::addColumn<QString>("condition");
    QTest::newRow("one library") << u"1000102"_s << false
                                 << u"a.redr_type_code = '05' and a.redr_flag = '1' and "
                                    u"a.code02 like '%-1000102'"_s;
    QTest::newRow("cancelled too")
        << u""_s << true << u"a.redr_type_code = '05' and a.code02 not like '%-10001'"_s;
}

void TestSyncRun::readerRestrictions()
{
    QFETCH(QString, library);
    QFETCH(bool, includeCancelled);
    QFETCH(QString, condition);
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 60;
    QCOMPARE(f.setUp(options), u""_s);
    const QSet<QString> expected = column(
        f.rows(u"select cert_id from reader a where "_s + condition), [](auto &r) { return r[0]; });
    QVERIFY(!expected.isEmpty());

    RunSettings settings;
    settings.unattended = true;
    settings.library = library;
    settings.includeCancelled = includeCancelled;
    const RunOutcome outcome = f.run(settings);
    // The reader count and the registered set must both match the condition. The count alone would
    // not show which readers were sent.
    QCOMPARE(outcome.readers, int(expected.size()));
    QCOMPARE(f.centreReaders(), expected);
}

void TestSyncRun::logsOfAFixedScenario()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    // No demo readers, so only the three readers inserted below take part. The demo items are
    // still needed for the loans.
    options.readers = 0;
    QCOMPARE(f.setUp(options), u""_s);
    f.lib->serverDateSource = [](LibContext &) { return ServerNow; };
    const QList<QStringList> items = f.rows(u"select prop_no from item order by prop_no"_s);
    QVERIFY(items.size() >= 3);
    // The first three items in prop_no order: p1 becomes O'K1's current loan, p2 O'K1's returned
    // loan, and p3 A0000003's loan that exists only at the centre.
    const QString p1 = items[0][0], p2 = items[1][0], p3 = items[2][0];

    // A0000002 has no card row and cannot be registered; A0000003 is known at the centre with a
    // loan returned here; O'K1 (short, with an apostrophe) is new, with a loan and a returned loan.
    const QString reader = u"INSERT INTO reader (cert_id, redr_type_code, redr_flag, code02, name, "
                           u"sex, address) VALUES ('%1', '05', '1', 'SYS-1000101', '%2', '女', "
                           u"'临江市港口路1号')"_s;
    QCOMPARE(f.execute(reader.arg(u"A0000002"_s, u"李四"_s)), u""_s);
    QCOMPARE(f.execute(reader.arg(u"A0000003"_s, u"王五"_s)), u""_s);
    // The doubled quote is SQL escaping. The card is stored, sent and logged as O'K1.
    QCOMPARE(f.execute(reader.arg(u"O''K1"_s, u"张三"_s)), u""_s);
    // Only O'K1 gets a card row. A0000002 therefore fails registration, and A0000003 does not need
    // one because it is registered at the centre below.
    QCOMPARE(f.execute(u"INSERT INTO reader_cert (cert_id, redr_cert_id, bgn_date, end_date, "
                       u"cert_flag) VALUES ('O''K1', '440100', '2026-01-01', '2029-01-01', '1')"_s),
             u""_s);
    QCOMPARE(f.execute(u"INSERT INTO lend_lst (prop_no, cert_id, location_f, resp_wkr, lend_date, "
                       u"norm_ret_date) VALUES ('%1', 'O''K1', 'A01', '007', "
                       u"'2026-11-01 10:00:00', '2026-12-01')"_s.arg(p1)),
             u""_s);
    QCOMPARE(f.execute(u"INSERT INTO lend_hist (prop_no_f, cert_id_f, location_f, resp_wkr, "
                       u"lend_date, ret_wkr, ret_date, excd_days) VALUES ('%1', 'O''K1', 'A01', "
                       u"'007', '2026-10-01 09:00:00', '008', '2026-10-15 11:00:00', 0)"_s.arg(p2)),
             u""_s);
    // A 27-field certregist request with only the card filled in, enough to make A0000003 known at
    // the centre.
    QStringList registration(27);
    registration[0] = u"A0000003"_s;
    QCOMPARE(f.centre.call(u"certregist"_s, registration).status, 200);
    QStringList centreLoan(15);
    centreLoan[0] = p3;
    centreLoan[1] = u"A0000003"_s;
    centreLoan[2] = u"10001"_s;
    centreLoan[11] = u"2026-12-30"_s;
    // A centre-side loan of p3 to A0000003 with no matching local loan. The run must clear it,
    // which the general log counts as one clean-up.
    QCOMPARE(f.centre.call(u"force_lend"_s, centreLoan).status, 200);
    // Queues one "busy" refusal for force_ret. In the expected detail log it is O'K1's history
    // upload that meets it, and the second run then sends that upload successfully.
    QVERIFY(f.centre.setFaults(R"({"force_ret": [{"kind": "fail", "reason": "busy"}]})"));
    // The clean-up line carries the date the centre writes in field 11 of its entry, as it
    // writes it.
    const QString listed =
        fromGbk(f.centre.call(u"redrsearch"_s, {u"1"_s, u"A0000003"_s}).body).section(GS, 0, 0);
    const QString centreDate = listed.section(RS, 0, 0).section(US, 2 + 11, 2 + 11);
    QVERIFY(centreDate.startsWith(u"2026"_s));

    RunSettings settings;
    settings.unattended = true;
    const RunOutcome first = f.run(settings);
    QCOMPARE(first.status, RunOutcome::Completed);
    // Two readers fail: A0000002 for lack of a registration, and O'K1 because its history upload
    // was refused.
    QCOMPARE(first.failedReaders, 2);
    QCOMPARE(first.lastSync, u""_s); // failures keep the old date
    // The log names come from the date part of ServerNow, one general and one detail file per
    // server date.
    QCOMPARE(QFileInfo(first.generalLog).fileName(), u"2017-03-05_general.txt"_s);
    QCOMPARE(QFileInfo(first.detailLog).fileName(), u"2017-03-05_detail.txt"_s);

    // Each run is framed by these lines: server time, two spaces, the marker, then CR LF.
    const QString begin = ServerNow + u"  ==========Begin\r\n"_s;
    const QString end = ServerNow + u"  ==========End\r\n"_s;
    const QString detail =
        begin + u"获取中心读者信息失败：读者证记录不存在，A0000002\r\n"_s +
        u"获取中心读者信息失败，忽略：A0000002\r\n"_s + u"原因：读者证记录不存在\r\n"_s +
        u"清理还书记录：A0000003,"_s + p3 + u","_s + centreDate + u"：成功\r\n"_s +
        u"补录中心读者信息成功：O'K1\r\n"_s + u"上载借阅记录：O'K1,"_s + p1 +
        u",2026-11-01 10:00:00：成功\r\n"_s + u"上载借阅历史记录：O'K1,"_s + p2 +
        u",2026-10-01 09:00:00：失败\r\n"_s + u"原因：中心未接受：-1 busy\r\n"_s + end;
    // This database has no lt_up_error table, so the general log opens by saying failures cannot
    // be listed for retry. Each reader line carries three counts, with the Deal marker only where
    // one is nonzero, and the closing line reports lastSync unchanged with 2 failed readers.
    const QString general =
        begin + u"无上载日志表 lt_up_error 或无法读取，失败读者不能记入重试名单\r\n"_s +
        u"当前处理读者：A0000002  上载借阅：0  清理还书：0  上载历史：0\r\n"_s +
        u"当前处理读者：A0000003  上载借阅：0  清理还书：1  上载历史：0  ==========Deal\r\n"_s +
        u"当前处理读者：O'K1  上载借阅：1  清理还书：0  上载历史：1  ==========Deal\r\n"_s +
        u"最后同步时间未更新（处理失败读者：2），仍为：尚无\r\n"_s + end;
    QCOMPARE(fileText(first.detailLog), detail);
    QCOMPARE(fileText(first.generalLog), general);
    // The raw bytes show the GBK encoding and CR LF endings, which the decoded comparison above
    // cannot show.
    QFile raw(first.detailLog);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QCOMPARE(raw.readAll(), toGbk(detail)); // GBK bytes, CR LF

    // The same server date: the second run appends to the same pair; the refused history
    // upload goes through now.
    const RunOutcome second = f.run(settings);
    // The server date is unchanged, so both runs write to the same pair of log files.
    QCOMPARE(second.generalLog, first.generalLog);
    const QString detailAfter = fileText(first.detailLog);
    // The second run's Begin line follows the first run's text directly: the files are appended
    // to, never rewritten.
    QVERIFY(detailAfter.startsWith(detail + begin));
    QVERIFY(detailAfter.contains(u"上载借阅历史记录：O'K1,"_s + p2 +
                                 u",2026-10-01 09:00:00：成功\r\n"_s));
    QVERIFY(detailAfter.endsWith(end));
    // After the second run all three readers have been handled. The caption ends with the End
    // marker, and runningStates holds one true and one false per run, four in total for two runs.
    QCOMPARE(f.progress.done, 3);
    QCOMPARE(f.progress.total, 3);
    QCOMPARE(f.progress.caption, u"Tessaly管理系统数据检查更新  ==========End"_s);
    QCOMPARE(f.progress.runningStates, (QList<bool>{true, false, true, false}));
}

void TestSyncRun::dateWindow()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 0;
    QCOMPARE(f.setUp(options), u""_s);
    const QString item = f.rows(u"select prop_no from item order by prop_no"_s).value(0).value(0);
    const QString reader = u"INSERT INTO reader (cert_id, redr_type_code, redr_flag, code02, name) "
                           u"VALUES ('%1', '05', '1', 'SYS-1000101', 'x')"_s;
    const QString card = u"INSERT INTO reader_cert (cert_id, redr_cert_id) VALUES ('%1', '1')"_s;
    for (const QString &id : {u"OLD"_s, u"RETURNED"_s, u"BORROWED"_s}) {
        QCOMPARE(f.execute(reader.arg(id)), u""_s);
        QCOMPARE(f.execute(card.arg(id)), u""_s);
    }
    const QString history = u"INSERT INTO lend_hist (prop_no_f, cert_id_f, lend_date, ret_date) "
                            u"VALUES ('%1', '%2', '%3', '%4')"_s;
    // OLD's only loan was returned on 2026-02-01, before the window starting 2026-12-02, so OLD is
    // not selected.
    QCOMPARE(f.execute(history.arg(item, u"OLD"_s, u"2026-01-01"_s, u"2026-02-01"_s)), u""_s);
    // RETURNED's return on 2026-12-03 falls inside the window, so RETURNED is selected.
    QCOMPARE(f.execute(history.arg(item, u"RETURNED"_s, u"2026-01-01"_s, u"2026-12-03"_s)), u""_s);
    // A loan made after the last run, with no history yet.
    QCOMPARE(f.execute(u"INSERT INTO lend_lst (prop_no, cert_id, lend_date) VALUES ('%1', "
                       u"'BORROWED', '2026-12-05 09:00:00')"_s.arg(item)),
             u""_s);

    RunSettings settings;
    settings.unattended = true;
    settings.lastSync = u"2026/12/2"_s; // normalised to 2026-12-02
    const RunOutcome outcome = f.run(settings);
    // RETURNED and BORROWED fall in the window. BORROWED's loan of 2026-12-05 is the single loan
    // uploaded.
    QCOMPARE(outcome.readers, 2);
    QCOMPARE(f.centreReaders(), (QSet<QString>{u"RETURNED"_s, u"BORROWED"_s}));
    QCOMPARE(outcome.counters.loansUploaded, 1);

    settings.lastSync = u"not a date"_s; // no window at all
    // With a value that does not parse as a date, no window applies and all three readers are
    // handled.
    QCOMPARE(f.run(settings).readers, 3);
}

void TestSyncRun::foreignSchemaNeedsNothingOfOurs_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
    QTest::newRow("odbc to postgresql") << TestDatabase::ODBC;
}

// A library database of the library's own making (dates in date and timestamp columns, no
// routines, no keys): the run sends everything once, and a later run over every reader finds
// nothing to send again.
void TestSyncRun::foreignSchemaNeedsNothingOfOurs()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    // The demo data is always built on PostgreSQL, then copied into the foreign schema on the
    // row's backend. restartOn moves the fixture onto that copy before the run.
    SyncFixture f(TestDatabase::PostgreSQL);
    DemoOptions options;
    options.readers = 40;
    QCOMPARE(f.setUp(options), u""_s);
    TestDatabase foreign(backend);
    QVERIFY2(foreign.isValid(), qPrintable(foreign.error()));
    QCOMPARE(copyIntoForeignSchema(f.database, foreign), u""_s);
    QCOMPARE(f.restartOn(foreign), u""_s);

    RunSettings automatic;
    automatic.unattended = true;
    const RunOutcome first = f.run(automatic);
    QCOMPARE(first.status, RunOutcome::Completed);
    QCOMPARE(first.failedReaders, 0);
    QVERIFY(first.counters.historyUploaded > 0);
    QVERIFY(first.counters.loansUploaded > 0);
    // An empty centreMismatch means the centre's records agree with the library rows the fixture
    // reads.
    QCOMPARE(f.centreMismatch(), u""_s); // the demo library holds the same rows

    RunSettings everyReader = automatic;
    everyReader.lastSyncOverridden = true; // no date window: every reader again
    const RunOutcome again = f.run(everyReader);
    QCOMPARE(again.readers, first.readers);
    QCOMPARE(again.failedReaders, 0);
    QCOMPARE(again.counters.loansUploaded, 0);
    QCOMPARE(again.counters.returnsCleared, 0);
    QCOMPARE(again.counters.historyUploaded, 0);
    // Every counter stays at zero across the full set of readers, so the first run left nothing
    // unsent even without a date window.
    QCOMPARE(again.counters.readersChanged, 0);
}

void TestSyncRun::numericKeysTravelDigitForDigit_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("sqlite") << TestDatabase::SQLite;
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
    QTest::newRow("odbc to postgresql") << TestDatabase::ODBC;
}

// A library that holds its card and item numbers in numeric columns, 18 digits long: every card
// and item reaches the centre digit for digit, each reader as a reader of their own.
void TestSyncRun::numericKeysTravelDigitForDigit()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    // Demo data starts on SQLite, is renumbered there and is only then copied into the numeric-key
    // database of the row's backend.
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 12;
    QCOMPARE(f.setUp(options), u""_s);
    // The demo library's cards and items renumbered with 18 digits that a double cannot hold.
    QString renumber;
    // Appends one UPDATE per key and per (table, column) pair, giving key i the number first + i.
    // For example, the first card in cert_id order becomes 999999920010000001 in reader,
    // reader_cert, lend_lst and lend_hist, and the second becomes 999999920010000002.
    const auto renumbered = [&renumber](const QList<QStringList> &keys, qint64 first,
                                        const QList<std::pair<QString, QString>> &columns) {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            for (const auto &[table, column] : columns) {
                // The new number is written as a quoted literal, so SQLite keeps every digit
                // before the copy.
                renumber += u"UPDATE %1 SET %2 = '%3' WHERE %2 = '%4';\n"_s.arg(
                    table, column, QString::number(first + i), keys[i][0]);
            }
        }
    };
    renumbered(f.rows(u"select cert_id from reader order by cert_id"_s), 999999920010000001,
               {{u"reader"_s, u"cert_id"_s},
                {u"reader_cert"_s, u"cert_id"_s},
                {u"lend_lst"_s, u"cert_id"_s},
                {u"lend_hist"_s, u"cert_id_f"_s}});
    renumbered(f.rows(u"select prop_no from item order by prop_no"_s), 888888830020000001,
               {{u"item"_s, u"prop_no"_s},
                {u"lend_lst"_s, u"prop_no"_s},
                {u"lend_hist"_s, u"prop_no_f"_s}});
    // All UPDATEs run as one execute. trimmed drops the final newline.
    QCOMPARE(f.execute(renumber.trimmed()), u""_s);
    TestDatabase numeric(backend);
    QVERIFY2(numeric.isValid(), qPrintable(numeric.error()));
    // KeyColumns::Numeric makes the copy hold cards and items in numeric columns.
    QCOMPARE(copyIntoForeignSchema(f.database, numeric, KeyColumns::Numeric), u""_s);
    QCOMPARE(f.restartOn(numeric), u""_s);

    RunSettings automatic;
    automatic.unattended = true;
    const RunOutcome first = f.run(automatic);
    QCOMPARE(first.failedReaders, 0);
    QVERIFY(first.readers > 3);
    QVERIFY(first.counters.loansUploaded > 0);
    QVERIFY(first.counters.historyUploaded > 0);
    // The fixture's own reading of the library is the text it was renumbered with.
    QCOMPARE(f.centreMismatch(), u""_s);
    // As many centre readers as readers handled: no two 18-digit cards merged into one at the
    // centre.
    QCOMPARE(f.centreReaders().size(), qsizetype(first.readers));
    for (const QString &card : f.centreReaders())
        QVERIFY2(card.size() == 18 && card.startsWith(u"99999992001"_s), qPrintable(card));
    RunSettings everyReader = automatic;
    everyReader.lastSyncOverridden = true;
    const RunOutcome again = f.run(everyReader);
    QCOMPARE(again.failedReaders, 0);
    QCOMPARE(again.counters.readersChanged, 0);
}

void TestSyncRun::loanLentAgainFromLocalEvidence_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<bool>("lentAgain"); // else renewed: only the due date changed
    QTest::newRow("sqlite returned and lent again") << TestDatabase::SQLite << true;
    QTest::newRow("sqlite renewed") << TestDatabase::SQLite << false;
    QTest::newRow("postgresql returned and lent again") << TestDatabase::PostgreSQL << true;
    QTest::newRow("odbc returned and lent again") << TestDatabase::ODBC << true;
    QTest::newRow("odbc renewed") << TestDatabase::ODBC << false;
}

// Current loans are matched with the centre's by item alone, whatever the centre writes in its
// other fields. An item returned and lent again to the same reader between two runs shows here
// as a returned loan of an item on loan: the run sends the returned loan, then the current loan
// again, so that the centre ends with the loan as it stands here. A renewal alone leaves no such
// evidence and sends nothing. A further run sends nothing.
void TestSyncRun::loanLentAgainFromLocalEvidence()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(bool, lentAgain);
    REQUIRE_BACKEND(backend);
    SyncFixture f(backend);
    DemoOptions options;
    options.readers = 20;
    QCOMPARE(f.setUp(options), u""_s);
    RunSettings automatic;
    automatic.unattended = true;
    const RunOutcome first = f.run(automatic);
    QCOMPARE(first.failedReaders, 0);
    // The first run's lastSync serves both as the date of the local changes and as the window for
    // the daily run.
    const QString today = first.lastSync;
    QVERIFY(!today.isEmpty());

    // The first current loan, in prop_no order, of a reader the run selects.
    const QStringList loan =
        f.rows(u"select prop_no, cert_id, lend_date, norm_ret_date from lend_lst where cert_id "_s
               u"in (select cert_id from reader a where "_s +
               DefaultSelection + u") order by prop_no"_s)
            .value(0);
    QVERIFY(!loan.isEmpty());
    const QString item = loan[0], card = loan[1], oldLent = loan[2], oldDue = loan[3];
    const QString lent = today + u" 11:00:00"_s, due = u"2099-01-31"_s;
    // Lent again: a returned-loan row closes the old lending today at 10:00, and the current loan
    // moves to today 11:00 with a new due date and worker. Renewed: only the due date changes.
    if (lentAgain) {
        QCOMPARE(
            f.execute(u"INSERT INTO lend_hist (prop_no_f, cert_id_f, location_f, resp_wkr, "
                      u"lend_date, ret_wkr, ret_date, excd_days) VALUES ('%1', '%2', 'A01', "
                      u"'007', '%3', '008', '%4 10:00:00', 0)"_s.arg(item, card, oldLent, today)),
            u""_s);
        QCOMPARE(f.execute(u"UPDATE lend_lst SET lend_date = '%1', norm_ret_date = '%2', "
                           u"resp_wkr = '008' WHERE prop_no = '%3'"_s.arg(lent, due, item)),
                 u""_s);
    } else {
        QCOMPARE(f.execute(u"UPDATE lend_lst SET norm_ret_date = '%1' WHERE prop_no = '%2'"_s.arg(
                     due, item)),
                 u""_s);
    }
    // Discards the first run's requests, so only the daily run's requests are examined.
    f.takeRequests();
    RunSettings daily = automatic;
    daily.lastSync = today;
    const RunOutcome outcome = f.run(daily);
    QCOMPARE(outcome.failedReaders, 0);
    QStringList changes;
    // Look-ups are dropped. Each remaining request is recorded as its name and first field, the
    // item number.
    for (const QStringList &request : f.takeRequests()) {
        if (request.first() != u"certsearch"_s && request.first() != u"redrsearch"_s)
            changes.append(request.value(0) + u' ' + request.value(1));
    }
    // Order matters: the returned loan goes out before the current loan is sent again.
    const QStringList expected =
        lentAgain ? QStringList{u"force_ret "_s + item, u"force_lend "_s + item} : QStringList();
    QCOMPARE(changes, expected);
    QCOMPARE(outcome.counters.loansUploaded, lentAgain ? 1 : 0);
    QCOMPARE(outcome.counters.historyUploaded, lentAgain ? 1 : 0);

    QStringList held;
    // For the centre's open loan of this item, fields 1, 10 and 11 hold card, lend date and due
    // date. After a renewal they keep the old values, since nothing was sent.
    for (const QStringList &record : f.centreRecords(f.localId, u"openLoans"_s)) {
        if (record.value(0) == item)
            held.append(record.value(1) + u' ' + record.value(10) + u' ' + record.value(11));
    }
    QCOMPARE(held,
             QStringList{card + u' ' + (lentAgain ? lent + u' ' + due : oldLent + u' ' + oldDue)});
    if (lentAgain) {
        QCOMPARE(f.centreMismatch(), u""_s);
        bool returned = false;
        // The returned lending must be at the centre, recognised by item and by its original lend
        // date in field 11.
        for (const QStringList &record : f.centreRecords(f.localId, u"returnedLoans"_s))
            returned |= record.value(0) == item && record.value(11) == oldLent;
        QVERIFY(returned);
    }

    const RunOutcome again = f.run(daily);
    QCOMPARE(again.failedReaders, 0);
    // A third run may only look readers up; any other request would be a repeated change.
    for (const QStringList &request : f.takeRequests()) {
        QVERIFY2(request.first() == u"certsearch"_s || request.first() == u"redrsearch"_s,
                 qPrintable(request.join(u' ')));
    }
}

void TestSyncRun::centreUnreachableThenConverges()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 20;
    QCOMPARE(f.setUp(options), u""_s);
    // The port is saved so the centre can later restart at the same address.
    const quint16 port = f.centre.port();
    QVERIFY(f.centre.stop());

    RunSettings settings;
    settings.unattended = true;
    // A known lastSync, so the outcome can show that a centre-down run leaves it unchanged.
    settings.lastSync = u"2026-01-01"_s;
    const RunOutcome down = f.run(settings);
    // Five failed requests in a row end the run; the rest waits for the next one.
    QCOMPARE(down.status, RunOutcome::CentreDown);
    // Two readers failed their look-up and then their registration; the third reader's look-up
    // was the fifth failure.
    QCOMPARE(down.readersDone, 2);
    QCOMPARE(down.failedReaders, 2);
    QVERIFY(down.readersDone < down.readers);
    QCOMPARE(down.lastSync, u"2026-01-01"_s);
    // The detail log records the skipped readers with the centre look-up failure line.
    QVERIFY(fileText(down.detailLog).contains(u"获取中心读者信息失败，忽略："_s));

    QVERIFY(f.centre.start({u"--listen"_s, u"127.0.0.1:"_s + QString::number(port)}));
    settings.lastSync = u""_s;
    const RunOutcome up = f.run(settings);
    QCOMPARE(up.failedReaders, 0);
    QVERIFY(!up.lastSync.isEmpty());
    // A third run finds no history left, so the recovered run converged.
    QCOMPARE(f.run(settings).counters.historyUploaded, 0);
}

void TestSyncRun::hugeAnnouncedCount()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 10;
    QCOMPARE(f.setUp(options), u""_s);
    // Every redrsearch reply claims 2000000000 records. The run must still complete and handle
    // every reader.
    QVERIFY(f.centre.setFaults(
        R"({"redrsearch": [{"kind": "hugeCount", "claimed": 2000000000, "count": "always"}]})"));
    RunSettings settings;
    settings.unattended = true;
    const RunOutcome outcome = f.run(settings);
    QCOMPARE(outcome.status, RunOutcome::Completed);
    QCOMPARE(outcome.readersDone, outcome.readers);
}

void TestSyncRun::stopsAtTheNextYield()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 30;
    QCOMPARE(f.setUp(options), u""_s);
    // Called after each reader finishes. Setting pacing.stop after the second reader makes the run
    // stop at its next yield.
    f.progress.afterReader = [&f](int done) {
        if (done == 2)
            f.pacing.stop = true;
    };
    RunSettings settings;
    settings.unattended = true;
    const RunOutcome outcome = f.run(settings);
    QCOMPARE(outcome.status, RunOutcome::Cancelled);
    QCOMPARE(outcome.readersDone, 2);
    // A cancelled run keeps the old lastSync, empty here, as failures do.
    QCOMPARE(outcome.lastSync, u""_s);
    const QString general = fileText(outcome.generalLog);
    QVERIFY(general.contains(u"运行已中止：已处理读者 2/"_s));
    // Both logs are closed with the End line even though the run was stopped.
    QVERIFY(general.endsWith(u"  ==========End\r\n"_s));
    QVERIFY(fileText(outcome.detailLog).endsWith(u"  ==========End\r\n"_s));
    QCOMPARE(f.progress.runningStates.last(), false);
}

void TestSyncRun::connectionLostBetweenReaders_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
    QTest::newRow("odbc to postgresql") << TestDatabase::ODBC;
}

void TestSyncRun::connectionLostBetweenReaders()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    SyncFixture f(backend);
    DemoOptions options;
    options.readers = 20;
    QCOMPARE(f.setUp(options), u""_s);
    // With a retry table the run can put a failed reader on the retry list, which lets lastSync
    // move despite the failure.
    QCOMPARE(f.createRetryTable(), u""_s);
    f.progress.afterReader = [&f](int done) {
        // After the second reader, ends every other session on the current database except the one
        // running this statement.
        if (done == 2) {
            f.execute(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                      u"current_database() AND pid <> pg_backend_pid()"_s);
        }
    };
    RunSettings settings;
    settings.unattended = true;
    const RunOutcome broken = f.run(settings);
    QCOMPARE(broken.status, RunOutcome::Completed);
    QCOMPARE(broken.readersDone, broken.readers);
    // The run opens a new session and goes on: only the third reader, whose registration read
    // met the lost session, fails, and it is kept on the retry list, so the date moves.
    QCOMPARE(broken.failedReaders, 1);
    QCOMPARE(broken.retryListSize, 1);
    // The date moves although one reader failed, because that reader is on the retry list.
    QVERIFY(broken.lastSyncMoved);
    const QString detail = fileText(broken.detailLog);
    QVERIFY(detail.contains(u"数据库连接中断，已重新连接\r\n"_s));
    // Recording the failed reader on the retry list must itself have worked after the
    // reconnection.
    QVERIFY2(!detail.contains(u"记入重试名单失败"_s), qPrintable(detail));
    // Automatic: no reconnect questions.
    for (const MsgBoxRequest &box : f.presenter.shown)
        QVERIFY2(!box.withCancel, qPrintable(box.text));

    // Removes the callback, so the next run keeps its session and can retry the failed reader.
    f.progress.afterReader = nullptr;
    const RunOutcome next = f.run(settings);
    QCOMPARE(next.failedReaders, 0);
    // A further run uploads no loans: the lost session left nothing pending.
    QCOMPARE(f.run(settings).counters.loansUploaded, 0);
}

// Runs every slot under a QCoreApplication with no GUI. The moc include that follows is needed
// because this Q_OBJECT class is declared in the .cpp file.
QTEST_GUILESS_MAIN(TestSyncRun)
#include "tst_syncrun.moc"
