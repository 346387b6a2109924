/*
 * Checks that curlFailure and statusFailure turn failed transfers into a TransferError with a
 * Cause and a Chinese reason. Each _data slot builds rows, and the matching slot fetches one row
 * at a time and compares. curlFailure gets a curl code, the OS errno, a certificate verify result
 * and a deadline. statusFailure gets an HTTP status and the raw body. For status failures,
 * unreadable() also checks that the decoded server text adds no stray bytes, tags or control
 * characters, and no half of a character.
 */
#include "centre/transferfailure.h"
#include "common/text/gbk.h"

#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <curl/curl.h>

using namespace Qt::Literals::StringLiterals;
using Cause = TransferError::Cause;

// Needed so Cause can be a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(Cause)

namespace {

// What a reason must never show: undecoded bytes, markup, control characters.
QString unreadable(const QString &reason)
{
    // Static, so the pattern is compiled once for all calls. It matches one tag without nested
    // angle brackets, such as "<b>".
    static const QRegularExpression markup(u"<[^<>]*>"_s);
    if (reason.contains(QChar::ReplacementCharacter))
        return u"replacement character"_s;
    if (reason.contains(markup))
        return u"markup"_s;
    for (const QChar c : reason) {
        // Tab, CR and LF are below 32 too, so a line break anywhere in a reason fails the check.
        if (c.unicode() < 32)
            return u"control character"_s;
    }
    // A trailing high surrogate means a character outside the BMP was cut after its first UTF-16
    // unit.
    if (!reason.isEmpty() && reason.back().isHighSurrogate())
        return u"half a character"_s;
    // An empty result means readable; statusFailures compares it with QString().
    return {};
}

} // namespace

// Every kind of transfer failure is named in Chinese; the server's text is only a readable
// detail after the name.
class TestTransferFailure : public QObject
{
    Q_OBJECT

private slots:
    void transferFailures_data();
    void transferFailures();
    void statusFailures_data();
    void statusFailures();
};

void TestTransferFailure::transferFailures_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<long>("osErrno");
    QTest::addColumn<long>("verifyResult");
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<QString>("reason");

    QTest::newRow("connection refused")
        << int(CURLE_COULDNT_CONNECT) << long(ECONNREFUSED) << 0L << Cause::Unreachable
        << u"无法连接中心：连接被拒绝（中心服务未运行或端口有误）"_s;
    // Same curl code as the row above with a different errno: the errno alone picks the detail
    // after the colon.
    QTest::newRow("network unreachable") << int(CURLE_COULDNT_CONNECT) << long(ENETUNREACH) << 0L
                                         << Cause::Unreachable << u"无法连接中心：网络不通"_s;
    QTest::newRow("unknown host") << int(CURLE_COULDNT_RESOLVE_HOST) << 0L << 0L
                                  << Cause::Unreachable << u"无法连接中心：找不到服务器名称"_s;
    // The 10 in the expected text comes from the std::chrono::seconds(10) deadline passed in
    // transferFailures, not from the curl code.
    QTest::newRow("time-out") << int(CURLE_OPERATION_TIMEDOUT) << 0L << 0L << Cause::Deadline
                              << u"中心未在 10 秒内完成应答"_s;
    QTest::newRow("empty reply") << int(CURLE_GOT_NOTHING) << 0L << 0L << Cause::Lost
                                 << u"连接中断，未收到完整应答：中心未返回任何内容"_s;
    QTest::newRow("connection reset")
        << int(CURLE_RECV_ERROR) << long(ECONNRESET) << 0L << Cause::Lost
        << u"连接中断，未收到完整应答：连接被中心断开"_s;
    QTest::newRow("reply cut short") << int(CURLE_PARTIAL_FILE) << 0L << 0L << Cause::Lost
                                     << u"连接中断，未收到完整应答：应答不完整"_s;
    // Only the certificate rows set verifyResult. Each value (10, 18, 20, 62) expects its own
    // detail after the common prefix.
    QTest::newRow("certificate expired")
        << int(CURLE_PEER_FAILED_VERIFICATION) << 0L << 10L << Cause::Certificate
        << u"中心证书未通过验证：证书已过期"_s;
    QTest::newRow("self-signed certificate")
        << int(CURLE_PEER_FAILED_VERIFICATION) << 0L << 18L << Cause::Certificate
        << u"中心证书未通过验证：自签名证书，不受信任"_s;
    QTest::newRow("unknown authority")
        << int(CURLE_PEER_FAILED_VERIFICATION) << 0L << 20L << Cause::Certificate
        << u"中心证书未通过验证：证书的颁发机构不受信任"_s;
    QTest::newRow("name mismatch")
        << int(CURLE_PEER_FAILED_VERIFICATION) << 0L << 62L << Cause::Certificate
        << u"中心证书未通过验证：证书与中心地址不符"_s;
    // A curl code without its own text falls back to Cause::Lost, with the numeric code put into
    // the reason by arg().
    QTest::newRow("other network error")
        << int(CURLE_WEIRD_SERVER_REPLY) << 0L << 0L << Cause::Lost
        << u"连接中断，未收到完整应答：网络错误（代码 %1）"_s.arg(int(CURLE_WEIRD_SERVER_REPLY));
}

void TestTransferFailure::transferFailures()
{
    QFETCH(int, code);
    QFETCH(long, osErrno);
    QFETCH(long, verifyResult);
    QFETCH(Cause, cause);
    QFETCH(QString, reason);
    const TransferError error = curlFailure(code, osErrno, verifyResult, std::chrono::seconds(10));
    QCOMPARE(error.cause(), cause);
    QCOMPARE(error.reason(), reason);
}

void TestTransferFailure::statusFailures_data()
{
    QTest::addColumn<long>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");

    // The expected detail holds the h1 and p texts joined by one space, and the title's text is
    // absent. So tags become separators rather than content.
    QTest::newRow("error page") << 500L
                                << QByteArray("<html><head><title>500 Internal Server Error</title>"
                                              "</head><body><h1>Internal Server Error</h1>"
                                              "<p>The script failed to run.</p></body></html>")
                                << u"中心返回 HTTP 500：服务器内部错误；中心说明："_s
                                   u"Internal Server Error The script failed to run."_s;
    // With an empty body the reason stops after the status text, with no "中心说明" part.
    QTest::newRow("no body") << 503L << QByteArray() << u"中心返回 HTTP 503：服务暂不可用"_s;
    QTest::newRow("GBK text") << 404L << toGbk(u"脚本不存在：certsearch.php"_s)
                              << u"中心返回 HTTP 404：找不到请求的脚本；中心说明："_s
                                 u"脚本不存在：certsearch.php"_s;
    // 100 Chinese characters: shown up to 80, none of them cut in half.
    QTest::newRow("long GBK text cut between characters")
        << 500L << toGbk(QString(100, u'错'))
        << u"中心返回 HTTP 500：服务器内部错误；中心说明："_s + QString(80, u'错');
    // The GBK pair for 错 starts at byte 4095. The row's name says the read ends inside it. The
    // expected text has no 错 and no replacement character, and is cut to 80 characters.
    QTest::newRow("GBK pair cut off at the end of what is read")
        << 502L << QByteArray(4095, 'a') + toGbk(u"错"_s)
        << u"中心返回 HTTP 502：网关错误；中心说明："_s + QString(80, u'a');
    // The body's leading bytes, the tags and the 0x1e/0x1f bytes all vanish. Only "Warning:
    // mysql_connect()" is expected to survive.
    QTest::newRow("bytes that are no GBK")
        << 500L << QByteArrayLiteral("\x81\xff\x00\xfe<b>Warning</b>: mysql_connect() \x1e\x1f\xa1")
        << u"中心返回 HTTP 500：服务器内部错误；中心说明：Warning: mysql_connect()"_s;
    // A 4xx status without its own text gets the general client-error wording.
    QTest::newRow("other client error")
        << 418L << QByteArray("I'm a teapot")
        << u"中心返回 HTTP 418：请求未被接受；中心说明：I'm a teapot"_s;
}

void TestTransferFailure::statusFailures()
{
    QFETCH(long, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    const TransferError error = statusFailure(status, body);
    // Every statusFailure result is expected to have Cause::Status, whatever the body.
    QCOMPARE(error.cause(), Cause::Status);
    QCOMPARE(error.reason(), reason);
    // Runs for each row as well as the exact comparison, so a changed expected string cannot hide
    // unreadable output.
    QCOMPARE(unreadable(error.reason()), QString());
}

QTEST_GUILESS_MAIN(TestTransferFailure)
#include "tst_transferfailure.moc"
