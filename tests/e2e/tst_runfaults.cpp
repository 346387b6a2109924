/*
 * End-to-end tests of a sync run against a centre that misbehaves, driven through SyncFixture.
 * Most tests build a local database, set the server date the run will see, give the centre a JSON
 * plan of faults keyed by request script, run unattended, and check the RunOutcome and the
 * GBK-encoded logs. Shared helpers read the detail log as CR LF lines and compare every request
 * the centre received with the attempts logged for it. The helpers also check that each failure
 * line is followed by its reason line. Many tests follow the faulty run with a clean one, so the
 * fixture's request record is drained with takeRequests between runs to keep each comparison to
 * one run.
 */
#include "common/text/gbk.h"
#include "sync/retrylist.h"
#include "syncfixture.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads the whole file and decodes it from GBK; a file that cannot be opened yields the text
// "<missing>" rather than an empty string.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? fromGbk(file.readAll()) : u"<missing>"_s;
}

// Log lines end in CR LF; SkipEmptyParts drops blank lines and the empty piece after the final CR
// LF.
QStringList detailLines(const RunOutcome &outcome)
{
    return fileText(outcome.detailLog).split(u"\r\n"_s, Qt::SkipEmptyParts);
}

int linesStartingWith(const QStringList &lines, const QString &start)
{
    // count_if returns a difference type; the cast lets the result be compared with the int counts
    // of sent requests.
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [&start](const QString &line) { return line.startsWith(start); }));
}

// "" when every change the centre received in a run stands in the run's detail log as one
// attempt (no change sent twice, none sent unlogged) and no card was registered twice; else
// what does not match.
QString changesMatchTheLog(const QList<QStringList> &requests, const QStringList &lines)
{
    // Each mismatch found is appended with a trailing "; ", so one call reports every script that
    // disagrees instead of stopping at the first.
    QString mismatch;
    // Counts the requests whose first field, the script name, equals the given script.
    const auto sent = [&requests](const QString &script) {
        return int(std::count_if(requests.cbegin(), requests.cend(),
                                 [&script](const QStringList &r) { return r.first() == script; }));
    };
    // Each change script is paired with the prefix of the detail-log line written for one attempt
    // of it; certregist is checked separately below, for duplicates only.
    const QList<std::pair<QString, QString>> attempts = {
        {u"force_lend"_s, u"上载借阅记录："_s},
        {u"del_ret"_s, u"清理还书记录："_s},
        {u"force_ret"_s, u"上载借阅历史记录："_s},
    };
    for (const auto &[script, line] : attempts) {
        // Example: if force_lend reached the centre 4 times but only 3 lines start with its
        // prefix, the result gains "force_lend: 4 received, 3 logged; ".
        if (sent(script) != linesStartingWith(lines, line)) {
            mismatch += u"%1: %2 received, %3 logged; "_s.arg(script)
                            .arg(sent(script))
                            .arg(linesStartingWith(lines, line));
        }
    }
    // The second field of a certregist request is the card; a card sent three times adds the
    // duplicate note twice, once for each repeat.
    QSet<QString> registered;
    for (const QStringList &request : requests) {
        if (request.first() != u"certregist"_s)
            continue;
        if (registered.contains(request.value(1)))
            mismatch += u"registered twice: "_s + request.value(1) + u"; "_s;
        registered.insert(request.value(1));
    }
    return mismatch;
}

// "" when every failed attempt is followed by the line that gives its reason.
QString failuresGiveReasons(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Two failure shapes count: a line ending in the failure suffix, or a line holding the
        // fail-and-skip phrase that precedes the card.
        const bool failed = lines[i].endsWith(u"：失败"_s) || lines[i].contains(u"失败，忽略："_s);
        // value(i + 1) gives an empty string past the end, so a failure on the last line is
        // reported instead of being read out of range.
        if (failed && !lines.value(i + 1).startsWith(u"原因："_s))
            return u"no reason after: "_s + lines[i];
    }
    return {};
}

// Library changes made on 2026-12-05, after the first run: returned loans, new loans of known
// readers and two new readers with a loan each. Every change script has work to do.
QString changeTheLibrary(SyncFixture &f)
{
    // Subquery of the card numbers picked by the fixture's default reader selection, which refers
    // to the reader table as alias a.
    const QString selected =
        u"(select cert_id from reader a where "_s + SyncFixture::DefaultSelection + u")"_s;
    const QList<QStringList> onLoan =
        f.rows(u"select prop_no, cert_id, lend_date from lend_lst where cert_id in "_s + selected +
               u" order by prop_no"_s);
    const QList<QStringList> free =
        f.rows(u"select prop_no from item where prop_no not in (select prop_no from lend_lst) "
               u"order by prop_no"_s);
    // Loans 0 to 2 are returned and loans 3 to 5 supply the readers for new loans; free items 0 to
    // 2 go to those readers and items 3 and 4 to the two new cards.
    if (onLoan.size() < 6 || free.size() < 5)
        return u"too little demo data"_s;
    QString error;
    // Each returned loan leaves the current-loan table and enters the history with its own card
    // and lend date, so both the clean-up and history scripts have work.
    for (int i = 0; i < 3; ++i) {
        const QStringList &loan = onLoan[i];
        error += f.execute(u"DELETE FROM lend_lst WHERE prop_no = '%1'"_s.arg(loan[0]));
        error += f.execute(
            u"INSERT INTO lend_hist (prop_no_f, cert_id_f, location_f, resp_wkr, "
            u"lend_date, ret_wkr, ret_date, excd_days) VALUES ('%1', '%2', 'A01', "
            u"'007', '%3', '008', '2026-12-05 10:00:00', 0)"_s.arg(loan[0], loan[1], loan[2]));
    }
    // One insert template serves all five new loans; arg fills in the item, then the card.
    const QString lend = u"INSERT INTO lend_lst (prop_no, cert_id, location_f, resp_wkr, "
                         u"lend_date, norm_ret_date) VALUES ('%1', '%2', 'A01', '007', "
                         u"'2026-12-05 09:00:00', '2027-01-05')"_s;
    for (int i = 0; i < 3; ++i)
        error += f.execute(lend.arg(free[i][0], onLoan[3 + i][1]));
    for (int i = 0; i < 2; ++i) {
        // Cards NEW1 and NEW2 each get a reader row, a card row and one loan, so the run must
        // register them before uploading.
        const QString card = u"NEW%1"_s.arg(i + 1);
        error += f.execute(u"INSERT INTO reader (cert_id, redr_type_code, redr_flag, code02, "
                           u"name) VALUES ('%1', '05', '1', 'SYS-1000101', '新读者')"_s.arg(card));
        error += f.execute(
            u"INSERT INTO reader_cert (cert_id, redr_cert_id, bgn_date, end_date, "
            u"cert_flag) VALUES ('%1', 'C%1', '2026-12-05', '2029-12-05', '1')"_s.arg(card));
        error += f.execute(lend.arg(free[3 + i][0], card));
    }
    // Concatenation of every execute result; empty only when every statement succeeded.
    return error;
}

// Unattended settings from a given last sync date; an empty date is passed for a first run.
RunSettings automatic(const QString &lastSync)
{
    RunSettings settings;
    settings.unattended = true;
    settings.lastSync = lastSync;
    return settings;
}

void serverDate(SyncFixture &f, const QString &dateTime)
{
    // The lambda holds its own copy of the date, so every later run sees this server time until
    // serverDate is called again.
    f.lib->serverDateSource = [dateTime](LibContext &) { return dateTime; };
}

// A library of 30 demo readers whose first run (server date 2026-12-01) went through and
// which then changed (see changeTheLibrary); "" or why it could not be made. *lastSync is
// the first run's date.
QString libraryChangedAfterFirstRun(SyncFixture &f, bool retryTable, QString *lastSync)
{
    DemoOptions options;
    options.readers = 30;
    // setUp must come first. The retry table is made only on request, because
    // withoutTheRetryTableTheDateWaits needs it absent.
    QString error = f.setUp(options);
    if (error.isEmpty() && retryTable)
        error = f.createRetryTable();
    if (!error.isEmpty())
        return error;
    serverDate(f, u"2026-12-01 08:00:00"_s);
    const RunOutcome first = f.run(automatic({}));
    // Failed readers here would sit on the retry list and upset the reader counts the later runs
    // compare.
    if (first.failedReaders != 0)
        return u"the first run failed readers"_s;
    error = f.centreMismatch();
    if (error.isEmpty())
        error = changeTheLibrary(f);
    // The first run's requests are drained even when an error is returned, so later checks count
    // only the runs under test.
    f.takeRequests();
    *lastSync = first.lastSync;
    return error;
}

} // namespace

// Runs against a centre that misbehaves, each followed by a clean run in the window production
// uses: nothing is lost, nothing is sent twice, every failure says why, and the readers that
// failed come back through the retry list.
class TestRunFaults : public QObject
{
    Q_OBJECT

private slots:
    void faultThenCleanRun_data();
    void faultThenCleanRun();
    void withoutTheRetryTableTheDateWaits();
    void restrictedRunsKeepTheSharedDate_data();
    void restrictedRunsKeepTheSharedDate();
    void keysThatGbkCannotCarryAreNotSent();
    void framingBytesInsideValuesAreRemoved();
    void dataCannotForgeLogLines();
    void silentCentreEndsTheRunEarly_data();
    void silentCentreEndsTheRunEarly();
    void failedLookupLeadsToRegistration_data();
    void failedLookupLeadsToRegistration();
};

void TestRunFaults::faultThenCleanRun_data()
{
    // Each row is a fault plan keyed by request script: a fault kind and, for some kinds, a count,
    // a reason, a time in milliseconds or a size in bytes.
    QTest::addColumn<QByteArray>("faults");
    QTest::newRow("upload applied, then the connection lost")
        << QByteArray(R"({"force_lend": [{"kind": "dropAfterEffect", "count": 2}]})");
    QTest::newRow("upload dropped unread")
        << QByteArray(R"({"force_lend": [{"kind": "drop", "count": 2}]})");
    QTest::newRow("clear-up applied, then the connection lost")
        << QByteArray(R"({"del_ret": [{"kind": "dropAfterEffect", "count": 2}]})");
    QTest::newRow("history upload applied, then the connection lost")
        << QByteArray(R"({"force_ret": [{"kind": "dropAfterEffect", "count": 2}]})");
    QTest::newRow("registration applied, then the connection lost")
        << QByteArray(R"({"certregist": [{"kind": "dropAfterEffect"}]})");
    QTest::newRow("registration refused")
        << QByteArray(R"({"certregist": [{"kind": "refuse", "reason": "证件已挂失"}]})");
    QTest::newRow("error page for the loan look-up")
        << QByteArray(R"({"redrsearch": [{"kind": "http500", "count": 3}]})");
    QTest::newRow("loan look-up count that is no number")
        << QByteArray(R"({"redrsearch": [{"kind": "nonNumeric", "count": 3}]})");
    QTest::newRow("loan look-up refused")
        << QByteArray(R"({"redrsearch": [{"kind": "fail", "count": 3}]})");
    QTest::newRow("error page for the reader look-up")
        << QByteArray(R"({"certsearch": [{"kind": "http500", "count": 2}]})");
    QTest::newRow("clear-up reply trickling past the deadline")
        << QByteArray(R"({"del_ret": [{"kind": "trickle", "ms": 1000}]})");
    QTest::newRow("loan look-up reply over the bound")
        << QByteArray(R"({"redrsearch": [{"kind": "oversize", "bytes": 20000000}]})");
}

void TestRunFaults::faultThenCleanRun()
{
    QFETCH(QByteArray, faults);
    SyncFixture f(TestDatabase::SQLite);
    QString firstDate;
    QCOMPARE(libraryChangedAfterFirstRun(f, true, &firstDate), u""_s);
    // Set after libraryChangedAfterFirstRun, so only the faulty and clean runs below use this
    // deadline.
    f.deadline = std::chrono::milliseconds(1500);

    // The faulty run, in the date window of the first.
    serverDate(f, u"2026-12-10 08:00:00"_s);
    QVERIFY(f.centre.setFaults(faults));
    const RunOutcome faulty = f.run(automatic(firstDate));
    QCOMPARE(faulty.status, RunOutcome::Completed);
    // The run still completes. Because the retry table exists, every failed reader lands on the
    // retry list and the last sync date moves to this run's server date.
    QVERIFY(faulty.failedReaders > 0);
    QCOMPARE(faulty.retryListSize, faulty.failedReaders);
    QVERIFY(faulty.lastSyncMoved); // the failed readers wait on the retry list
    QCOMPARE(faulty.lastSync, u"2026-12-10"_s);
    // Draining the requests here keeps the clean run's comparison to its own requests.
    QCOMPARE(changesMatchTheLog(f.takeRequests(), detailLines(faulty)), u""_s);
    QCOMPARE(failuresGiveReasons(detailLines(faulty)), u""_s);

    // The clean run's window starts after the changes: only the retry list brings the failed
    // readers back.
    f.centre.control("DELETE", "/control/faults");
    serverDate(f, u"2026-12-11 08:00:00"_s);
    // This window starts at the faulty run's date, after the library changes, so the readers
    // handled are exactly the retry list's: the counts match and the list empties.
    const RunOutcome clean = f.run(automatic(faulty.lastSync));
    QCOMPARE(clean.failedReaders, 0);
    QCOMPARE(clean.readers, faulty.failedReaders);
    QCOMPARE(clean.retryListSize, 0);
    QCOMPARE(changesMatchTheLog(f.takeRequests(), detailLines(clean)), u""_s);
    // Compares the centre's records with the library; empty means nothing was lost or doubled
    // across both runs.
    QCOMPARE(f.centreMismatch(), u""_s);
}

void TestRunFaults::withoutTheRetryTableTheDateWaits()
{
    SyncFixture f(TestDatabase::SQLite);
    QString firstDate;
    // false leaves out the retry table, so failed readers have nowhere to wait.
    QCOMPARE(libraryChangedAfterFirstRun(f, false, &firstDate), u""_s);

    serverDate(f, u"2026-12-10 08:00:00"_s);
    QVERIFY(f.centre.setFaults(R"({"force_lend": [{"kind": "http500", "count": 2}]})"));
    const RunOutcome faulty = f.run(automatic(firstDate));
    QVERIFY(faulty.failedReaders > 0);
    // -1 stands for a retry list that could not be used, unlike 0 for an empty one.
    QCOMPARE(faulty.retryListSize, -1);
    QVERIFY(!faulty.lastSyncMoved);
    // The date stays at the first run's, so the next run's window still covers the changes the
    // failed readers missed.
    QCOMPARE(faulty.lastSync, u"2026-12-01"_s);
    const QString general = fileText(faulty.generalLog);
    QVERIFY(
        general.contains(u"无上载日志表 lt_up_error 或无法读取，失败读者不能记入重试名单\r\n"_s));
    QVERIFY(general.contains(u"最后同步时间未更新（处理失败读者：%1），仍为：2026-12-01\r\n"_s.arg(
        faulty.failedReaders)));

    f.centre.control("DELETE", "/control/faults");
    serverDate(f, u"2026-12-11 08:00:00"_s);
    // Repeating the first window catches up the failed readers without any retry list.
    QCOMPARE(f.run(automatic(faulty.lastSync)).failedReaders, 0);
    QCOMPARE(f.centreMismatch(), u""_s);
}

void TestRunFaults::restrictedRunsKeepTheSharedDate_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("ownWindow");
    // Rows restrict the run to one library, to one reader, or to a date window given by the caller
    // with lastSyncOverridden.
    QTest::newRow("one library") << u"1000101"_s << u""_s << false;
    QTest::newRow("one reader") << u""_s << u"NEW1"_s << false;
    QTest::newRow("a date window of its own") << u""_s << u""_s << true;
}

void TestRunFaults::restrictedRunsKeepTheSharedDate()
{
    QFETCH(QString, library);
    QFETCH(QString, reader);
    QFETCH(bool, ownWindow);
    SyncFixture f(TestDatabase::SQLite);
    QString firstDate;
    QCOMPARE(libraryChangedAfterFirstRun(f, true, &firstDate), u""_s);

    serverDate(f, u"2026-12-10 08:00:00"_s);
    // Only the own-window row passes a date earlier than the shared one; the others start from the
    // first run's date.
    RunSettings settings = automatic(ownWindow ? u"2026-12-04"_s : firstDate);
    settings.library = library;
    settings.singleReader = reader;
    settings.lastSyncOverridden = ownWindow;
    const RunOutcome restricted = f.run(settings);
    QCOMPARE(restricted.status, RunOutcome::Completed);
    QCOMPARE(restricted.failedReaders, 0);
    // Every kind of restriction leaves the stored date where it was, and the general log says so.
    QVERIFY(!restricted.lastSyncMoved);
    QCOMPARE(restricted.lastSync, settings.lastSync);
    QVERIFY(fileText(restricted.generalLog)
                .contains(u"限定范围的运行不更新最后同步时间，仍为："_s + settings.lastSync));

    // The unrestricted run from the shared date still finds every change.
    serverDate(f, u"2026-12-11 08:00:00"_s);
    // The following unrestricted run from the shared date is what moves the date.
    QVERIFY(f.run(automatic(firstDate)).lastSyncMoved);
    QCOMPARE(f.centreMismatch(), u""_s);
}

void TestRunFaults::keysThatGbkCannotCarryAreNotSent()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 0;
    QCOMPARE(f.setUp(options), u""_s);
    QCOMPARE(f.createRetryTable(), u""_s);
    // At least two items are needed: the first is renamed to an item number GBK cannot carry, the
    // second is loaned as it is.
    const QList<QStringList> items = f.rows(u"select prop_no from item order by prop_no"_s);
    QVERIFY(items.size() >= 2);
    const QString reader = u"INSERT INTO reader (cert_id, redr_type_code, redr_flag, code02, "
                           u"name) VALUES ('%1', '05', '1', 'SYS-1000101', 'x')"_s;
    const QString card = u"INSERT INTO reader_cert (cert_id, redr_cert_id) VALUES ('%1', '1')"_s;
    // Three cards that cannot be sent: two differing only in a character outside GBK, and one with
    // byte 31 between E and 1. PLAIN is sendable itself.
    for (const QString &id : {u"E😀"_s, u"E😁"_s, QString(u"E\x1f"_s + u"1"_s), u"PLAIN"_s}) {
        QCOMPARE(f.execute(reader.arg(id)), u""_s);
        QCOMPARE(f.execute(card.arg(id)), u""_s);
    }
    // PLAIN borrows the renamed item and the second item; the checks below expect no open loans at
    // the centre, so neither of PLAIN's loans is uploaded.
    QCOMPARE(f.execute(u"UPDATE item SET prop_no = 'I😀' WHERE prop_no = '%1'"_s.arg(items[0][0])),
             u""_s);
    const QString lend = u"INSERT INTO lend_lst (prop_no, cert_id, lend_date) VALUES ('%1', "
                         u"'PLAIN', '2026-12-05 09:00:00')"_s;
    QCOMPARE(f.execute(lend.arg(u"I😀"_s)), u""_s);
    QCOMPARE(f.execute(lend.arg(items[1][0])), u""_s);

    // E1 is a genuine reader whose card equals the byte-31 card with that byte removed.
    QCOMPARE(f.execute(reader.arg(u"E1"_s)), u""_s); // what the card with byte 31 would become
    QCOMPARE(f.execute(card.arg(u"E1"_s)), u""_s);
    const RunOutcome outcome = f.run(automatic({}));
    // Four failures: the three unsendable cards, plus PLAIN for its loan item. The retry list
    // holds the same four.
    QCOMPARE(outcome.failedReaders, 4);
    QCOMPARE(outcome.retryListSize, 4);
    // Nothing with a "?" in place of the character reached the centre, and only the real E1
    // asked for E1.
    int askedForE1 = 0;
    // A "?" in any field would be an encoder's replacement for a character GBK lacks.
    for (const QStringList &request : f.takeRequests()) {
        for (const QString &field : request)
            QVERIFY2(!field.contains(u'?'), qPrintable(request.join(u'|')));
        // The look-up's card is the third field of a certsearch request.
        askedForE1 += request.value(0) == u"certsearch"_s && request.value(2) == u"E1"_s;
    }
    QCOMPARE(askedForE1, 2); // its look-ups of the loan and the history phase
    QCOMPARE(f.centreReaders(), (QSet<QString>{u"PLAIN"_s, u"E1"_s}));
    QVERIFY(f.centreRecords(f.localId, u"openLoans"_s).isEmpty());
    const QString detail = fileText(outcome.detailLog);
    QVERIFY(detail.contains(u"原因：证号含 GBK 无法表示的字符，发送到中心会与其他读者混同\r\n"_s));
    QVERIFY(detail.contains(u"原因：册号含 GBK 无法表示的字符，发送到中心会与其他图书混同\r\n"_s));
    QVERIFY(
        detail.contains(u"原因：证号含分隔字符（29、30、31），发送到中心会与其他读者混同\r\n"_s));
    // cards() returns an optional; value_or gives an empty list when the table cannot be read,
    // which fails the size check.
    RetryList list(*f.lib);
    QCOMPARE(list.cards().value_or(QStringList()).size(), 4);
}

void TestRunFaults::framingBytesInsideValuesAreRemoved()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 0;
    QCOMPARE(f.setUp(options), u""_s);
    // SQL concatenation puts byte 31 inside the name, byte 29 inside the address and byte 30 at
    // its end.
    QCOMPARE(f.execute(u"INSERT INTO reader (cert_id, redr_type_code, redr_flag, code02, name, "
                       u"address) VALUES ('R1', '05', '1', 'SYS-1000101', 'A' || char(31) || 'B', "
                       u"'X' || char(29) || 'Y' || char(30))"_s),
             u""_s);
    QCOMPARE(f.execute(u"INSERT INTO reader_cert (cert_id, redr_cert_id) VALUES ('R1', '1')"_s),
             u""_s);
    const RunOutcome outcome = f.run(automatic({}));
    QCOMPARE(outcome.failedReaders, 0);
    const QList<QStringList> requests = f.takeRequests();
    const auto registration = std::find_if(requests.cbegin(), requests.cend(),
                                           [](auto &r) { return r.first() == u"certregist"_s; });
    QVERIFY(registration != requests.cend());
    // The script name followed by the registration's fields, with the name the third field and the
    // address the tenth.
    QCOMPARE(registration->size(), 1 + 27);
    // The framing byte is removed from the value rather than splitting it, so the field count
    // stays unchanged.
    QCOMPARE(registration->value(1 + 2), u"AB"_s);
    QCOMPARE(registration->value(1 + 9), u"XY"_s);
}

// A card number or a centre reply with CR LF or ESC in it stays on its own log line.
void TestRunFaults::dataCannotForgeLogLines()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 0;
    QCOMPARE(f.setUp(options), u""_s);
    // The card holds CR LF, a copy of the loan-upload log prefix and an escape sequence. The
    // refusal reason set below holds CR LF and an escape too.
    const QString card = u"X\r\n上载借阅记录：FORGED,LINE：成功\x1b[2J"_s;
    QCOMPARE(f.execute(u"INSERT INTO reader (cert_id, redr_type_code, redr_flag, code02, name) "
                       u"VALUES ('%1', '05', '1', 'SYS-1000101', 'x')"_s.arg(card)),
             u""_s);
    // A refused registration makes this reader fail, so both the card and the centre's reason are
    // written to the failure line.
    QVERIFY(f.centre.setFaults(R"({"certregist": [{"kind": "refuse",
                                                   "reason": "拒绝\r\n伪造行\u001b[31m"}]})"));
    QCOMPARE(f.execute(
                 u"INSERT INTO reader_cert (cert_id, redr_cert_id) VALUES ('%1', '1')"_s.arg(card)),
             u""_s);
    const RunOutcome outcome = f.run(automatic({}));
    QCOMPARE(outcome.failedReaders, 1);
    QFile raw(outcome.detailLog);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // No raw ESC byte may reach the file at all.
    QVERIFY(!bytes.contains('\x1b'));
    const QStringList lines = fromGbk(bytes).split(u"\r\n"_s, Qt::SkipEmptyParts);
    for (const QString &line : lines)
        QVERIFY2(!line.startsWith(u"上载借阅记录：FORGED"_s) && !line.startsWith(u"伪造行"_s),
                 qPrintable(line));
    // Control characters appear in caret notation: CR as ^M, LF as ^J and ESC as ^[, so the reason
    // and the card stay on one line.
    QVERIFY(lines.contains(u"补录中心读者信息失败：拒绝^M^J伪造行^[[31m，X^M^J上载借阅记录：FORGED,"
                           u"LINE：成功^[[2J"_s));
}

void TestRunFaults::silentCentreEndsTheRunEarly_data()
{
    QTest::addColumn<int>("maxFailures");
    // maxCentreFailures 3 stops the run after three failed requests in a row; 0 turns the stop
    // off.
    QTest::newRow("three in a row end the run") << 3;
    QTest::newRow("0: never") << 0;
}

// A centre that takes connections and never answers: after a few failed requests in a row the
// run stops contacting it instead of spending a deadline on every reader.
void TestRunFaults::silentCentreEndsTheRunEarly()
{
    QFETCH(int, maxFailures);
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 12;
    QCOMPARE(f.setUp(options), u""_s);
    // Look-ups and registrations are delayed by minutes on every request, far past the 200 ms
    // deadline set below.
    QVERIFY(f.centre.setFaults(R"({"certsearch": [{"kind": "delay", "ms": 600000,
                                                   "count": "always"}],
                                   "certregist": [{"kind": "delay", "ms": 600000,
                                                   "count": "always"}]})"));
    f.deadline = std::chrono::milliseconds(200);
    RunSettings settings = automatic(u"2026-01-01"_s);
    settings.maxCentreFailures = maxFailures;
    const RunOutcome outcome = f.run(settings);
    // More than three readers, so an early stop differs from simply finishing.
    QVERIFY(outcome.readers > 3);
    QVERIFY(!outcome.lastSyncMoved);
    QCOMPARE(outcome.lastSync, u"2026-01-01"_s);
    // With the stop off, each reader times out and fails, yet the run counts as completed.
    if (maxFailures == 0) {
        QCOMPARE(outcome.status, RunOutcome::Completed);
        QCOMPARE(outcome.failedReaders, outcome.readers);
        return;
    }
    QCOMPARE(outcome.status, RunOutcome::CentreDown);
    // The first reader's look-up and registration failed; the second reader's look-up was the
    // third failure.
    QCOMPARE(outcome.readersDone, 1);
    // The 200 ms deadline appears in the message as 0.2 seconds.
    QVERIFY(outcome.centreDown.startsWith(u"中心未在 0.2 秒内完成应答"_s));
    const QString line =
        u"中心连续 3 次请求失败，停止联系中心，运行提前结束：已处理读者 1/%1，"_s.arg(
            outcome.readers);
    QVERIFY(fileText(outcome.generalLog).contains(line));
    QVERIFY(fileText(outcome.detailLog).contains(line));
    // The general log still closes with its End marker after the early stop.
    QVERIFY(fileText(outcome.generalLog).endsWith(u"  ==========End\r\n"_s));
    // The three failed requests: the first reader's look-up and registration, then the second
    // reader's look-up.
    QCOMPARE(f.takeRequests().size(), 3);
}

void TestRunFaults::failedLookupLeadsToRegistration_data()
{
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<bool>("centreDown");
    QTest::addColumn<int>("registrations"); // certregist requests the centre received
    // What the reason line after the reader's failure holds, in order; nothing when it goes on.
    QTest::addColumn<QStringList>("reason");
    // A found card means no registration and no failure line. The rows after it fail the first
    // look-up in different ways, and each of those leads to one registration.
    QTest::newRow("card known") << QByteArray() << false << 0 << QStringList();
    QTest::newRow("-1") << QByteArray(R"({"certsearch": [{"kind": "fail", "reason": "维护"}]})")
                        << false << 1 << QStringList();
    QTest::newRow("two fields")
        << QByteArray(R"({"certsearch": [{"kind": "refuse", "reason": "无此证"}]})") << false << 1
        << QStringList();
    QTest::newRow("empty body") << QByteArray(R"({"certsearch": [{"kind": "empty"}]})") << false
                                << 1 << QStringList();
    QTest::newRow("HTTP 500") << QByteArray(R"({"certsearch": [{"kind": "http500"}]})") << false
                              << 1 << QStringList();
    QTest::newRow("trickle past the deadline")
        << QByteArray(R"({"certsearch": [{"kind": "trickle", "ms": 1000}]})") << false << 1
        << QStringList();
    QTest::newRow("HTTP 500, then the registration refused")
        << QByteArray(R"({"certsearch": [{"kind": "http500"}],
                         "certregist": [{"kind": "refuse", "reason": "证件已挂失"}]})")
        << false << 1
        << QStringList{u"原因：查询读者：中心返回 HTTP 500"_s,
                       u"；注册：中心拒绝注册：证件已挂失"_s};
    // A stopped centre refuses connections: both the look-up and the registration fail, and no
    // requests are counted.
    QTest::newRow("connection refused")
        << QByteArray() << true << 0
        << QStringList{u"原因：查询读者：无法连接中心"_s, u"；注册：无法连接中心"_s};
    // The zero delay lets the first look-up through with the card known. The HTTP 500 then hits
    // the second look-up, so the reason has no look-up or registration part.
    QTest::newRow("the history phase's look-up registers nobody")
        << QByteArray(R"({"certsearch": [{"kind": "delay", "ms": 0}, {"kind": "http500"}]})")
        << false << 0 << QStringList{u"原因：中心返回 HTTP 500"_s};
}

// Whatever keeps the first look-up from showing the card known leads to a registration; only
// what the registration answers decides. The look-up before the history registers nobody.
void TestRunFaults::failedLookupLeadsToRegistration()
{
    QFETCH(QByteArray, faults);
    QFETCH(bool, centreDown);
    QFETCH(int, registrations);
    QFETCH(QStringList, reason);
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 4;
    QCOMPARE(f.setUp(options), u""_s);
    // The first run registers every reader, so the chosen card is known to the centre before any
    // fault is set.
    QCOMPARE(f.run(automatic({})).failedReaders, 0);
    const QString card = f.rows(u"select cert_id from reader a where "_s +
                                SyncFixture::DefaultSelection + u" order by cert_id"_s)
                             .value(0)
                             .value(0);
    QVERIFY(!card.isEmpty());
    f.takeRequests();
    f.deadline = std::chrono::milliseconds(1000);
    if (!faults.isEmpty())
        QVERIFY(f.centre.setFaults(faults));
    if (centreDown)
        QVERIFY(f.centre.stop());

    RunSettings settings = automatic({});
    settings.singleReader = card;
    const RunOutcome outcome = f.run(settings);
    // This run's lines: the day's log holds the first run's too.
    QStringList lines = detailLines(outcome);
    // Searches from the end for the last Begin marker, since the day's log also holds the first
    // run.
    const auto begin = std::find_if(lines.crbegin(), lines.crend(), [](const QString &line) {
        return line.endsWith(u"  ==========Begin"_s);
    });
    lines = lines.mid(lines.crend() - begin);
    // The failure line is the fail-and-skip phrase followed directly by the card.
    const qsizetype failedAt = lines.indexOf(u"获取中心读者信息失败，忽略："_s + card);
    QCOMPARE(outcome.failedReaders, reason.isEmpty() ? 0 : 1);
    if (reason.isEmpty()) {
        QCOMPARE(failedAt, qsizetype(-1));
    } else {
        QVERIFY2(failedAt >= 0, qPrintable(lines.join(u'\n')));
        const QString line = lines.value(failedAt + 1);
        qsizetype at = 0;
        // Each part must appear in the line after the previous part, and the first part must open
        // the line. at carries the last match forward into the next search.
        for (const QString &part : reason) {
            at = line.indexOf(part, at);
            QVERIFY2(at >= 0 && (part != reason.first() || at == 0), qPrintable(line));
        }
    }
    if (centreDown)
        return;
    int sent = 0;
    // Counts only this card's registrations; other readers' requests are left out.
    for (const QStringList &request : f.takeRequests())
        sent += request.first() == u"certregist"_s && request.value(1) == card;
    QCOMPARE(sent, registrations);
    // The success line is expected only when exactly one registration was sent and the reader did
    // not fail.
    QCOMPARE(lines.contains(u"补录中心读者信息成功："_s + card),
             registrations == 1 && reason.isEmpty());
}

QTEST_GUILESS_MAIN(TestRunFaults)
#include "tst_runfaults.moc"
