/*
 * Drives one shared reference centre, started once in initTestCase, through CentreProcess::call.
 * Each script reply is parsed with replyFields and lookupEntries, and its effect is judged by
 * later certsearch and redrsearch look-ups. The control endpoints give the centre's request log
 * (/control/requests) and its stored state (/control/state). Tests that read the log clear it
 * first with DELETE, so they see only their own requests. Nothing resets the centre between tests,
 * so a test's outcome must not depend on its run order. stateSurvivesRestart and
 * otherProfileFillsOpenFieldsItsOwnWay start separate processes of their own.
 */
#include "centreprocess.h"
#include "centrewire.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The six scripts over HTTP: their replies and the effects later look-ups see. Each test uses
// card numbers of its own, so the tests share one centre.
class TestCentreScripts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unknownCardGivesTwoFields();
    void registrationMakesCardKnown();
    void registeringAgainReplacesTheRecord();
    void uploadedLoanIsListedAsSent();
    void returnedLoanIsListedWithFourteenFields();
    void returnedLoansDifferingInLoanDateAreKeptApart();
    void clearingRemovesTheOpenLoan();
    void repeatedUploadIsKeptOnce_data();
    void repeatedUploadIsKeptOnce();
    void librariesDoNotMix();
    void encodingsDecodeAlike_data();
    void encodingsDecodeAlike();
    void requestsAreLoggedDecoded();
    void targetIsLoggedAsReceived_data();
    void targetIsLoggedAsReceived();
    void unfitRequestIsRejected_data();
    void unfitRequestIsRejected();
    void stateSurvivesRestart();
    void otherProfileFillsOpenFieldsItsOwnWay();

private:
    QList<QStringList> entries(const QString &mode, const QString &card) const;

    // Started once in initTestCase and kept for every test, so loans and readers from earlier
    // tests remain in it.
    CentreProcess m_centre;
};

// Runs once before all tests. If the reference centre cannot start, every test fails, and the
// centre's standard error is the message.
void TestCentreScripts::initTestCase()
{
    QVERIFY2(m_centre.start({u"--profile"_s, u"reference"_s}),
             qPrintable(m_centre.standardError()));
}

// Lists a card's entries through redrsearch. In these tests mode "1" gives open loans of 15 fields
// and mode "2" gives returned loans of 14 fields.
QList<QStringList> TestCentreScripts::entries(const QString &mode, const QString &card) const
{
    return lookupEntries(m_centre.call(u"redrsearch"_s, {mode, card}).body);
}

// An unknown card is not an HTTP error. The reply is 200, declared as GBK text and closed by the
// 0x1D byte, and holds exactly a status "0" and a message.
void TestCentreScripts::unknownCardGivesTwoFields()
{
    const HttpReply reply = m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"NOBODY"_s});
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Content-Type"), "text/plain; charset=GBK");
    QVERIFY(reply.body.endsWith('\x1d'));
    QCOMPARE(replyFields(reply.body), (QStringList{u"0"_s, u"无此读者"_s}));
}

// After registration the look-up answers "1", then one more field, and from index 2 on the record
// exactly as it was sent.
void TestCentreScripts::registrationMakesCardKnown()
{
    const QStringList reader = readerFields(u"R2024000001"_s, u"张三"_s);
    QCOMPARE(replyFields(m_centre.call(u"certregist"_s, reader).body).first(), u"1"_s);

    const QStringList found =
        replyFields(m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"R2024000001"_s}).body);
    QCOMPARE(found.first(), u"1"_s);
    QCOMPARE(found.mid(2), reader);
}

// A second registration of the same card succeeds and replaces the first, so the look-up returns
// only the renamed record.
void TestCentreScripts::registeringAgainReplacesTheRecord()
{
    m_centre.call(u"certregist"_s, readerFields(u"R2"_s, u"李四"_s));
    const QStringList renamed = readerFields(u"R2"_s, u"李四光"_s);
    QCOMPARE(replyFields(m_centre.call(u"certregist"_s, renamed).body).first(), u"1"_s);

    const QStringList found =
        replyFields(m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"R2"_s}).body);
    QCOMPARE(found.mid(2), renamed);
}

// An uploaded loan is listed in mode "1" with all 15 fields unchanged. Mode "2" stays empty, so an
// open loan is never counted as returned.
void TestCentreScripts::uploadedLoanIsListedAsSent()
{
    const QStringList loan = lendFields(u"P0001"_s, u"C-LEND"_s, u"LIB01"_s);
    QCOMPARE(replyFields(m_centre.call(u"force_lend"_s, loan).body).first(), u"1"_s);

    const HttpReply reply = m_centre.call(u"redrsearch"_s, {u"1"_s, u"C-LEND"_s});
    QCOMPARE(replyFields(reply.body).first(), u"1"_s);
    QCOMPARE(lookupEntries(reply.body), QList<QStringList>{loan});
    QVERIFY(entries(u"2"_s, u"C-LEND"_s).isEmpty());
}

// force_ret refuses 14 fields (see unfitRequestIsRejected), yet the mode "2" listing keeps only
// the first 14 of what was sent.
void TestCentreScripts::returnedLoanIsListedWithFourteenFields()
{
    const QStringList loan =
        returnFields(u"P0002"_s, u"C-RET"_s, u"LIB01"_s, u"2024-01-05 09:00:00"_s);
    QCOMPARE(replyFields(m_centre.call(u"force_ret"_s, loan).body).first(), u"1"_s);

    QCOMPARE(entries(u"2"_s, u"C-RET"_s), QList<QStringList>{loan.first(14)});
    QVERIFY(entries(u"1"_s, u"C-RET"_s).isEmpty());
}

// The two uploads differ only in the field at index 11, which is where returnFields puts its
// fourth argument. Both are kept, and the earlier date is listed first, which here is also the
// upload order.
void TestCentreScripts::returnedLoansDifferingInLoanDateAreKeptApart()
{
    m_centre.call(u"force_ret"_s, returnFields(u"P3"_s, u"C-TWICE"_s, u"LIB01"_s, u"2024-01-01"_s));
    m_centre.call(u"force_ret"_s, returnFields(u"P3"_s, u"C-TWICE"_s, u"LIB01"_s, u"2024-02-01"_s));

    const QList<QStringList> listed = entries(u"2"_s, u"C-TWICE"_s);
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.at(0).at(11), u"2024-01-01"_s);
    QCOMPARE(listed.at(1).at(11), u"2024-02-01"_s);
}

// Two open loans share one card. Clearing P10 leaves only P11 listed, so del_ret matches the loan
// and not just the card.
void TestCentreScripts::clearingRemovesTheOpenLoan()
{
    m_centre.call(u"force_lend"_s, lendFields(u"P10"_s, u"C-CLEAR"_s, u"LIB01"_s));
    m_centre.call(u"force_lend"_s, lendFields(u"P11"_s, u"C-CLEAR"_s, u"LIB01"_s));

    const HttpReply cleared =
        m_centre.call(u"del_ret"_s, clearFields(u"P10"_s, u"C-CLEAR"_s, u"LIB01"_s));
    QCOMPARE(replyFields(cleared.body).first(), u"1"_s);
    const QList<QStringList> listed = entries(u"1"_s, u"C-CLEAR"_s);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().first(), u"P11"_s);

    // Clearing the same loan again is still HTTP 200, answered "0" with a message rather than with
    // an error status.
    const HttpReply again =
        m_centre.call(u"del_ret"_s, clearFields(u"P10"_s, u"C-CLEAR"_s, u"LIB01"_s));
    QCOMPARE(again.status, 200);
    QCOMPARE(replyFields(again.body), (QStringList{u"0"_s, u"无此借阅记录"_s}));
}

// Each row uploads one loan twice, then a variant that changes one field: index 11 for a lend and
// index 13 for a return. Only the variant may be listed afterwards.
void TestCentreScripts::repeatedUploadIsKeptOnce_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QStringList lend = lendFields(u"P20"_s, u"C-DUP-L"_s, u"LIB01"_s);
    QStringList lendAgain = lend;
    lendAgain[11] = u"2024-05-01"_s;
    QTest::newRow("force_lend, due date renewed") << u"force_lend"_s << u"1"_s << lend << lendAgain;
    QStringList ret = returnFields(u"P21"_s, u"C-DUP-R"_s, u"LIB01"_s, u"2024-01-01"_s);
    QStringList retAgain = ret;
    retAgain[13] = u"2024-02-11"_s;
    QTest::newRow("force_ret, return date corrected")
        << u"force_ret"_s << u"2"_s << ret << retAgain;
}

// All three uploads must be accepted with "1". Repeats replace rather than add, so the listing
// holds one entry, cut to 15 fields for mode "1" or 14 for mode "2".
void TestCentreScripts::repeatedUploadIsKeptOnce()
{
    QFETCH(QString, script);
    QFETCH(QString, mode);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QCOMPARE(replyFields(m_centre.call(script, first).body).first(), u"1"_s);
    QCOMPARE(replyFields(m_centre.call(script, first).body).first(), u"1"_s);
    QCOMPARE(replyFields(m_centre.call(script, second).body).first(), u"1"_s);

    QCOMPARE(entries(mode, first.at(1)),
             QList<QStringList>{second.first(mode == u"1"_s ? 15 : 14)});
}

// One reader borrows, at two member libraries, items that carry the same number.
void TestCentreScripts::librariesDoNotMix()
{
    // Both loans use the same item and the same card, and differ only in the library at index 2.
    const QStringList atA = lendFields(u"P30"_s, u"C-MIX"_s, u"LIB-A"_s);
    const QStringList atB = lendFields(u"P30"_s, u"C-MIX"_s, u"LIB-B"_s);
    m_centre.call(u"force_lend"_s, atA);
    m_centre.call(u"force_lend"_s, atB);
    // Both loans are kept side by side in upload order; neither replaces the other.
    QCOMPARE(entries(u"1"_s, u"C-MIX"_s), (QList<QStringList>{atA, atB}));

    // Clearing at LIB-B removes only that library's loan. LIB-C never lent the item, so clearing
    // there is answered "0".
    m_centre.call(u"del_ret"_s, clearFields(u"P30"_s, u"C-MIX"_s, u"LIB-B"_s));
    QCOMPARE(entries(u"1"_s, u"C-MIX"_s), QList<QStringList>{atA});
    const HttpReply fromC =
        m_centre.call(u"del_ret"_s, clearFields(u"P30"_s, u"C-MIX"_s, u"LIB-C"_s));
    QCOMPARE(replyFields(fromC.body).first(), u"0"_s);

    // The stored state groups open loans by library. Each stored loan is an array whose index 2
    // holds its library.
    const QJsonObject libraries =
        m_centre.control("GET", "/control/state")[u"libraries"_s].toObject();
    const QJsonArray openAtA = libraries[u"LIB-A"_s][u"openLoans"_s].toArray();
    QCOMPARE(openAtA.size(), 1);
    QCOMPARE(openAtA.first().toArray().at(2).toString(), u"LIB-A"_s);
    QVERIFY(libraries[u"LIB-B"_s][u"openLoans"_s].toArray().isEmpty());
}

// The client may percent-encode more or less than it must; the same bytes arrive either way.
void TestCentreScripts::encodingsDecodeAlike_data()
{
    // Each row feeds the card part of a certsearch target that is built by hand. %5F is an escaped
    // underscore, %1F separates fields and %1D ends the payload.
    QTest::addColumn<QByteArray>("encodedCard");
    QTest::addColumn<QString>("card");
    // A raw '+' decodes to a blank, but an escaped %2B stays a plus.
    QTest::newRow("plus is a blank") << QByteArray("A+1") << u"A 1"_s;
    QTest::newRow("%20 is a blank") << QByteArray("A%201") << u"A 1"_s;
    QTest::newRow("encoded plus stays") << QByteArray("A%2B1") << u"A+1"_s;
    QTest::newRow("hyphen encoded") << QByteArray("SYS%2DL") << u"SYS-L"_s;
    QTest::newRow("hyphen raw") << QByteArray("SYS-L") << u"SYS-L"_s;
    // Lower-case hex escapes are read like upper-case ones, and the decoded bytes are then read as
    // GBK.
    QTest::newRow("lower-case hex") << QByteArray("%d6%d0") << u"中"_s;
    QTest::newRow("euro byte") << QByteArray("%80") << u"€"_s;
    QTest::newRow("tab") << QByteArray("%09") << u"\t"_s;
}

// The log is cleared first, so the one logged request is this one. Its "fields" hold the decoded
// payload split into fields, so every spelling of a card must log the same two fields.
void TestCentreScripts::encodingsDecodeAlike()
{
    QFETCH(QByteArray, encodedCard);
    QFETCH(QString, card);
    m_centre.control("DELETE", "/control/requests");
    const HttpReply reply =
        m_centre.get("/general/certsearch.php?strChr=CERT%5FID%1F" + encodedCard + "%1D");
    QCOMPARE(reply.status, 200);
    const QJsonArray requests =
        m_centre.control("GET", "/control/requests")[u"requests"_s].toArray();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first()[u"fields"_s].toArray(), QJsonArray({u"CERT_ID"_s, card}));
}

// The log keeps requests in arrival order. Each request holds its script name and its decoded
// fields, so the lend shows up exactly as lendFields built it.
void TestCentreScripts::requestsAreLoggedDecoded()
{
    m_centre.control("DELETE", "/control/requests");
    const QStringList loan = lendFields(u"P40"_s, u"C-LOG"_s, u"LIB01"_s);
    m_centre.call(u"force_lend"_s, loan);
    m_centre.call(u"redrsearch"_s, {u"1"_s, u"C-LOG"_s});

    const QJsonObject log = m_centre.control("GET", "/control/requests");
    const QJsonArray requests = log[u"requests"_s].toArray();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0)[u"script"_s].toString(), u"force_lend"_s);
    QCOMPARE(requests.at(0)[u"fields"_s].toArray(), QJsonArray::fromStringList(loan));
    QCOMPARE(requests.at(1)[u"script"_s].toString(), u"redrsearch"_s);
    QCOMPARE(requests.at(1)[u"fields"_s].toArray(), QJsonArray({u"1"_s, u"C-LOG"_s}));

    // DELETE empties the log, which the tests above rely on before they count requests.
    m_centre.control("DELETE", "/control/requests");
    QVERIFY(m_centre.control("GET", "/control/requests")[u"requests"_s].toArray().isEmpty());
}

// The log keeps each request's target byte for byte, however it was encoded and whether or not
// it could be read.
void TestCentreScripts::targetIsLoggedAsReceived_data()
{
    // The log must show each target exactly as it arrived, whatever status the request got.
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::newRow("underscore encoded")
        << QByteArray("/general/certsearch.php?strChr=CERT%5FID%1FC%2DT1%1D") << 200;
    QTest::newRow("underscore raw, lower-case hex, plus")
        << QByteArray("/general/certsearch.php?strChr=CERT_ID%1fC+T2%1d") << 200;
    QTest::newRow("GBK bytes") << QByteArray("/general/redrsearch.php?strChr=1%1F%D6%D0%1D") << 200;
    // A bad escape is refused with 400 but is still logged.
    QTest::newRow("unreadable") << QByteArray("/general/certsearch.php?strChr=CERT%ZZID") << 400;
    // A script the centre does not know gets 404 and is logged as well.
    QTest::newRow("unknown script") << QByteArray("/general/nosuch.php?strChr=a%1D") << 404;
}

// toLatin1 turns the logged text back into bytes so it can be compared with the raw target. Every
// target here is plain ASCII.
void TestCentreScripts::targetIsLoggedAsReceived()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    m_centre.control("DELETE", "/control/requests");
    QCOMPARE(m_centre.get(target).status, status);

    const QJsonArray requests =
        m_centre.control("GET", "/control/requests")[u"requests"_s].toArray();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first()[u"target"_s].toString().toLatin1(), target);
}

// Requests whose fields do not fit the script are answered "-1" with HTTP 400 and change
// nothing.
void TestCentreScripts::unfitRequestIsRejected_data()
{
    // Each row breaks one rule: a wrong field count for its script, an empty key field, or a value
    // the script does not accept.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("fields");
    const QStringList lend = lendFields(u"P50"_s, u"C-UNFIT"_s, u"LIB01"_s);
    const QStringList ret = returnFields(u"P50"_s, u"C-UNFIT"_s, u"LIB01"_s, u"2024-01-01"_s);
    const QStringList reader = readerFields(u"C-UNFIT"_s, u"王五"_s);
    QTest::newRow("force_lend, 14 fields") << u"force_lend"_s << lend.first(14);
    QTest::newRow("force_lend, 16 fields") << u"force_lend"_s << lend + QStringList{u"x"_s};
    QTest::newRow("force_ret, 14 fields") << u"force_ret"_s << ret.first(14);
    QTest::newRow("del_ret, 5 fields")
        << u"del_ret"_s << clearFields(u"P50"_s, u"C-UNFIT"_s, u"LIB01"_s).first(5);
    QTest::newRow("certregist, 26 fields") << u"certregist"_s << reader.first(26);
    QTest::newRow("certsearch, 1 field") << u"certsearch"_s << QStringList{u"C-UNFIT"_s};
    QTest::newRow("redrsearch, 3 fields")
        << u"redrsearch"_s << QStringList{u"1"_s, u"C-UNFIT"_s, u""_s};
    // Right count, but the library at index 2 is empty.
    QStringList noLibrary = lend;
    noLibrary[2].clear();
    QTest::newRow("force_lend, empty library") << u"force_lend"_s << noLibrary;
    QStringList noCard = reader;
    noCard[0].clear();
    QTest::newRow("certregist, empty card") << u"certregist"_s << noCard;
    // certsearch takes only CERT_ID as its key, and redrsearch only modes "1" and "2".
    QTest::newRow("certsearch by name") << u"certsearch"_s << QStringList{u"NAME"_s, u"王五"_s};
    QTest::newRow("redrsearch mode 3") << u"redrsearch"_s << QStringList{u"3"_s, u"C-UNFIT"_s};
}

// Besides the "-1" reply with a non-empty message, nothing may be stored. There is no loan of
// either kind for C-UNFIT, and the certsearch reply still has only the two fields of an unknown
// card. The reader row uses C-UNFIT as its card, so a wrongly stored registration would show up
// here.
void TestCentreScripts::unfitRequestIsRejected()
{
    QFETCH(QString, script);
    QFETCH(QStringList, fields);
    const HttpReply reply = m_centre.call(script, fields);
    QCOMPARE(reply.status, 400);
    const QStringList answer = replyFields(reply.body);
    QCOMPARE(answer.size(), 2);
    QCOMPARE(answer.first(), u"-1"_s);
    QVERIFY(!answer.last().isEmpty());

    QVERIFY(entries(u"1"_s, u"C-UNFIT"_s).isEmpty());
    QVERIFY(entries(u"2"_s, u"C-UNFIT"_s).isEmpty());
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"C-UNFIT"_s}).body).size(),
             2);
}

// Two processes use the same database file in turn. The first is stopped and destroyed at the end
// of its scope before the second starts. The whole state object must come back equal, and the
// look-ups must return the reader, the open loan and the 14-field returned loan.
void TestCentreScripts::stateSurvivesRestart()
{
    QTemporaryDir dir;
    const QStringList arguments = {u"--db"_s, dir.filePath(u"centre.db"_s)};
    const QStringList reader = readerFields(u"C-KEEP"_s, u"赵六"_s);
    const QStringList open = lendFields(u"P60"_s, u"C-KEEP"_s, u"LIB01"_s);
    const QStringList returned = returnFields(u"P61"_s, u"C-KEEP"_s, u"LIB01"_s, u"2024-01-01"_s);
    QJsonObject stateBefore;
    {
        CentreProcess first;
        QVERIFY2(first.start(arguments), qPrintable(first.standardError()));
        first.call(u"certregist"_s, reader);
        first.call(u"force_lend"_s, open);
        first.call(u"force_ret"_s, returned);
        stateBefore = first.control("GET", "/control/state");
        QVERIFY(first.stop());
    }
    CentreProcess second;
    QVERIFY2(second.start(arguments), qPrintable(second.standardError()));
    QCOMPARE(second.control("GET", "/control/state"), stateBefore);
    QCOMPARE(replyFields(second.call(u"certsearch"_s, {u"CERT_ID"_s, u"C-KEEP"_s}).body).mid(2),
             reader);
    QCOMPARE(lookupEntries(second.call(u"redrsearch"_s, {u"1"_s, u"C-KEEP"_s}).body),
             QList<QStringList>{open});
    QCOMPARE(lookupEntries(second.call(u"redrsearch"_s, {u"2"_s, u"C-KEEP"_s}).body),
             QList<QStringList>{returned.first(14)});
    QVERIFY(second.stop());
}

// The other profile answers as the protocol allows, with its own values where the protocol
// leaves the fields open: del_ret must send back the token its look-up gave, not the card; a
// returned loan closes the open loan lent on the same date; the state is kept as sent.
void TestCentreScripts::otherProfileFillsOpenFieldsItsOwnWay()
{
    // A separate process with the other profile, so the shared reference centre is left untouched.
    CentreProcess other;
    QVERIFY2(other.start({u"--profile"_s, u"other"_s}), qPrintable(other.standardError()));
    // This profile answers an unknown card with "4" instead of the reference profile's "0".
    QCOMPARE(replyFields(other.call(u"certsearch"_s, {u"CERT_ID"_s, u"O1"_s}).body),
             (QStringList{u"4"_s, u"该证未在本中心登记"_s}));
    QCOMPARE(replyFields(other.call(u"certregist"_s, readerFields(u"O1"_s, u"张三"_s)).body),
             (QStringList{u"1"_s, u"OK"_s}));
    // After registration, the look-up here gives four fields and not the stored record.
    QCOMPARE(replyFields(other.call(u"certsearch"_s, {u"CERT_ID"_s, u"O1"_s}).body),
             (QStringList{u"1"_s, u""_s, u"已登记"_s, u"O1"_s}));

    const QStringList loan = lendFields(u"P1"_s, u"O1"_s, u"LIB01"_s);
    other.call(u"force_lend"_s, loan);
    other.call(u"force_lend"_s, lendFields(u"P2"_s, u"O1"_s, u"LIB01"_s));
    const HttpReply listed = other.call(u"redrsearch"_s, {u"1"_s, u"O1"_s});
    QCOMPARE(replyFields(listed.body).mid(0, 2), (QStringList{u"2"_s, u"OK"_s}));
    const QList<QStringList> entries = lookupEntries(listed.body);
    QCOMPARE(entries.size(), 2);
    // Fifteen empty strings, with only the fields this profile fills set below. Index 1 is copied
    // from the reply, because it is a token made by the centre and checked only for its shape.
    QStringList expected(15);
    expected[0] = u"P1"_s;
    expected[1] = entries[0][1];
    expected[2] = u"LIB01"_s;
    expected[10] = u"20240301"_s;
    expected[11] = u"2024/04/01 00:00"_s;
    QCOMPARE(entries[0], expected);
    // The token is not the card, is not empty and differs between the two loans.
    QVERIFY(entries[0][1] != u"O1"_s && !entries[0][1].isEmpty());
    QVERIFY(entries[0][1] != entries[1][1]);

    // The card where the token belongs closes nothing; the token does.
    QCOMPARE(replyFields(other.call(u"del_ret"_s, clearFields(u"P1"_s, u"O1"_s, u"LIB01"_s)).body),
             (QStringList{u"E17"_s, u"未找到该笔借阅"_s}));
    QCOMPARE(
        replyFields(other.call(u"del_ret"_s, clearFields(u"P1"_s, entries[0][1], u"LIB01"_s)).body),
        (QStringList{u"1"_s, u"OK"_s}));

    // P2 returned: the returned loan of its lend date closes it; one of another date would not.
    QStringList returned = returnFields(u"P2"_s, u"O1"_s, u"LIB01"_s, u"2024-01-01 09:00:00"_s);
    // This return's field at index 11 does not match the lend field, so the open loan stays
    // listed.
    other.call(u"force_ret"_s, returned);
    QCOMPARE(lookupEntries(other.call(u"redrsearch"_s, {u"1"_s, u"O1"_s}).body).size(), 1);
    // Index 11 now takes the lend's field at index 10, and with it the return closes the remaining
    // open loan.
    returned[11] = loan[10];
    other.call(u"force_ret"_s, returned);
    QVERIFY(lookupEntries(other.call(u"redrsearch"_s, {u"1"_s, u"O1"_s}).body).isEmpty());
    const QList<QStringList> history =
        lookupEntries(other.call(u"redrsearch"_s, {u"2"_s, u"O1"_s}).body);
    // Both returns are kept. The second is stored with only product, card, library and that date
    // filled, and every other field empty.
    QCOMPARE(history.size(), 2);
    QStringList returnedEntry(14);
    returnedEntry[0] = u"P2"_s;
    returnedEntry[1] = u"O1"_s;
    returnedEntry[2] = u"LIB01"_s;
    returnedEntry[11] = loan[10];
    QCOMPARE(history[1], returnedEntry);
    QVERIFY(other.stop());
}

// A test main without a GUI application; these tests use no widgets.
QTEST_GUILESS_MAIN(TestCentreScripts)
#include "tst_centrescripts.moc"
