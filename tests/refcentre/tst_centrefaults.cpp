#include "centreprocess.h"
#include "centrewire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The fault plan: each kind of misbehaviour, how long a fault lasts, and how plans are set.
class TestCentreFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void droppedConnectionGetsNoReply();
    void errorPageIsHtml();
    void failRepliesMinusOne_data();
    void failRepliesMinusOne();
    void refusalCarriesTheReason();
    void garbageIsNoReply();
    void hugeCountInflatesOnlyTheCount();
    void delayedRequestIsAnsweredWhileOthersAreServed();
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
    return replyFields(m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, card}).body).first() == u"1"_s;
}

int TestCentreFaults::openLoans(const QString &card) const
{
    return int(lookupEntries(m_centre.call(u"redrsearch"_s, {u"1"_s, card}).body).size());
}

void TestCentreFaults::droppedConnectionGetsNoReply()
{
    QVERIFY(m_centre.setFaults(R"({"force_lend": [{"kind": "drop"}]})"));
    const QStringList loan = lendFields(u"P1"_s, u"C-DROP"_s, u"LIB01"_s);

    const QByteArray received =
        rawExchange(m_centre.host(), m_centre.port(),
                    "GET " + scriptTarget(u"force_lend"_s, loan) + " HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY(received.isEmpty());
    QCOMPARE(openLoans(u"C-DROP"_s), 0);

    QCOMPARE(replyFields(m_centre.call(u"force_lend"_s, loan).body).first(), u"1"_s);
    QCOMPARE(openLoans(u"C-DROP"_s), 1);
}

void TestCentreFaults::errorPageIsHtml()
{
    QVERIFY(m_centre.setFaults(R"({"certregist": [{"kind": "http500"}]})"));
    const HttpReply reply = m_centre.call(u"certregist"_s, readerFields(u"C-500"_s, u"甲"_s));
    QCOMPARE(reply.status, 500);
    QVERIFY(reply.header("Content-Type").startsWith("text/html"));
    QVERIFY(reply.body.startsWith("<html>"));
    QVERIFY(!knows(u"C-500"_s));
}

void TestCentreFaults::failRepliesMinusOne_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QString>("reason");
    QTest::newRow("own reason") << QByteArray(
                                       R"({"del_ret": [{"kind": "fail", "reason": "维护中"}]})")
                                << u"维护中"_s;
    QTest::newRow("default reason")
        << QByteArray(R"({"del_ret": [{"kind": "fail"}]})") << u"中心服务暂时不可用"_s;
}

void TestCentreFaults::failRepliesMinusOne()
{
    QFETCH(QByteArray, plan);
    QFETCH(QString, reason);
    m_centre.call(u"force_lend"_s, lendFields(u"P2"_s, u"C-FAIL"_s, u"LIB01"_s));
    QVERIFY(m_centre.setFaults(plan));

    const HttpReply reply =
        m_centre.call(u"del_ret"_s, clearFields(u"P2"_s, u"C-FAIL"_s, u"LIB01"_s));
    QCOMPARE(reply.status, 200);
    QCOMPARE(replyFields(reply.body), (QStringList{u"-1"_s, reason}));
    QCOMPARE(openLoans(u"C-FAIL"_s), 1);
}

void TestCentreFaults::refusalCarriesTheReason()
{
    QVERIFY(m_centre.setFaults(
        R"({"certregist": [{"kind": "refuse", "reason": "证件已挂失，请联系发证馆"}]})"));
    const HttpReply reply = m_centre.call(u"certregist"_s, readerFields(u"C-REF"_s, u"乙"_s));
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
    QVERIFY(!reply.body.contains('\x1d'));
    const QString first = replyFields(reply.body).first();
    QVERIFY(first != u"1"_s && first != u"0"_s && first != u"-1"_s);
    QVERIFY(lookupEntries(m_centre.call(u"redrsearch"_s, {u"2"_s, u"C-GARB"_s}).body).isEmpty());
}

void TestCentreFaults::hugeCountInflatesOnlyTheCount()
{
    const QStringList loan = lendFields(u"P4"_s, u"C-HUGE"_s, u"LIB01"_s);
    m_centre.call(u"force_lend"_s, loan);
    QVERIFY(m_centre.setFaults(
        R"({"redrsearch": [{"kind": "hugeCount", "claimed": 40000}, {"kind": "hugeCount"}]})"));

    const HttpReply claimed = m_centre.call(u"redrsearch"_s, {u"1"_s, u"C-HUGE"_s});
    QCOMPARE(replyFields(claimed.body).first(), u"40000"_s);
    QCOMPARE(lookupEntries(claimed.body), QList<QStringList>{loan});
    const HttpReply byDefault = m_centre.call(u"redrsearch"_s, {u"1"_s, u"C-HUGE"_s});
    QCOMPARE(replyFields(byDefault.body).first(), u"99999"_s);
    QCOMPARE(lookupEntries(byDefault.body), QList<QStringList>{loan});
}

// The delayed request waits on its own connection; the centre serves others meanwhile and
// then answers it as usual.
void TestCentreFaults::delayedRequestIsAnsweredWhileOthersAreServed()
{
    QVERIFY(m_centre.setFaults(R"({"force_lend": [{"kind": "delay", "ms": 5000}]})"));
    m_centre.control("DELETE", "/control/requests");
    const QStringList loan = lendFields(u"P5"_s, u"C-DELAY"_s, u"LIB01"_s);
    HttpReply delayed;
    std::unique_ptr<QThread> client(QThread::create([&] {
        delayed = httpRequest(m_centre.host(), m_centre.port(), "GET",
                              scriptTarget(u"force_lend"_s, loan));
    }));
    client->start();
    QTRY_COMPARE_WITH_TIMEOUT(
        m_centre.control("GET", "/control/requests")[u"requests"_s].toArray().size(), 1, 10000);

    QCOMPARE(m_centre.control("GET", "/control/health")[u"status"_s].toString(), u"ok"_s);
    QVERIFY(!client->isFinished());
    QVERIFY(client->wait(30000));
    QCOMPARE(replyFields(delayed.body).first(), u"1"_s);
    QCOMPARE(openLoans(u"C-DELAY"_s), 1);
    const QJsonArray requests =
        m_centre.control("GET", "/control/requests")[u"requests"_s].toArray();
    QCOMPARE(requests.first()[u"fault"_s].toString(), u"delay"_s);
}

void TestCentreFaults::countLimitsTheFault()
{
    QVERIFY(m_centre.setFaults(R"({"certsearch": [{"kind": "fail", "count": 2}]})"));
    const QStringList query = {u"CERT_ID"_s, u"C-COUNT"_s};
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, query).body).first(), u"-1"_s);
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, query).body).first(), u"-1"_s);
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, query).body).first(), u"0"_s);
}

void TestCentreFaults::alwaysLastsUntilCleared()
{
    QVERIFY(m_centre.setFaults(R"({"certsearch": [{"kind": "fail", "count": "always"}]})"));
    const QStringList query = {u"CERT_ID"_s, u"C-ALWAYS"_s};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, query).body).first(), u"-1"_s);
    QCOMPARE(replyFields(m_centre.call(u"redrsearch"_s, {u"1"_s, u"C-ALWAYS"_s}).body).first(),
             u"0"_s);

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
    QCOMPARE(replyFields(m_centre.call(u"force_lend"_s, loan).body).first(), u"1"_s);
}

void TestCentreFaults::malformedRequestMeetsNoFault()
{
    QVERIFY(m_centre.setFaults(R"({"certsearch": [{"kind": "fail"}]})"));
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
    QTest::newRow("delay without ms") << QByteArray(R"({"force_lend": [{"kind": "delay"}]})");
    QTest::newRow("negative delay")
        << QByteArray(R"({"force_lend": [{"kind": "delay", "ms": -5}]})");
    QTest::newRow("refuse without reason") << QByteArray(R"({"certregist": [{"kind": "refuse"}]})");
    QTest::newRow("huge count on an upload")
        << QByteArray(R"({"force_lend": [{"kind": "hugeCount"}]})");
    QTest::newRow("count zero") << QByteArray(R"({"force_lend": [{"kind": "drop", "count": 0}]})");
    QTest::newRow("count as text")
        << QByteArray(R"({"force_lend": [{"kind": "drop", "count": "2"}]})");
    QTest::newRow("misspelt member")
        << QByteArray(R"({"force_lend": [{"kind": "fail", "reson": "x"}]})");
}

void TestCentreFaults::invalidPlanIsRejected()
{
    QFETCH(QByteArray, plan);
    QVERIFY(m_centre.setFaults(R"({"certsearch": [{"kind": "fail", "count": "always"}]})"));

    const HttpReply reply =
        httpRequest(m_centre.host(), m_centre.port(), "POST", "/control/faults", plan);
    QCOMPARE(reply.status, 400);
    QVERIFY(!QJsonDocument::fromJson(reply.body)[u"error"_s].toString().isEmpty());
    QCOMPARE(replyFields(m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"C-P"_s}).body).first(),
             u"-1"_s);
}

void TestCentreFaults::planFileAppliesFromStart()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"faults.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"certregist": [{"kind": "refuse", "reason": "暂停办证"}]})");
    file.close();
    CentreProcess centre;
    QVERIFY2(centre.start({u"--faults"_s, file.fileName()}), qPrintable(centre.standardError()));

    const QStringList reader = readerFields(u"C-FILE"_s, u"丙"_s);
    QCOMPARE(replyFields(centre.call(u"certregist"_s, reader).body),
             (QStringList{u"0"_s, u"暂停办证"_s}));
    QCOMPARE(replyFields(centre.call(u"certregist"_s, reader).body).first(), u"1"_s);
    QVERIFY(centre.stop());
}

// A centre listening on an outside address serves the scripts to peers there but keeps its
// control endpoints to loopback peers.
void TestCentreFaults::controlAnswersLoopbackOnly()
{
    QString outside;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            outside = address.toString();
    }
    if (outside.isEmpty())
        QSKIP("this machine has no IPv4 address besides loopback");
    CentreProcess centre;
    QVERIFY2(centre.start({u"--listen"_s, outside + u":0"_s}), qPrintable(centre.standardError()));

    for (const char *path : {"/control/health", "/control/state", "/control/requests"})
        QCOMPARE(httpRequest(outside, centre.port(), "GET", path).status, 403);
    QCOMPARE(httpRequest(outside, centre.port(), "POST", "/control/faults",
                         R"({"certsearch": [{"kind": "fail"}]})")
                 .status,
             403);
    const HttpReply lookup = centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"C-OUT"_s});
    QCOMPARE(lookup.status, 200);
    QCOMPARE(replyFields(lookup.body).first(), u"0"_s);
    QVERIFY(centre.stop());
}

QTEST_GUILESS_MAIN(TestCentreFaults)
#include "tst_centrefaults.moc"
