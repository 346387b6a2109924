/*
 * Builds the shared table of ways the fake centre can answer the certsearch look-up, and the
 * helpers that run one case against a `CentreProcess`. A test's `_data` slot calls `addRows`, the
 * test body calls `fetch` for its row and then `prepare` before it runs the look-up. Afterwards it
 * calls `receivedAsExpected`. `prepare` clears the centre's request log, so the later check sees
 * only the requests of this one run.
 */
#include "centreverdicts.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace CentreVerdicts {

namespace {

// Wraps one fault object in a plan that applies it to the certsearch script. For example,
// `{"kind": "fail"}` becomes `{"certsearch": [{"kind": "fail"}]}`.
QByteArray certsearchFault(const QByteArray &fault)
{
    return R"({"certsearch": [)" + fault + R"(]})";
}

// A centre that was started and stopped again: nothing listens at its address.
QString closedAddress()
{
    // The static lambda runs on the first call only, so at most one extra centre is started and
    // stopped per process. If either step fails, the address is "", so `prepare` returns "" and
    // the caller's non-empty check fails.
    static const QString address = [] {
        CentreProcess centre;
        return centre.start() && centre.stop() ? centre.url() : QString();
    }();
    return address;
}

} // namespace

void addRows()
{
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("normal");
    // The delay is the deadline in milliseconds plus three seconds. With a 1 s deadline the centre
    // waits 4000 ms, well past the timeout the tests pass.
    const QByteArray slow = R"({"kind": "delay", "ms": )" +
                            QByteArray::number(qint64(Deadline.count()) * 1000 + 3000) + "}";
    QTest::newRow("no fault") << QByteArray("{}") << false << u"中心应答：正常"_s << true;
    // The answers are regular expressions that `fetch` anchors, so literal dots and parentheses in
    // the expected text are escaped.
    QTest::newRow("http500") << certsearchFault(R"({"kind": "http500"})") << false
                             << u"中心应答：异常（中心返回 HTTP 500：服务器内部错误；中心说明："_s
                                u"Internal Server Error The script failed to run\\.）"_s
                             << false;
    QTest::newRow("-1") << certsearchFault(R"({"kind": "fail"})") << false
                        << u"中心应答：异常（中心拒绝查询：中心服务暂时不可用）"_s << false;
    QTest::newRow("-1 with a reason")
        << certsearchFault(R"({"kind": "fail", "reason": "证件库维护中"})") << false
        << u"中心应答：异常（中心拒绝查询：证件库维护中）"_s << false;
    QTest::newRow("-1 without a reason")
        << certsearchFault(R"({"kind": "fail", "reason": ""})") << false
        << u"中心应答：异常（中心拒绝查询，未说明原因）"_s << false;
    QTest::newRow("first field not a number")
        << certsearchFault(R"({"kind": "nonNumeric"})") << false
        << u"中心应答：异常（中心应答无法识别：ERROR 服务异常）"_s << false;
    QTest::newRow("garbage")
        << certsearchFault(R"({"kind": "garbage"})") << false
        << u"中心应答：异常（中心应答无法识别：Warning: mysql_connect\\(\\)）"_s << false;
    QTest::newRow("connection dropped")
        << certsearchFault(R"({"kind": "drop"})") << false
        << u"中心应答：异常（连接中断，未收到完整应答：中心未返回任何内容）"_s << false;
    QTest::newRow("later than the deadline")
        << certsearchFault(slow) << false
        << u"中心应答：异常（中心未在 %1 秒内完成应答）"_s.arg(Deadline.count()) << false;
    // The fault plan stays empty in this row; the failure comes from the address `prepare` returns
    // instead.
    QTest::newRow("closed port")
        << QByteArray("{}") << true
        << u"中心应答：异常（无法连接中心：连接被拒绝（中心服务未运行或端口有误））"_s << false;
}

Case fetch()
{
    QFETCH(QByteArray, faults);
    QFETCH(bool, closedPort);
    QFETCH(QString, answer);
    QFETCH(bool, normal);
    // `anchoredPattern` makes the pattern match the whole 中心应答 line, not just a part of it.
    return {faults, closedPort, QRegularExpression(QRegularExpression::anchoredPattern(answer)),
            normal};
}

QString prepare(const CentreProcess &centre, const Case &row)
{
    // The log is cleared before the row runs, so `requestsReceived` later reports only what the
    // command under test sent.
    const QJsonObject forgot = centre.control("DELETE", "/control/requests");
    if (!centre.setFaults(row.faults) || forgot[u"status"_s].toString() != u"ok"_s)
        return {};
    // For a closed port the running centre still takes the plan and clears its log, but the
    // library is pointed at the dead address, so its log must stay empty.
    return row.closedPort ? closedAddress() : centre.url();
}

std::optional<QJsonArray> requestsReceived(const CentreProcess &centre)
{
    const QJsonObject log = centre.control("GET", "/control/requests");
    // A reply without an array under "requests" gives nullopt, so a caller can tell an unanswered
    // query apart from an empty log.
    if (!log.value(u"requests"_s).isArray())
        return std::nullopt;
    return log.value(u"requests"_s).toArray();
}

bool receivedAsExpected(const CentreProcess &centre, const Case &row)
{
    const std::optional<QJsonArray> requests = requestsReceived(centre);
    if (!requests)
        return false;
    if (row.closedPort)
        return requests->isEmpty();
    // Exactly one request is allowed, so a retried look-up (two entries) fails the check.
    return requests->size() == 1 && requests->first()[u"script"_s].toString() == u"certsearch"_s &&
           requests->first()[u"fields"_s].toArray() == QJsonArray({u"CERT_ID"_s, u""_s});
}

} // namespace CentreVerdicts
