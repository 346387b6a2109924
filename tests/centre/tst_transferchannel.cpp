#include "centre/centrerequest.h"
#include "centre/transferchannel.h"
#include "centre/transfererror.h"
#include "centre/urlencode.h"
#include "centreprocess.h"
#include "throwawaycertificate.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::Literals::StringLiterals;
using Cause = TransferError::Cause;

Q_DECLARE_METATYPE(TransferError::Cause)
Q_DECLARE_METATYPE(TransferChannel::Request)

namespace {

const QString LookupPayload = u"CERT_ID\x1fR1\x1d"_s;
const QString ChangePayload =
    u"P1\x1fR1\x1f"_s + u"10001\x1fSYS-10001\x1f"_s + u"0\x1f"_s + u"0\x1d"_s;

QString lookupUrl(const QString &centre)
{
    return centre + CentreScript::CertSearch + UrlEncode(LookupPayload);
}

QString changeUrl(const QString &centre)
{
    return centre + CentreScript::DelRet + UrlEncode(ChangePayload);
}

// What a request ended in: the cause of its TransferError, or nothing when it succeeded.
std::optional<Cause> outcome(TransferChannel &channel, const QString &url,
                             TransferChannel::Request kind, QString *reason = nullptr)
{
    try {
        channel.OpenURL(url, kind);
        return std::nullopt;
    } catch (const TransferError &error) {
        if (reason)
            *reason = error.reason();
        return error.cause();
    }
}

} // namespace

// The transfer channel against the reference centre: the bytes it sends, how every kind of
// misbehaviour ends, that a change request is never sent twice, and that a stop is honoured.
class TestTransferChannel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sendsTheUrlBytesAsBuilt();
    void failures_data();
    void failures();
    void onlyLookUpsAreSentAgainOnADeadConnection_data();
    void onlyLookUpsAreSentAgainOnADeadConnection();
    void stopEndsAWaitingRequest();
    void workMeanwhileRunsOnceWhileTheRequestIsOut_data();
    void workMeanwhileRunsOnceWhileTheRequestIsOut();
    void addressesOtherThanHttpAreRefused_data();
    void addressesOtherThanHttpAreRefused();
    void httpsIsVerified();

private:
    CentreProcess centre;
    TransferChannel channel;
};

void TestTransferChannel::initTestCase()
{
    QVERIFY(centre.start());
}

void TestTransferChannel::init()
{
    centre.control("DELETE", "/control/requests");
    centre.control("DELETE", "/control/faults");
    channel.setDeadline(std::chrono::milliseconds(5000));
    channel.setMaxReplyBytes(TransferChannel::DefaultMaxReplyBytes);
    channel.setKeepWaiting({});
}

void TestTransferChannel::sendsTheUrlBytesAsBuilt()
{
    // Hyphen, full stop, underscore and tilde stay encoded; GBK pairs travel as two escapes.
    const QString payload = u"CERT_ID\x1fSYS-中.~ x\x1d"_s;
    const QByteArray body =
        channel.OpenURL(centre.url() + CentreScript::CertSearch + UrlEncode(payload));
    QVERIFY(body.startsWith('0'));
    const QJsonArray requests =
        centre.control("GET", "/control/requests").value(u"requests"_s).toArray();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0][u"target"_s].toString(),
             u"/general/certsearch.php?strChr=CERT%5FID%1FSYS%2D%D6%D0%2E%7E+x%1D"_s);
}

void TestTransferChannel::failures_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<QString>("reason");
    QTest::newRow("error page") << false << QByteArray(R"({"certsearch": [{"kind": "http500"}]})")
                                << Cause::Status
                                << u"中心返回 HTTP 500：服务器内部错误；中心说明："_s
                                   u"Internal Server Error The script failed to run."_s;
    QTest::newRow("reply trickling past the deadline")
        << false << QByteArray(R"({"certsearch": [{"kind": "trickle", "ms": 1000}]})")
        << Cause::Deadline << u"中心未在 1.5 秒内完成应答"_s;
    QTest::newRow("silence past the deadline")
        << true << QByteArray(R"({"del_ret": [{"kind": "delay", "ms": 4000}]})") << Cause::Deadline
        << u"中心未在 1.5 秒内完成应答"_s;
    QTest::newRow("change dropped")
        << true << QByteArray(R"({"del_ret": [{"kind": "drop"}]})") << Cause::Lost
        << u"连接中断，未收到完整应答：中心未返回任何内容"_s;
    QTest::newRow("change applied, then dropped")
        << true << QByteArray(R"({"del_ret": [{"kind": "dropAfterEffect"}]})") << Cause::Lost
        << u"连接中断，未收到完整应答：中心未返回任何内容"_s;
    QTest::newRow("reply over the bound")
        << false << QByteArray(R"({"certsearch": [{"kind": "oversize", "bytes": 20000000}]})")
        << Cause::TooLarge << u"中心应答超过 16777216 字节，未再读取"_s;
}

void TestTransferChannel::failures()
{
    QFETCH(bool, change);
    QFETCH(QByteArray, faults);
    QFETCH(Cause, cause);
    QFETCH(QString, reason);
    channel.setDeadline(std::chrono::milliseconds(1500));
    QVERIFY(centre.setFaults(faults));
    QString why;
    const QString url = change ? changeUrl(centre.url()) : lookupUrl(centre.url());
    const auto kind = change ? TransferChannel::Request::Change : TransferChannel::Request::Lookup;
    QCOMPARE(outcome(channel, url, kind, &why), std::optional(cause));
    QVERIFY2(why.startsWith(reason), qPrintable(why));
    // The channel is ready for the next request.
    QVERIFY(!channel.StillExecuting());
    QCOMPARE(outcome(channel, lookupUrl(centre.url()), TransferChannel::Request::Lookup),
             std::nullopt);
}

void TestTransferChannel::onlyLookUpsAreSentAgainOnADeadConnection_data()
{
    QTest::addColumn<bool>("change");
    QTest::newRow("look-up") << false;
    QTest::newRow("change") << true;
}

// A request that meets a kept-alive connection the centre has closed: a look-up may be sent
// again on a new connection (it changes nothing), a change must not be.
void TestTransferChannel::onlyLookUpsAreSentAgainOnADeadConnection()
{
    QFETCH(bool, change);
    const QString script = change ? u"del_ret"_s : u"certsearch"_s;
    QCOMPARE(outcome(channel, lookupUrl(centre.url()), TransferChannel::Request::Lookup),
             std::nullopt); // leaves a kept-alive connection
    centre.control("DELETE", "/control/requests");
    QVERIFY(centre.setFaults(u"{\"%1\": [{\"kind\": \"drop\"}]}"_s.arg(script).toUtf8()));

    const QString url = change ? changeUrl(centre.url()) : lookupUrl(centre.url());
    const auto kind = change ? TransferChannel::Request::Change : TransferChannel::Request::Lookup;
    const std::optional<Cause> result = outcome(channel, url, kind);
    if (change) {
        QCOMPARE(result, std::optional(Cause::Lost));
        QCOMPARE(centre.received(script), 1);
    } else {
        QCOMPARE(result, std::nullopt);
        QCOMPARE(centre.received(script), 2);
    }
}

void TestTransferChannel::stopEndsAWaitingRequest()
{
    // A reply of a few bytes, one every 15 s: minutes in all. The deadline is far away, so
    // only the stop request can end the wait with Stopped.
    channel.setDeadline(std::chrono::minutes(10));
    QVERIFY(centre.setFaults(R"({"del_ret": [{"kind": "trickle", "ms": 15000}]})"));
    int polls = 0;
    channel.setKeepWaiting([&polls] { return ++polls < 5; });
    QCOMPARE(outcome(channel, changeUrl(centre.url()), TransferChannel::Request::Change),
             std::optional(Cause::Stopped));
    QCOMPARE(polls, 5);
    QVERIFY(!channel.StillExecuting());
    // A stop already requested sends nothing at all.
    centre.control("DELETE", "/control/requests");
    QCOMPARE(outcome(channel, changeUrl(centre.url()), TransferChannel::Request::Change),
             std::optional(Cause::Stopped));
    QCOMPARE(centre.received(u"del_ret"_s), 0);
}

// Local work given to a request runs once, after the centre has the request and before its
// reply is read; a request that is never sent runs none.
void TestTransferChannel::workMeanwhileRunsOnceWhileTheRequestIsOut_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<TransferChannel::Request>("kind");
    QTest::newRow("look-up, kept-alive connection")
        << u"certsearch"_s << TransferChannel::Request::Lookup;
    QTest::newRow("change, fresh connection") << u"del_ret"_s << TransferChannel::Request::Change;
}

void TestTransferChannel::workMeanwhileRunsOnceWhileTheRequestIsOut()
{
    QFETCH(QString, script);
    QFETCH(TransferChannel::Request, kind);
    const QString url = kind == TransferChannel::Request::Lookup ? lookupUrl(centre.url())
                                                                 : changeUrl(centre.url());
    QVERIFY(outcome(channel, url, kind) == std::nullopt); // the kept-alive connection is open
    centre.control("DELETE", "/control/requests");
    // The centre holds its reply for a second; the work waits (a little less) for the centre to
    // have the request, which it can only have if the request went out before the work began.
    QVERIFY(centre.setFaults(
        QStringLiteral(R"({"%1": [{"kind": "delay", "ms": 1000}]})").arg(script).toUtf8()));
    int runs = 0;
    bool receivedMeanwhile = false;
    const QByteArray body = channel.OpenURL(url, kind, [&] {
        ++runs;
        QDeadlineTimer patience(800);
        while (!receivedMeanwhile && !patience.hasExpired()) {
            receivedMeanwhile = centre.received(script) == 1;
            QThread::msleep(10);
        }
    });
    QVERIFY(!body.isEmpty());
    QCOMPARE(runs, 1);
    QVERIFY(receivedMeanwhile);

    channel.setKeepWaiting([] { return false; });
    try {
        channel.OpenURL(url, kind, [&] { ++runs; });
        QFAIL("a request after a stop went out");
    } catch (const TransferError &error) {
        QCOMPARE(error.cause(), Cause::Stopped);
    }
    QCOMPARE(runs, 1);
}

void TestTransferChannel::addressesOtherThanHttpAreRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<Cause>("cause");
    QTest::newRow("file") << u"file:///etc/passwd?"_s << Cause::BadAddress;
    QTest::newRow("ftp") << u"ftp://127.0.0.1"_s << Cause::BadAddress;
    QTest::newRow("no scheme") << u"127.0.0.1"_s << Cause::BadAddress;
    QTest::newRow("empty") << u""_s << Cause::BadAddress;
    QTest::newRow("no host") << u"http://"_s << Cause::BadAddress;
}

void TestTransferChannel::addressesOtherThanHttpAreRefused()
{
    QFETCH(QString, address);
    QFETCH(Cause, cause);
    QCOMPARE(outcome(channel, lookupUrl(address), TransferChannel::Request::Lookup),
             std::optional(cause));

    // A closed port: nothing was sent.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString closed = u"http://127.0.0.1:"_s + QString::number(probe.serverPort());
    probe.close();
    QString why;
    QCOMPARE(outcome(channel, lookupUrl(closed), TransferChannel::Request::Lookup, &why),
             std::optional(Cause::Unreachable));
    QCOMPARE(why, u"无法连接中心：连接被拒绝（中心服务未运行或端口有误）"_s);
}

void TestTransferChannel::httpsIsVerified()
{
    QTemporaryDir folder;
    const ThrowawayCertificate certificate = makeThrowawayCertificate(folder.path());
    QVERIFY2(certificate.error.isEmpty(), qPrintable(certificate.error));
    CentreProcess secure;
    secure.setCaFile(certificate.caFile);
    QVERIFY(
        secure.start({u"--tls-cert"_s, certificate.certFile, u"--tls-key"_s, certificate.keyFile}));
    QVERIFY(secure.url().startsWith(u"https://"_s));

    TransferChannel trusting;
    trusting.setCaFile(certificate.caFile);
    QCOMPARE(outcome(trusting, lookupUrl(secure.url()), TransferChannel::Request::Lookup),
             std::nullopt);

    TransferChannel systemOnly;
    QString why;
    QCOMPARE(outcome(systemOnly, lookupUrl(secure.url()), TransferChannel::Request::Lookup, &why),
             std::optional(Cause::Certificate));
    QVERIFY2(why.startsWith(u"中心证书未通过验证："_s), qPrintable(why));
    QVERIFY(secure.stop());
}

QTEST_GUILESS_MAIN(TestTransferChannel)
#include "tst_transferchannel.moc"
