/*
 * Tests of the centre's fault plan: each test sets a plan with setFaults, sends script requests
 * through the wire helpers, and checks both the reply on the wire and what the control endpoints
 * report of the centre's state and request log. The shared m_centre is started once in
 * initTestCase, and init clears its faults before every test, so no plan outlives the test that
 * set it. Its loans and request log are kept across tests, so each test works on a card of its
 * own. Tests that leave a centre busy or need start options run a CentreProcess of their own and
 * stop it at the end.
 */
#include "centreprocess.h"
#include "centrewire.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Starts a centre of its own, for a test that may leave it busy, with the plan in force.
bool startWithPlan(CentreProcess &centre, const QByteArray &plan)
{
    // The && skips setFaults when start fails; either failure gives false, and callers then report
    // the centre's standard error.
    return centre.start() && centre.setFaults(plan);
}

// Sends a look-up of the card and reads until the headers and bodyBytes of the body have come.
bool beginLookup(ReplyReader &reader, const CentreProcess &centre, const QString &card,
                 qint64 bodyBytes)
{
    // A bodyBytes of 0 waits for the headers alone, which lets the trickle tests see that a reply
    // has begun without waiting on its slow body; a failed send skips the read.
    return reader.send(centre.host(), centre.port(),
                       scriptTarget(u"certsearch"_s, {u"CERT_ID"_s, card})) &&
           reader.readBody(bodyBytes);
}

} // namespace

// The fault plan: each kind of misbehaviour, how long a fault lasts, and how plans are set.
class TestCentreFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void droppedConnectionGetsNoReply_data();
    void droppedConnectionGetsNoReply();
    void errorPageIsHtml();
    void failRepliesMinusOne_data();
    void failRepliesMinusOne();
    void refusalCarriesTheReason();
    void garbageIsNoReply();
    void nonNumericReplyIsWellFormed_data();
    void nonNumericReplyIsWellFormed();
    void hugeCountInflatesOnlyTheCount();
    void oversizedReplyHasTheSizeAsked_data();
    void oversizedReplyHasTheSizeAsked();
    void oversizedReplyIsNotHeldInMemory();
    void delayedRequestIsAnsweredWhileOthersAreServed();
    void trickledReplyComesByteByByte();
    void trickledReplyIsTheUsualAnswer();
    void trickleEndsWhenThePeerGoes();
    void trickleDoesNotHoldUpStop();
    void countLimitsTheFault();
    void alwaysLastsUntilCleared();
    void faultsApplyInOrder();
    void malformedRequestMeetsNoFault();
    void invalidPlanIsRejected_data();
    void invalidPlanIsRejected();
    void planFileAppliesFromStart();
    void controlAnswersLoopbackOnly();

private:
    bool knows(const QString &card) const;
    int openLoans(const QString &card) const;
    QList<QStringList> storedOpenLoans(const QString &card) const;
    QString lastFault() const;

    // Shared by all tests and never restarted, so state from earlier tests stays; distinct cards
    // such as C-FAIL or C-ORDER keep their effects apart.
    CentreProcess m_centre;
};

void TestCentreFaults::initTestCase()
{
    QVERIFY2(m_centre.start(), qPrintable(m_centre.standardError()));
}

void TestCentreFaults::init()
{
    m_centre.control("DELETE", "/control/faults");
}

bool TestCentreFaults::knows(const QString &card) const
{
    // A first field of 1 means the card is registered; a card never registered gets 0, as the
    // tests expect for fresh cards.
    return replyFields(m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, card}).body).first() == u"1"_s;
}

int TestCentreFaults::openLoans(const QString &card) const
{
    // Counts the entries of the type 1 lookup rather than trusting its first field, which is a
    // count that the hugeCount fault can inflate.
    return int(lookupEntries(m_centre.call(u"redrsearch"_s, {u"1"_s, card}).body).size());
}

// The open loans of a card in the centre's state, as the control endpoint shows them.
QList<QStringList> TestCentreFaults::storedOpenLoans(const QString &card) const
{
    QList<QStringList> loans;
    const QJsonObject libraries =
        m_centre.control("GET", "/control/state")[u"libraries"_s].toObject();
    // Walks the open loans of every library, so a card's loans are found whichever library lent
    // them.
    for (const QJsonValue &library : libraries) {
        for (const QJsonValue &loan : library[u"openLoans"_s].toArray()) {
            QStringList fields;
            for (const QJsonValue &field : loan.toArray())
                fields.append(field.toString());
            // value(1) is bounds-checked, so a loan with fewer than two fields is skipped instead
            // of read past its end.
            if (fields.value(1) == card)
                loans.append(fields);
        }
    }
    return loans;
}

// The fault the newest logged request met.
QString TestCentreFaults::lastFault() const
{
    const QJsonArray requests =
        m_centre.control("GET", "/control/requests")[u"requests"_s].toArray();
    // The log is oldest first, so the last entry is the request just sent; the log must hold at
    // least one request.
    return requests.last()[u"fault"_s].toString();
}

// Both kinds close the connection without a byte of reply; only dropAfterEffect has applied
// the upload first.
void TestCentreFaults::droppedConnectionGetsNoReply_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("takesEffect");
    QTest::newRow("drop") << u"drop"_s << false;
    QTest::newRow("dropAfterEffect") << u"dropAfterEffect"_s << true;
}

void TestCentreFaults::droppedConnectionGetsNoReply()
{
    QFETCH(QString, kind);
    QFETCH(bool, takesEffect);
    // The row's kind becomes the only fault on force_lend; with no count it meets just the next
    // force_lend.
    QVERIFY(m_centre.setFaults(R"({"force_lend": [{"kind": ")" + kind.toLatin1() + R"("}]})"));
    const QString card = u"C-"_s + kind;
    const QStringList loan = lendFields(u"P1"_s, card, u"LIB01"_s);

    // A raw exchange instead of call, because a dropped connection yields no HTTP reply to parse,
    // only the bytes that came, which must be none.
    const QByteArray received =
        rawExchange(m_centre.host(), m_centre.port(),
                    "GET " + scriptTarget(u"force_lend"_s, loan) + " HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY(received.isEmpty());
    QCOMPARE(lastFault(), kind);
    // Stored state and the lookup must agree: dropAfterEffect leaves the loan stored, drop leaves
    // nothing.
    QCOMPARE(storedOpenLoans(card), takesEffect ? QList<QStringList>{loan} : QList<QStringList>{});
    QCOMPARE(openLoans(card), takesEffect ? 1 : 0);

    // With the fault used up the same upload is served; for dropAfterEffect the loan already
    // exists, yet the count stays 1, so a repeated lend is not stored twice.
    QCOMPARE(replyFields(m_centre.call(u"force_lend"_s, loan).body).first(), u"1"_s);
    QCOMPARE(openLoans(card), 1);
}

void TestCentreFaults::errorPageIsHtml()
{
    QVERIFY(m_centre.setFaults(R"({"certregist": [{"kind": "http500"}]})"));
    const HttpReply reply = m_centre.call(u"certregist"_s, readerFields(u"C-500"_s, u"甲"_s));
    QCOMPARE(reply.status, 500);
    QVERIFY(reply.header("Content-Type").startsWith("text/html"));
    QVERIFY(reply.body.startsWith("<html>"));
    // The failed registration must not have registered the card.
    QVERIFY(!knows(u"C-500"_s));
}

void TestCentreFaults::failRepliesMinusOne_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QString>("reason");
    QTest::newRow("own reason") << QByteArray(
                                       R"({"del_ret": [{"kind": "fail", "reason": "维护中"}]})")
                                << u"维护中"_s;
    // With no reason given, fail carries the centre's default reason text.
    QTest::newRow("default reason")
        << QByteArray(R"({"del_ret": [{"kind": "fail"}]})") << u"中心服务暂时不可用"_s;
}

void TestCentreFaults::failRepliesMinusOne()
{
    QFETCH(QByteArray, plan);
    QFETCH(QString, reason);
    // A loan is lent first so the failed del_ret has something it could clear; in the second row
    // this lend repeats, and openLoans still being 1 shows no second loan was added.
    m_centre.call(u"force_lend"_s, lendFields(u"P2"_s, u"C-FAIL"_s, u"LIB01"_s));
    QVERIFY(m_centre.setFaults(plan));

    const HttpReply reply =
        m_centre.call(u"del_ret"_s, clearFields(u"P2"_s, u"C-FAIL"_s, u"LIB01"_s));
    QCOMPARE(reply.status, 200);
    // fail keeps HTTP 200 and fails at the record level: first field -1, then the reason.
    QCOMPARE(replyFields(reply.body), (QStringList{u"-1"_s, reason}));
    QCOMPARE(openLoans(u"C-FAIL"_s), 1);
}

void TestCentreFaults::refusalCarriesTheReason()
{
    QVERIFY(m_centre.setFaults(
        R"({"certregist": [{"kind": "refuse", "reason": "证件已挂失，请联系发证馆"}]})"));
    const HttpReply reply = m_centre.call(u"certregist"_s, readerFields(u"C-REF"_s, u"乙"_s));
    // refuse answers 0 with its reason, where fail answers -1.
    QCOMPARE(replyFields(reply.body), (QStringList{u"0"_s, u"证件已挂失，请联系发证馆"_s}));
    QVERIFY(!knows(u"C-REF"_s));
}

void TestCentreFaults::garbageIsNoReply()
{
    QVERIFY(m_centre.setFaults(R"({"force_ret": [{"kind": "garbage"}]})"));
    const QStringList loan = returnFields(u"P3"_s, u"C-GARB"_s, u"LIB01"_s, u"2024-01-01"_s);
    const HttpReply reply = m_centre.call(u"force_ret"_s, loan);
    QCOMPARE(reply.status, 200);
    QVERIFY(!reply.body.isEmpty());
    // Garbage holds no GS, so it is no well-formed record; replyFields still yields a first field,
    // which must be none of the three codes.
    QVERIFY(!reply.body.contains('\x1d'));
    const QString first = replyFields(reply.body).first();
    QVERIFY(first != u"1"_s && first != u"0"_s && first != u"-1"_s);
    // The type 2 lookup finds nothing for the card, so the return that met garbage left no entry.
    QVERIFY(lookupEntries(m_centre.call(u"redrsearch"_s, {u"2"_s, u"C-GARB"_s}).body).isEmpty());
}

void TestCentreFaults::nonNumericReplyIsWellFormed_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QString>("text");
    QTest::newRow("default text") << QByteArray(R"({"certregist": [{"kind": "nonNumeric"}]})")
                                  << u"ERROR"_s;
    QTest::newRow("own text")
        << QByteArray(R"({"certregist": [{"kind": "nonNumeric", "text": "维护中"}]})")
        << u"维护中"_s;
    // An empty text is accepted and gives an empty first field, which compares equal to QString().
    QTest::newRow("empty text") << QByteArray(
                                       R"({"certregist": [{"kind": "nonNumeric", "text": ""}]})")
                                << QString();
}

// HTTP 200 and a record closed by GS whose first field is no number; the request has no effect.
void TestCentreFaults::nonNumericReplyIsWellFormed()
{
    QFETCH(QByteArray, plan);
    QFETCH(QString, text);
    QVERIFY(m_centre.setFaults(plan));
    const HttpReply reply = m_centre.call(u"certregist"_s, readerFields(u"C-NONNUM"_s, u"丁"_s));
    QCOMPARE(reply.status, 200);
    // Even the faulty reply keeps the usual GBK content type and is closed by exactly one GS.
    QVERIFY(reply.header("Content-Type").contains("GBK"));
    QVERIFY(reply.body.endsWith('\x1d'));
    QCOMPARE(reply.body.count('\x1d'), 1);
    QCOMPARE(replyFields(reply.body), (QStringList{text, u"服务异常"_s}));
    QCOMPARE(lastFault(), u"nonNumeric"_s);
    QVERIFY(!knows(u"C-NONNUM"_s));
}

void TestCentreFaults::hugeCountInflatesOnlyTheCount()
{
    const QStringList loan = lendFields(u"P4"_s, u"C-HUGE"_s, u"LIB01"_s);
    m_centre.call(u"force_lend"_s, loan);
    // The first entry claims 40000; the second has no claim and uses the default of 99999, as the
    // second call shows. Only the count changes: both replies still list the one real loan.
    QVERIFY(m_centre.setFaults(
        R"({"redrsearch": [{"kind": "hugeCount", "claimed": 40000}, {"kind": "hugeCount"}]})"));

    const HttpReply claimed = m_centre.call(u"redrsearch"_s, {u"1"_s, u"C-HUGE"_s});
    QCOMPARE(replyFields(claimed.body).first(), u"40000"_s);
    QCOMPARE(lookupEntries(claimed.body), QList<QStringList>{loan});
    const HttpReply byDefault = m_centre.call(u"redrsearch"_s, {u"1"_s, u"C-HUGE"_s});
    QCOMPARE(replyFields(byDefault.body).first(), u"99999"_s);
    QCOMPARE(lookupEntries(byDefault.body), QList<QStringList>{loan});
}

void TestCentreFaults::oversizedReplyHasTheSizeAsked_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<qint64>("bytes");
    // 20 << 20 is 20971520 bytes, 20 MiB, the size used when bytes is absent.
    QTest::newRow("default, 20 MiB")
        << QByteArray(R"({"force_lend": [{"kind": "oversize"}]})") << qint64(20 << 20);
    // 3 bytes is just "1", US and GS with no filler, so the count of 'x' is 0.
    QTest::newRow("smallest") << QByteArray(R"({"force_lend": [{"kind": "oversize", "bytes": 3}]})")
                              << qint64(3);
    // 1048577 is one byte over 1 MiB, a size that is not a whole number of pieces, as the row name
    // says.
    QTest::newRow("not a whole number of pieces")
        << QByteArray(R"({"force_lend": [{"kind": "oversize", "bytes": 1048577}]})")
        << qint64(1048577);
}

// "1", US, filler, GS: exactly the size asked, announced in Content-Length; the upload has no
// effect.
void TestCentreFaults::oversizedReplyHasTheSizeAsked()
{
    QFETCH(QByteArray, plan);
    QFETCH(qint64, bytes);
    QVERIFY(m_centre.setFaults(plan));
    const QString card = u"C-BIG"_s + QString::number(bytes);

    const HttpReply reply = m_centre.call(u"force_lend"_s, lendFields(u"P7"_s, card, u"LIB01"_s));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Content-Length"), QByteArray::number(bytes));
    QCOMPARE(reply.body.size(), bytes);
    QVERIFY(reply.body.startsWith("1\x1f"));
    QVERIFY(reply.body.endsWith('\x1d'));
    // Everything between the three framing bytes is 'x' filler: for 1048577 bytes that is 1048574.
    QCOMPARE(reply.body.count('x'), bytes - 3);
    QCOMPARE(lastFault(), u"oversize"_s);
    // The oversized reply replaced the upload, so no loan was stored.
    QCOMPARE(openLoans(card), 0);
}

// A 1 GiB reply is made as it is sent: once its first bytes have come, the centre's peak
// memory is still far below the size of the reply.
void TestCentreFaults::oversizedReplyIsNotHeldInMemory()
{
    // A centre of its own, since the 1 GiB reply is left unfinished.
    CentreProcess centre;
    QVERIFY2(
        startWithPlan(centre, R"({"certsearch": [{"kind": "oversize", "bytes": 1073741824}]})"),
        qPrintable(centre.standardError()));
    ReplyReader reader;
    // Only one body byte is read, so nearly all of the GiB is still unsent when memory is
    // measured.
    QVERIFY(beginLookup(reader, centre, u"C-GIB"_s, 1));
    QCOMPARE(reader.reply().header("Content-Length"), QByteArray("1073741824"));

    // The Linux proc status file of the centre's process; its VmHWM line gives the peak resident
    // set in kB.
    QFile status(u"/proc/%1/status"_s.arg(centre.processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    qint64 peakKiB = -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            peakKiB = line.sliced(6).trimmed().split(' ').first().toLongLong();
    }
    QVERIFY(peakKiB > 0);
    // 256 * 1024 KiB is 256 MiB, a quarter of the 1 GiB reply.
    QVERIFY2(peakKiB < 256 * 1024, qPrintable(u"peak resident memory %1 KiB"_s.arg(peakKiB)));
    reader.close();
    QVERIFY(centre.stop());
}

// The delayed request waits on its own connection; the centre serves others meanwhile and
// then answers it as usual.
void TestCentreFaults::delayedRequestIsAnsweredWhileOthersAreServed()
{
    QVERIFY(m_centre.setFaults(R"({"force_lend": [{"kind": "delay", "ms": 5000}]})"));
    // Cleared so that the delayed request is the log's first entry, and for a while its only one.
    m_centre.control("DELETE", "/control/requests");
    const QStringList loan = lendFields(u"P5"_s, u"C-DELAY"_s, u"LIB01"_s);
    HttpReply delayed;
    // httpRequest blocks for the whole delay, so it runs on a thread; delayed is written there and
    // read only after wait returns.
    std::unique_ptr<QThread> client(QThread::create([&] {
        delayed = httpRequest(m_centre.host(), m_centre.port(), "GET",
                              scriptTarget(u"force_lend"_s, loan));
    }));
    client->start();
    // One logged entry shows the centre has taken the delayed request while it is still waiting,
    // before the health check is sent.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_centre.control("GET", "/control/requests")[u"requests"_s].toArray().size(), 1, 10000);

    QCOMPARE(m_centre.control("GET", "/control/health")[u"status"_s].toString(), u"ok"_s);
    // The client still running after the health reply shows that reply came during the delay.
    QVERIFY(!client->isFinished());
    QVERIFY(client->wait(30000));
    QCOMPARE(replyFields(delayed.body).first(), u"1"_s);
    QCOMPARE(openLoans(u"C-DELAY"_s), 1);
    const QJsonArray requests =
        m_centre.control("GET", "/control/requests")[u"requests"_s].toArray();
    // Later requests, such as the openLoans lookup, come after the delayed one in the log.
    QCOMPARE(requests.first()[u"fault"_s].toString(), u"delay"_s);
}

// The status line and headers come at once, announcing the whole reply; the body follows a
// byte at a time, and the centre serves others meanwhile.
void TestCentreFaults::trickledReplyComesByteByByte()
{
    // The usual reply, taken before any fault, gives the length and bytes the trickle must
    // reproduce; it needs more than two bytes so a partial body can be told from a whole one.
    const QByteArray usual = m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"C-TRICKLE"_s}).body;
    QVERIFY(usual.size() > 2);
    QVERIFY(m_centre.setFaults(R"({"certsearch": [{"kind": "trickle", "ms": 1500}]})"));

    ReplyReader reader;
    QVERIFY(beginLookup(reader, m_centre, u"C-TRICKLE"_s, 1));
    const HttpReply partial = reader.reply();
    QCOMPARE(partial.status, 200);
    // Content-Length announces the whole usual length although only part of the body has come.
    QCOMPARE(partial.header("Content-Length"), QByteArray::number(usual.size()));
    QVERIFY(!partial.body.isEmpty());
    QVERIFY2(partial.body.size() < usual.size(), partial.body.toHex().constData());
    // What has come is a prefix of the usual reply, not other bytes.
    QVERIFY(usual.startsWith(partial.body));

    QCOMPARE(m_centre.control("GET", "/control/health")[u"status"_s].toString(), u"ok"_s);
    // Served mid-trickle; 0 because C-OTHER is not registered.
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"C-OTHER"_s}).body).first(),
             u"0"_s);
    reader.close();
}

// A short trickle ends in the usual reply, and the upload takes effect.
void TestCentreFaults::trickledReplyIsTheUsualAnswer()
{
    // 20 ms keeps the trickle short enough for call to wait it out.
    QVERIFY(m_centre.setFaults(R"({"force_lend": [{"kind": "trickle", "ms": 20}]})"));
    const QStringList loan = lendFields(u"P8"_s, u"C-TRICKLED"_s, u"LIB01"_s);

    const HttpReply reply = m_centre.call(u"force_lend"_s, loan);
    QCOMPARE(reply.status, 200);
    // The announced length matches the body that came in full.
    QCOMPARE(reply.header("Content-Length"), QByteArray::number(reply.body.size()));
    QVERIFY(reply.body.endsWith('\x1d'));
    QCOMPARE(replyFields(reply.body), (QStringList{u"1"_s, u"成功"_s}));
    QCOMPARE(lastFault(), u"trickle"_s);
    QCOMPARE(storedOpenLoans(u"C-TRICKLED"_s), QList<QStringList>{loan});
}

// Clients that give up on a trickle free the centre's workers: after more abandoned trickles
// than the centre has worker threads, each one of which would otherwise last ten minutes, a
// new request is still served.
void TestCentreFaults::trickleEndsWhenThePeerGoes()
{
    // A centre of its own, since it is left with forty trickles begun.
    CentreProcess centre;
    QVERIFY2(
        startWithPlan(centre,
                      R"({"certsearch": [{"kind": "trickle", "ms": 600000, "count": "always"}]})"),
        qPrintable(centre.standardError()));
    // Each reader is destroyed at the end of its pass, while its trickle still has most of ten
    // minutes to run.
    for (int i = 0; i < 40; ++i) {
        ReplyReader reader;
        // Headers alone are enough; with count always, every one of the 40 lookups meets the
        // trickle.
        QVERIFY2(beginLookup(reader, centre, u"C-GONE"_s, 0),
                 qPrintable(u"trickle %1 got no headers"_s.arg(i)));
        QCOMPARE(reader.reply().status, 200);
    }
    QCOMPARE(centre.control("GET", "/control/health")[u"status"_s].toString(), u"ok"_s);
    QVERIFY(centre.stop());
}

// A stop does not wait for a trickle that would last ten minutes more.
void TestCentreFaults::trickleDoesNotHoldUpStop()
{
    CentreProcess centre;
    QVERIFY2(startWithPlan(centre, R"({"certsearch": [{"kind": "trickle", "ms": 600000}]})"),
             qPrintable(centre.standardError()));
    ReplyReader reader;
    QVERIFY(beginLookup(reader, centre, u"C-STOP"_s, 0));
    QCOMPARE(reader.reply().status, 200);

    // stop returns although the trickle has ten minutes left, and readBody then fails since the
    // connection is gone.
    QVERIFY(centre.stop());
    QVERIFY(!reader.readBody(1));
}

void TestCentreFaults::countLimitsTheFault()
{
    QVERIFY(m_centre.setFaults(R"({"certsearch": [{"kind": "fail", "count": 2}]})"));
    const QStringList query = {u"CERT_ID"_s, u"C-COUNT"_s};
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, query).body).first(), u"-1"_s);
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, query).body).first(), u"-1"_s);
    // The third call meets no fault and gets the usual 0 for an unregistered card.
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, query).body).first(), u"0"_s);
}

void TestCentreFaults::alwaysLastsUntilCleared()
{
    QVERIFY(m_centre.setFaults(R"({"certsearch": [{"kind": "fail", "count": "always"}]})"));
    const QStringList query = {u"CERT_ID"_s, u"C-ALWAYS"_s};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, query).body).first(), u"-1"_s);
    // Faults are per script: redrsearch is served although certsearch fails always.
    QCOMPARE(replyFields(m_centre.call(u"redrsearch"_s, {u"1"_s, u"C-ALWAYS"_s}).body).first(),
             u"0"_s);

    // Clearing answers with status ok and ends the always fault.
    QCOMPARE(m_centre.control("DELETE", "/control/faults")[u"status"_s].toString(), u"ok"_s);
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, query).body).first(), u"0"_s);
}

void TestCentreFaults::faultsApplyInOrder()
{
    QVERIFY(m_centre.setFaults(R"({"force_lend": [{"kind": "fail"},
                                                   {"kind": "refuse", "reason": "馆藏冻结"}]})"));
    const QStringList loan = lendFields(u"P6"_s, u"C-ORDER"_s, u"LIB01"_s);
    QCOMPARE(replyFields(m_centre.call(u"force_lend"_s, loan).body).first(), u"-1"_s);
    QCOMPARE(replyFields(m_centre.call(u"force_lend"_s, loan).body),
             (QStringList{u"0"_s, u"馆藏冻结"_s}));
    // Both entries are used up, so the third lend is served.
    QCOMPARE(replyFields(m_centre.call(u"force_lend"_s, loan).body).first(), u"1"_s);
}

void TestCentreFaults::malformedRequestMeetsNoFault()
{
    QVERIFY(m_centre.setFaults(R"({"certsearch": [{"kind": "fail"}]})"));
    // %ZZ is no valid escape, so the request gets 400 without meeting the fault; the next
    // well-formed call still fails, showing the malformed one consumed nothing.
    QCOMPARE(m_centre.get("/general/certsearch.php?strChr=%ZZ").status, 400);
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"C-M"_s}).body).first(),
             u"-1"_s);
}

void TestCentreFaults::invalidPlanIsRejected_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::newRow("not JSON") << QByteArray("{force_lend: drop}");
    QTest::newRow("array at the top") << QByteArray(R"([{"kind": "drop"}])");
    QTest::newRow("unknown script") << QByteArray(R"({"force_return": [{"kind": "drop"}]})");
    QTest::newRow("fault not in an array") << QByteArray(R"({"force_lend": {"kind": "drop"}})");
    QTest::newRow("unknown kind") << QByteArray(R"({"force_lend": [{"kind": "explode"}]})");
    QTest::newRow("member without a name")
        << QByteArray(R"({"certsearch": [{"kind": "drop", "": 1}]})");
    QTest::newRow("delay without ms") << QByteArray(R"({"force_lend": [{"kind": "delay"}]})");
    QTest::newRow("negative delay")
        << QByteArray(R"({"force_lend": [{"kind": "delay", "ms": -5}]})");
    QTest::newRow("refuse without reason") << QByteArray(R"({"certregist": [{"kind": "refuse"}]})");
    // hugeCount is accepted on the redrsearch lookup but not on an upload such as force_lend.
    QTest::newRow("huge count on an upload")
        << QByteArray(R"({"force_lend": [{"kind": "hugeCount"}]})");
    QTest::newRow("count zero") << QByteArray(R"({"force_lend": [{"kind": "drop", "count": 0}]})");
    // count takes a number or the text always; the text "2" is rejected.
    QTest::newRow("count as text")
        << QByteArray(R"({"force_lend": [{"kind": "drop", "count": "2"}]})");
    QTest::newRow("misspelt member")
        << QByteArray(R"({"force_lend": [{"kind": "fail", "reson": "x"}]})");
    QTest::newRow("trickle without ms") << QByteArray(R"({"force_lend": [{"kind": "trickle"}]})");
    QTest::newRow("trickle of 0 ms")
        << QByteArray(R"({"force_lend": [{"kind": "trickle", "ms": 0}]})");
    // 600000 ms, ten minutes, is the longest trickle accepted; one more is rejected.
    QTest::newRow("trickle over ten minutes")
        << QByteArray(R"({"force_lend": [{"kind": "trickle", "ms": 600001}]})");
    QTest::newRow("dropAfterEffect with a member")
        << QByteArray(R"({"force_lend": [{"kind": "dropAfterEffect", "ms": 5}]})");
    // A text that reads as a number, even after a blank and with a sign, is rejected.
    QTest::newRow("nonNumeric with a number")
        << QByteArray(R"({"certsearch": [{"kind": "nonNumeric", "text": " -12"}]})");
    QTest::newRow("nonNumeric with a separator")
        << QByteArray(R"({"certsearch": [{"kind": "nonNumeric", "text": "a\u001fb"}]})");
    QTest::newRow("nonNumeric text not a text")
        << QByteArray(R"({"certsearch": [{"kind": "nonNumeric", "text": 5}]})");
    // 2 bytes is below the smallest reply of 3.
    QTest::newRow("oversize too small")
        << QByteArray(R"({"certsearch": [{"kind": "oversize", "bytes": 2}]})");
    // 1073741824 is 1 GiB, the largest size accepted; one byte more is rejected.
    QTest::newRow("oversize over 1 GiB")
        << QByteArray(R"({"certsearch": [{"kind": "oversize", "bytes": 1073741825}]})");
    QTest::newRow("oversize as text")
        << QByteArray(R"({"certsearch": [{"kind": "oversize", "bytes": "1000"}]})");
}

void TestCentreFaults::invalidPlanIsRejected()
{
    QFETCH(QByteArray, plan);
    // A valid plan is set first; the failing lookup after the rejected POST shows that a rejected
    // plan leaves the earlier one in force.
    QVERIFY(m_centre.setFaults(R"({"certsearch": [{"kind": "fail", "count": "always"}]})"));

    const HttpReply reply =
        httpRequest(m_centre.host(), m_centre.port(), "POST", "/control/faults", plan);
    QCOMPARE(reply.status, 400);
    // Each rejection carries a non-empty error text in JSON.
    QVERIFY(!QJsonDocument::fromJson(reply.body)[u"error"_s].toString().isEmpty());
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"C-P"_s}).body).first(),
             u"-1"_s);
}

void TestCentreFaults::planFileAppliesFromStart()
{
    // The temporary directory and the plan file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    QFile file(dir.filePath(u"faults.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"certregist": [{"kind": "refuse", "reason": "暂停办证"}]})");
    file.close();
    CentreProcess centre;
    // A plan given by --faults is in force from the first request.
    QVERIFY2(centre.start({u"--faults"_s, file.fileName()}), qPrintable(centre.standardError()));

    const QStringList reader = readerFields(u"C-FILE"_s, u"丙"_s);
    QCOMPARE(replyFields(centre.call(u"certregist"_s, reader).body),
             (QStringList{u"0"_s, u"暂停办证"_s}));
    // The plan's single refusal is used up, so the second registration succeeds.
    QCOMPARE(replyFields(centre.call(u"certregist"_s, reader).body).first(), u"1"_s);
    QVERIFY(centre.stop());
}

// A centre listening on an outside address serves the scripts to peers there but keeps its
// control endpoints to loopback peers.
void TestCentreFaults::controlAnswersLoopbackOnly()
{
    QString outside;
    // Takes the last non-loopback IPv4 address listed.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            outside = address.toString();
    }
    if (outside.isEmpty())
        QSKIP("this machine has no IPv4 address besides loopback");
    CentreProcess centre;
    // Port 0 lets the system choose; centre.port() gives the port in use.
    QVERIFY2(centre.start({u"--listen"_s, outside + u":0"_s}), qPrintable(centre.standardError()));

    for (const char *path : {"/control/health", "/control/state", "/control/requests"})
        QCOMPARE(httpRequest(outside, centre.port(), "GET", path).status, 403);
    QCOMPARE(httpRequest(outside, centre.port(), "POST", "/control/faults",
                         R"({"certsearch": [{"kind": "fail"}]})")
                 .status,
             403);
    // Scripts are still served on the outside address.
    const HttpReply lookup = centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"C-OUT"_s});
    QCOMPARE(lookup.status, 200);
    QCOMPARE(replyFields(lookup.body).first(), u"0"_s);
    QVERIFY(centre.stop());
}

QTEST_GUILESS_MAIN(TestCentreFaults)
#include "tst_centrefaults.moc"
