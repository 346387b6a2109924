/*
 * Checks that the centre answers malformed requests with an HTTP error and a "-1" record, outlives
 * connections that break off mid-request, and keeps each library's state apart under concurrent
 * uploads. One centre is started in initTestCase and shared by every test; verifyStillServing
 * follows each bad input to show that a plain lookup is still answered. The concurrency test
 * clears the request log first, so the log counts just the requests its threads sent.
 */
#include "centreprocess.h"
#include "centrewire.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

// Bad requests get a clear "-1" reply and leave the centre serving; many clients at once get
// every answer, and each member library keeps its own loans.
class TestCentreRobustness : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void malformedRequestIsAnsweredAndServingGoesOn_data();
    void malformedRequestIsAnsweredAndServingGoesOn();
    void brokenConnectionsLeaveServingGoingOn_data();
    void brokenConnectionsLeaveServingGoingOn();
    void concurrentLibrariesKeepTheirOwnLoans();

private:
    void verifyStillServing() const;

    CentreProcess m_centre;
};

void TestCentreRobustness::initTestCase()
{
    QVERIFY2(m_centre.start(), qPrintable(m_centre.standardError()));
}

void TestCentreRobustness::verifyStillServing() const
{
    const HttpReply reply = m_centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"C-ALIVE"_s});
    QCOMPARE(reply.status, 200);
    // C-ALIVE is never registered, so a working centre answers 0.
    QCOMPARE(replyFields(reply.body).first(), u"0"_s);
}

void TestCentreRobustness::malformedRequestIsAnsweredAndServingGoesOn_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    const QByteArray search = "/general/certsearch.php";
    QTest::newRow("no query") << QByteArray("GET") << search << 400;
    // The parameter name is case-sensitive: strchr is not strChr.
    QTest::newRow("no strChr") << QByteArray("GET") << search + "?strchr=CERT%5FID%1FA%1D" << 400;
    QTest::newRow("empty strChr") << QByteArray("GET") << search + "?strChr=" << 400;
    QTest::newRow("bad hex digit")
        << QByteArray("GET") << search + "?strChr=CERT%5GID%1FA%1D" << 400;
    QTest::newRow("cut-off escape")
        << QByteArray("GET") << search + "?strChr=CERT%5FID%1FA%1" << 400;
    // As the row names say, %81 and %D6 are lead bytes of two-byte characters; a blank or GS after
    // one leaves the character incomplete.
    QTest::newRow("lead byte before a blank")
        << QByteArray("GET") << search + "?strChr=CERT%5FID%1F%81+%1D" << 400;
    QTest::newRow("lead byte without trail")
        << QByteArray("GET") << search + "?strChr=CERT%5FID%1FA%D6%1D" << 400;
    QTest::newRow("no closing GS") << QByteArray("GET") << search + "?strChr=CERT%5FID%1FA" << 400;
    QTest::newRow("GS inside") << QByteArray("GET") << search + "?strChr=CERT%5FID%1DA%1D" << 400;
    QTest::newRow("unknown script")
        << QByteArray("GET") << QByteArray("/general/certdelete.php?strChr=A%1D") << 404;
    QTest::newRow("not a script") << QByteArray("GET") << QByteArray("/general/") << 404;
    QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << 404;
    // Scripts take only GET; other methods get 405.
    QTest::newRow("POST") << QByteArray("POST") << search + "?strChr=CERT%5FID%1FA%1D" << 405;
    QTest::newRow("DELETE") << QByteArray("DELETE") << search + "?strChr=CERT%5FID%1FA%1D" << 405;
    // A 20000-character query is over the URL limit and gets 414.
    QTest::newRow("over-long URL")
        << QByteArray("GET") << search + "?strChr=" + QByteArray(20000, 'A') << 414;
}

void TestCentreRobustness::malformedRequestIsAnsweredAndServingGoesOn()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    const HttpReply reply = httpRequest(m_centre.host(), m_centre.port(), method, target);
    QCOMPARE(reply.status, status);
    // Whatever its status, every error is still a record closed by GS: two fields, "-1" and then a
    // non-empty message.
    QVERIFY(reply.body.endsWith('\x1d'));
    const QStringList fields = replyFields(reply.body);
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.first(), u"-1"_s);
    QVERIFY(!fields.last().isEmpty());
    verifyStillServing();
}

void TestCentreRobustness::brokenConnectionsLeaveServingGoingOn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("TLS handshake") << QByteArray::fromHex("160301002a0100002603035a");
    QTest::newRow("request line only") << QByteArray("GET /general/certsearch.php?strChr=A%1D");
    QTest::newRow("headers cut off") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nX-Long: ");
    QTest::newRow("binary zeros") << QByteArray(4096, '\0');
    // 100000 bytes of a header line that never ends.
    QTest::newRow("endless header") << "GET / HTTP/1.1\r\nX: " + QByteArray(100000, 'x');
}

// Bytes that are no complete request, then the client goes away.
void TestCentreRobustness::brokenConnectionsLeaveServingGoingOn()
{
    QFETCH(QByteArray, bytes);
    QTcpSocket socket;
    socket.connectToHost(m_centre.host(), m_centre.port());
    QVERIFY(socket.waitForConnected(30000));
    socket.write(bytes);
    // Waiting for the write first makes sure the bytes leave before abort drops the connection
    // without a graceful close.
    socket.waitForBytesWritten(30000);
    socket.abort();
    verifyStillServing();
}

// Eight member libraries upload at once for one reader, with the same item numbers: each
// lends, returns and clears its own items.
void TestCentreRobustness::concurrentLibrariesKeepTheirOwnLoans()
{
    constexpr int kClients = 8;
    constexpr int kRequestsEach = 200;
    const QString card = u"C-SHARED"_s;
    m_centre.control("DELETE", "/control/requests");
    // One counter per client; each thread writes only its own slot, so no lock is needed.
    std::vector<int> refused(kClients, 0);
    std::vector<std::unique_ptr<QThread>> clients;
    for (int client = 0; client < kClients; ++client) {
        // client is captured by value since the loop variable changes; everything else by
        // reference, as it outlives the threads, which are all waited for.
        clients.emplace_back(QThread::create([&, client] {
            const QString library = u"LIB%1"_s.arg(client);
            for (int i = 0; i < kRequestsEach; ++i) {
                const QString item = u"I%1"_s.arg(i, 3, 10, QLatin1Char('0'));
                // Used only when i % 4 is 3, where it names the item lent one step before; at i =
                // 3 that is I002.
                const QString previous = u"I%1"_s.arg(i - 1, 3, 10, QLatin1Char('0'));
                // In each group of four: I(4k) is lent and stays open, I(4k+1) is force-returned,
                // I(4k+2) is lent and then cleared by del_ret at 4k+3.
                const auto [script, fields] =
                    i % 4 == 1   ? std::pair(u"force_ret"_s,
                                             returnFields(item, card, library, u"2024-01-01"_s))
                    : i % 4 == 3 ? std::pair(u"del_ret"_s, clearFields(previous, card, library))
                                 : std::pair(u"force_lend"_s, lendFields(item, card, library));
                const HttpReply reply = httpRequest(m_centre.host(), m_centre.port(), "GET",
                                                    scriptTarget(script, fields));
                // Any reply whose first field is not 1 counts as refused.
                if (replyFields(reply.body).first() != u"1"_s)
                    ++refused[size_t(client)];
            }
        }));
        clients.back()->start();
    }
    for (const auto &client : clients)
        QVERIFY(client->wait(120000));

    QCOMPARE(refused, std::vector<int>(kClients, 0));
    // 8 * 200 = 1600 requests, each one logged.
    QCOMPARE(m_centre.control("GET", "/control/requests")[u"requests"_s].toArray().size(),
             kClients * kRequestsEach);
    const QJsonObject libraries =
        m_centre.control("GET", "/control/state")[u"libraries"_s].toObject();
    for (int client = 0; client < kClients; ++client) {
        const QString library = u"LIB%1"_s.arg(client);
        QSet<QString> open;
        QSet<QString> returned;
        for (const QJsonValue &loan : libraries[library][u"openLoans"_s].toArray()) {
            // Field 2 of a stored loan is its library, which must be the library it is filed
            // under.
            QCOMPARE(loan[2].toString(), library);
            open.insert(loan[0].toString());
        }
        for (const QJsonValue &loan : libraries[library][u"returnedLoans"_s].toArray()) {
            QCOMPARE(loan[2].toString(), library);
            returned.insert(loan[0].toString());
        }
        QSet<QString> expectedOpen;
        QSet<QString> expectedReturned;
        // Open items are I000, I004, ... I196 and returned ones I001, I005, ... I197, 50 of each.
        for (int i = 0; i < kRequestsEach; i += 4) {
            expectedOpen.insert(u"I%1"_s.arg(i, 3, 10, QLatin1Char('0')));
            expectedReturned.insert(u"I%1"_s.arg(i + 1, 3, 10, QLatin1Char('0')));
        }
        QCOMPARE(open, expectedOpen);
        QCOMPARE(returned, expectedReturned);
    }
    const HttpReply lookup = m_centre.call(u"redrsearch"_s, {u"1"_s, card});
    // Each library keeps its own 50 open loans though item numbers repeat, so the card has 8 * 200
    // / 4 = 400.
    QCOMPARE(replyFields(lookup.body).first(), QString::number(kClients * kRequestsEach / 4));
    QCOMPARE(lookupEntries(lookup.body).size(), kClients * kRequestsEach / 4);
}

QTEST_GUILESS_MAIN(TestCentreRobustness)
#include "tst_centrerobustness.moc"
