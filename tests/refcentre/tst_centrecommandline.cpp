/*
 * Starts the refcentre program through CentreProcess and checks its command line. It prints its
 * address first, ends with 0 on a stop signal, uses exit code 2 for bad arguments and exit code 1
 * for a busy port, and serves https with a throw-away certificate. initTestCase() makes one
 * certificate set in a temporary directory, and every test and data row uses it. The https tests
 * check the replies, the logged request target, plain HTTP being refused, and which client trust
 * settings accept the certificate.
 */
#include "centreprocess.h"
#include "centrewire.h"
#include "throwawaycertificate.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <signal.h>
#endif

using namespace Qt::Literals::StringLiterals;

// Starting and stopping the program.
class TestCentreCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsItsAddressFirst();
    void stopSignalEndsCleanly_data();
    void stopSignalEndsCleanly();
    void badArgumentsEndWithUsageError_data();
    void badArgumentsEndWithUsageError();
    void busyPortIsAnError();
    void servesHttpsWithItsCertificate();
    void httpsNeedsTheAuthorityTrusted_data();
    void httpsNeedsTheAuthorityTrusted();

private:
    QTemporaryDir m_dir;
    ThrowawayCertificate m_certificate;
};

// Every later test relies on the certificate files, so a failure here stops the whole run.
void TestCentreCommandLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_certificate = makeThrowawayCertificate(m_dir.path());
    QVERIFY2(m_certificate.isValid(), qPrintable(m_certificate.error));
}

void TestCentreCommandLine::printsItsAddressFirst()
{
    CentreProcess centre;
    QVERIFY2(centre.start(), qPrintable(centre.standardError()));
    // A loopback http address with a nonzero port and no leading zero, so the system has chosen a
    // real port.
    QVERIFY(QRegularExpression(u"^http://127\\.0\\.0\\.1:[1-9][0-9]*$"_s)
                .match(centre.url())
                .hasMatch());
    QCOMPARE(centre.control("GET", "/control/health")[u"status"_s].toString(), u"ok"_s);
}

void TestCentreCommandLine::stopSignalEndsCleanly_data()
{
    QTest::addColumn<int>("signal");
#ifdef Q_OS_WIN
    QTest::newRow("Ctrl+Break") << int(CTRL_BREAK_EVENT);
#else
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
#endif
}

void TestCentreCommandLine::stopSignalEndsCleanly()
{
    QFETCH(int, signal);
    CentreProcess centre;
    QVERIFY2(centre.start(), qPrintable(centre.standardError()));
    // The centre has served a lend request before it is stopped, so the clean exit is checked on a
    // centre that did some work.
    centre.call(u"force_lend"_s, lendFields(u"P1"_s, u"C1"_s, u"LIB01"_s));
    QCOMPARE(centre.stopWith(signal), 0);
}

void TestCentreCommandLine::badArgumentsEndWithUsageError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("listen without port")
        << QStringList{u"--listen"_s, u"127.0.0.1"_s} << u"--listen"_s;
    QTest::newRow("port out of range")
        << QStringList{u"--listen"_s, u"127.0.0.1:70000"_s} << u"--listen"_s;
    QTest::newRow("missing fault file")
        << QStringList{u"--faults"_s, u"/nonexistent/faults.json"_s} << u"faults.json"_s;
    QTest::newRow("certificate without key")
        << QStringList{u"--tls-cert"_s, m_certificate.certFile} << u"--tls-key"_s;
    QTest::newRow("key without certificate")
        << QStringList{u"--tls-key"_s, m_certificate.keyFile} << u"--tls-cert"_s;
    QTest::newRow("missing certificate")
        << QStringList{u"--tls-cert"_s, u"/nonexistent/server.crt"_s, u"--tls-key"_s,
                       m_certificate.keyFile}
        << u"/nonexistent/server.crt"_s;
    QTest::newRow("missing key") << QStringList{u"--tls-cert"_s, m_certificate.certFile,
                                                u"--tls-key"_s, u"/nonexistent/server.key"_s}
                                 << u"/nonexistent/server.key"_s;
    QTest::newRow("key of another certificate")
        << QStringList{u"--tls-cert"_s, m_certificate.certFile, u"--tls-key"_s,
                       m_certificate.caKeyFile}
        << u"cannot be used"_s;
    QTest::newRow("key given as certificate") << QStringList{u"--tls-cert"_s, m_certificate.keyFile,
                                                             u"--tls-key"_s, m_certificate.keyFile}
                                              << u"cannot be used"_s;
}

void TestCentreCommandLine::badArgumentsEndWithUsageError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    CentreProcess centre;
    // Bad arguments end the program before it prints an address, so start() fails. The exit code
    // is then 2, and standard error names the offending argument or file.
    QVERIFY(!centre.start(arguments));
    QCOMPARE(centre.exitCode(), 2);
    QVERIFY2(centre.standardError().contains(message), qPrintable(message));
}

void TestCentreCommandLine::busyPortIsAnError()
{
    CentreProcess first;
    QVERIFY2(first.start(), qPrintable(first.standardError()));
    CentreProcess second;
    // The second centre is given the first one's port explicitly, so it cannot listen. Its exit
    // code is 1, which is distinct from the usage error's 2.
    QVERIFY(!second.start({u"--listen"_s, u"127.0.0.1:"_s + QString::number(first.port())}));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.standardError().contains(u"cannot listen"_s));
}

// With a certificate and key the centre serves https only: a client that trusts the authority
// gets the usual replies, and the log keeps the target as sent.
void TestCentreCommandLine::servesHttpsWithItsCertificate()
{
    CentreProcess centre;
    QVERIFY2(centre.start(
                 {u"--tls-cert"_s, m_certificate.certFile, u"--tls-key"_s, m_certificate.keyFile}),
             qPrintable(centre.standardError()));
    QVERIFY2(QRegularExpression(u"^https://127\\.0\\.0\\.1:[1-9][0-9]*$"_s)
                 .match(centre.url())
                 .hasMatch(),
             qPrintable(centre.url()));
    // From here on, requests go over https and trust only the throw-away authority.
    centre.setCaFile(m_certificate.caFile);

    QCOMPARE(centre.control("GET", "/control/health")[u"status"_s].toString(), u"ok"_s);
    const QStringList reader = readerFields(u"C-TLS"_s, u"戊"_s);
    QCOMPARE(replyFields(centre.call(u"certregist"_s, reader).body),
             (QStringList{u"1"_s, u"成功"_s}));
    const HttpReply lookup = centre.call(u"certsearch"_s, {u"CERT_ID"_s, u"C-TLS"_s});
    QCOMPARE(lookup.status, 200);
    // The look-up reply starts with two header fields and then carries the registered fields
    // unchanged.
    QCOMPARE(replyFields(lookup.body), (QStringList{u"1"_s, u"C-TLS"_s} + reader));
    const QJsonArray requests = centre.control("GET", "/control/requests")[u"requests"_s].toArray();
    // The centre's log keeps the target byte for byte as scriptTarget() encoded it.
    QCOMPARE(requests.last()[u"target"_s].toString().toLatin1(),
             scriptTarget(u"certsearch"_s, {u"CERT_ID"_s, u"C-TLS"_s}));

    // Plain HTTP to the TLS port gets no status line, so the status is 0. The centre still answers
    // https requests after that.
    const HttpReply plain = httpRequest(centre.host(), centre.port(), "GET", "/control/health");
    QCOMPARE(plain.status, 0);
    QCOMPARE(centre.control("GET", "/control/health")[u"status"_s].toString(), u"ok"_s);
    QVERIFY(centre.stop());
}

// Without the throw-away authority a client refuses the centre's certificate; with it, both
// names the certificate carries are accepted.
void TestCentreCommandLine::httpsNeedsTheAuthorityTrusted_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("trustAuthority");
    QTest::addColumn<bool>("accepted");
    // Both the address and the host name are names the certificate carries, so with the authority
    // trusted, both are accepted.
    QTest::newRow("IP address, trusted") << u"127.0.0.1"_s << true << true;
    QTest::newRow("localhost, trusted") << u"localhost"_s << true << true;
    // With only the system's authorities, the throw-away certificate is refused.
    QTest::newRow("IP address, system authorities only") << u"127.0.0.1"_s << false << false;
}

void TestCentreCommandLine::httpsNeedsTheAuthorityTrusted()
{
    QFETCH(QString, host);
    QFETCH(bool, trustAuthority);
    QFETCH(bool, accepted);
    CentreProcess centre;
    QVERIFY2(centre.start(
                 {u"--tls-cert"_s, m_certificate.certFile, u"--tls-key"_s, m_certificate.keyFile}),
             qPrintable(centre.standardError()));

    QString tlsError;
    const HttpReply reply =
        httpsRequest(host, centre.port(), trustAuthority ? m_certificate.caFile : QString(), "GET",
                     "/control/health", {}, &tlsError);
    // When accepted, the request gets status 200 and no TLS error; when refused, it gets status 0
    // and the handshake's reason.
    QCOMPARE(reply.status, accepted ? 200 : 0);
    QCOMPARE(tlsError.isEmpty(), accepted);
    QVERIFY(centre.stop());
}

// A test main that needs no GUI application.
QTEST_GUILESS_MAIN(TestCentreCommandLine)
#include "tst_centrecommandline.moc"
