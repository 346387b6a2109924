/*
 * Runs the centre self-test functions isCentreAddress, checkCentreParameters and askCentre against
 * one CentreProcess and against small demo library databases built per test. Each test builds a
 * library through the library helper, runs the check and compares the report lines, verdict and
 * reason with what it expects. Tests that involve the centre also read back the requests it
 * received. The centre is shared by every test function, so cleanup resets its injected faults to
 * an empty object after each one; otherwise a delay set by one test would slow the next.
 */
#include "centreprocess.h"
#include "centreverdicts.h"
#include "params/centrecheck.h"
#include "setuplibrary.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Registers the backend enum with Qt's metatype system so cardReaders_data can keep it in a QTest
// data column.
Q_DECLARE_METATYPE(TestDatabase::Backend)

// The self-test of the centre parameters against a real centre and a real library database.
class TestCentreCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void addresses_data();
    void addresses();
    void parametersAloneAskNothing();
    void verdicts_data() { CentreVerdicts::addRows(); }
    void verdicts();
    void addressesNotAsked_data();
    void addressesNotAsked();
    void keepWaitingCanAbandon();
    void cardReaders_data();
    void cardReaders();
    void failedCountLeavesTheSessionState();

private:
    // Builds and starts a demo library that stores the given centre address, after applying the
    // optional SQL changes; on failure it logs the error and returns null, which each caller
    // checks with QVERIFY.
    std::unique_ptr<SetupLibrary> library(TestDatabase::Backend backend, const QString &address,
                                          const QString &changes = {});

    // Started once in initTestCase and reset by cleanup; every test function talks to this same
    // process.
    CentreProcess m_centre;
};

std::unique_ptr<SetupLibrary> TestCentreCheck::library(TestDatabase::Backend backend,
                                                       const QString &address,
                                                       const QString &changes)
{
    auto setup = std::make_unique<SetupLibrary>(backend);
    // startUp runs only when creation succeeded, so the error that gets logged is always the first
    // one.
    QString error = setup->create(SetupLibrary::smallDemo(address), changes);
    if (error.isEmpty())
        error = setup->startUp();
    if (!error.isEmpty()) {
        qWarning() << error;
        return nullptr;
    }
    return setup;
}

void TestCentreCheck::initTestCase()
{
    // Every later test assumes a running centre, and a failure here aborts the whole test case.
    QVERIFY(m_centre.start());
}

void TestCentreCheck::cleanup()
{
    // Clears injected faults, such as the 5000 ms delay in keepWaitingCanAbandon, after each test
    // function and data row.
    QVERIFY(m_centre.setFaults("{}"));
}

// An http or https scheme is not enough on its own: a port above 65535, a query, user info or a
// blank inside still makes an address malformed, while capitals in the scheme and a trailing slash
// are accepted.
void TestCentreCheck::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("wellFormed");
    QTest::newRow("host and port") << u"http://127.0.0.1:8080"_s << true;
    QTest::newRow("https with path") << u"https://centre.example/card/v1"_s << true;
    QTest::newRow("scheme in capitals") << u"HTTP://centre.example"_s << true;
    QTest::newRow("path ending in a slash") << u"http://centre.example/card/"_s << true;
    QTest::newRow("empty") << u""_s << false;
    QTest::newRow("other scheme") << u"ftp://centre.example"_s << false;
    QTest::newRow("no scheme") << u"centre.example:8080"_s << false;
    QTest::newRow("no host") << u"http:///card"_s << false;
    QTest::newRow("only the scheme") << u"http://"_s << false;
    QTest::newRow("blank inside") << u"http://centre example"_s << false;
    QTest::newRow("port too large") << u"http://centre.example:99999"_s << false;
    QTest::newRow("with a query") << u"http://centre.example/?x=1"_s << false;
    QTest::newRow("with a user") << u"http://admin@centre.example"_s << false;
    QTest::newRow("card identifier") << u"TYZ0750"_s << false;
}

void TestCentreCheck::addresses()
{
    QFETCH(QString, address);
    QFETCH(bool, wellFormed);
    QCOMPARE(isCentreAddress(address), wellFormed);
}

void TestCentreCheck::parametersAloneAskNothing()
{
    // The stored address has an extra slash, yet check.address is compared with the bare URL
    // below, so the reported address comes without that slash.
    const auto setup = library(TestDatabase::SQLite, m_centre.url() + u'/');
    QVERIFY(setup);
    // Arms the centre with the default case; its address result must be non-empty before the test
    // can prove that nothing reaches it.
    QVERIFY(!CentreVerdicts::prepare(m_centre, {}).isEmpty());

    // checkCentreParameters only reads parameters, so its answer stays NotAsked until askCentre is
    // called separately, as verdicts does.
    const CentreCheck check = checkCentreParameters(*setup->lib);
    QCOMPARE(check.address, m_centre.url());
    QCOMPARE(check.answer.verdict, CentreAnswer::Verdict::NotAsked);
    // A positive count makes the third line show a number rather than the no-readers wording.
    QVERIFY(setup->summary.cardReaders > 0);
    QCOMPARE(check.lines(),
             (QStringList{u"中心地址：格式正确"_s, u"中心应答：未检测"_s,
                          u"通用证读者：类型为 05 的读者 "_s +
                              QString::number(setup->summary.cardReaders) + u" 名"_s}));
    // An empty array of received requests shows that the parameter check made no network call.
    QCOMPARE(CentreVerdicts::requestsReceived(m_centre), QJsonArray());
}

void TestCentreCheck::verdicts()
{
    // fetch reads the current data row; prepare sets up the centre for that row and returns the
    // address to store, or an empty string on failure.
    const CentreVerdicts::Case row = CentreVerdicts::fetch();
    const QString address = CentreVerdicts::prepare(m_centre, row);
    QVERIFY(!address.isEmpty());
    const auto setup = library(TestDatabase::SQLite, address);
    QVERIFY(setup);

    CentreCheck check = checkCentreParameters(*setup->lib);
    check.answer = askCentre(*setup->lib, CentreVerdicts::Deadline);
    // Each row's expected answer is a regular expression, and on a mismatch the actual line is
    // printed.
    QVERIFY2(row.answer.match(check.answerLine()).hasMatch(), qPrintable(check.answerLine()));
    QCOMPARE(check.answer.verdict == CentreAnswer::Verdict::Normal, row.normal);
    // A Normal verdict has an empty reason, and every other verdict must carry one.
    QCOMPARE(check.answer.reason.isEmpty(), row.normal);
    QVERIFY(CentreVerdicts::receivedAsExpected(m_centre, row));
    // Asking the centre must not raise any message box through the presenter.
    QVERIFY(setup->presenter.shown.isEmpty());
}

void TestCentreCheck::addressesNotAsked_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("answer");
    const QString notSet = u"中心应答：异常（中心地址未设置，未发出请求）"_s;
    const QString malformed = u"中心应答：异常（中心地址格式有误，未发出请求）"_s;
    // %1 is the running centre's host and port: libcurl would send the last two there.
    QTest::newRow("empty") << u""_s << notSet;
    QTest::newRow("other scheme") << u"ftp://%1"_s << malformed;
    QTest::newRow("with a query") << u"http://%1/?x=1"_s << malformed;
    QTest::newRow("with a user") << u"http://admin@%1"_s << malformed;
}

void TestCentreCheck::addressesNotAsked()
{
    QFETCH(QString, address);
    QFETCH(QString, answer);
    // Only placeholder rows are filled with the live host and port, so a request that slipped
    // through would show up in requestsReceived below.
    if (address.contains(u"%1"_s))
        address = address.arg(m_centre.host() + u':' + QString::number(m_centre.port()));
    QVERIFY(!CentreVerdicts::prepare(m_centre, {}).isEmpty());
    const auto setup = library(TestDatabase::SQLite, address);
    QVERIFY(setup);

    CentreCheck check = checkCentreParameters(*setup->lib);
    check.answer = askCentre(*setup->lib, CentreVerdicts::Deadline);
    QCOMPARE(check.answerLine(), answer);
    // Neither an unset nor a malformed address may produce a request.
    QCOMPARE(CentreVerdicts::requestsReceived(m_centre), QJsonArray());
}

void TestCentreCheck::keepWaitingCanAbandon()
{
    const auto setup = library(TestDatabase::SQLite, m_centre.url());
    QVERIFY(setup);
    // Holds back the centre's certsearch answer by 5000 ms so that the request is still pending
    // while the callback is polled.
    QVERIFY(m_centre.setFaults(R"({"certsearch": [{"kind": "delay", "ms": 5000}]})"));

    int polls = 0;
    // The callback returns true to keep waiting. Polls 1 to 3 return true; on the fourth, ++polls
    // reaches 4 and returns false, so askCentre gives up before either the 5 s delay or the 60 s
    // deadline runs out.
    const CentreAnswer answer = askCentre(*setup->lib, 60s, [&polls] { return ++polls < 4; });
    QCOMPARE(polls, 4);
    QCOMPARE(answer.verdict, CentreAnswer::Verdict::Abnormal);
    QCOMPARE(answer.reason, u"运行中止，请求未完成"_s);
}

void TestCentreCheck::cardReaders_data()
{
    // storedType is an SQL literal: NULL stores a null, and the quotes around ' AB ' keep its
    // blanks, which the report trims to AB. A stored '5' is reported padded as 05.
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<QString>("line");
    for (const auto backend : {TestDatabase::SQLite, TestDatabase::PostgreSQL}) {
        const QByteArray name = TestDatabase::backendName(backend).toLatin1();
        QTest::addRow("%s type without readers", name.constData())
            << backend << u"'77'"_s << u"通用证读者：没有类型为 77 的读者"_s;
        QTest::addRow("%s one digit", name.constData())
            << backend << u"'5'"_s << u"通用证读者：类型为 05 的读者 %1 名"_s;
        QTest::addRow("%s empty", name.constData())
            << backend << u"NULL"_s << u"通用证读者：读者类型未设置"_s;
        QTest::addRow("%s not a number", name.constData())
            << backend << u"' AB '"_s << u"通用证读者：读者类型不是有效的数字（AB）"_s;
    }
}

void TestCentreCheck::cardReaders()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(QString, storedType);
    QFETCH(QString, line);
    REQUIRE_BACKEND(backend);
    const auto setup =
        library(backend, m_centre.url(), LibraryChange::setParameter(u"28"_s, storedType));
    QVERIFY(setup);

    const CentreCheck check = checkCentreParameters(*setup->lib);
    // Only the count row holds %1, and it is filled with the demo's number of readers of type 05.
    if (line.contains(u"%1"_s))
        line = line.arg(setup->summary.cardReaders);
    QCOMPARE(check.lines().at(2), line);
}

void TestCentreCheck::failedCountLeavesTheSessionState()
{
    // Renaming the reader table makes the reader count query fail.
    const auto setup = library(TestDatabase::SQLite, m_centre.url(),
                               u"ALTER TABLE reader RENAME TO reader_gone"_s);
    QVERIFY(setup);
    // Presets the library's last-SQL and error fields; the final comparisons show that a failed
    // count leaves them as they were.
    setup->lib->gSQL = u" select * from lt_up_error "_s;
    setup->lib->gErr.ErrCode = 1003;
    setup->lib->gErr.ErrDesc = u"no such table: lt_up_error"_s;

    const CentreCheck check = checkCentreParameters(*setup->lib);
    QVERIFY(!check.readerCount);
    QVERIFY(check.lines().at(2).startsWith(u"通用证读者：查询失败（"_s));
    // The failure text names the missing reader table.
    QVERIFY(check.lines().at(2).contains(u"reader"_s));
    QVERIFY(setup->presenter.shown.isEmpty());
    QCOMPARE(setup->lib->gSQL, u" select * from lt_up_error "_s);
    QCOMPARE(setup->lib->gErr.ErrCode, 1003);
    QCOMPARE(setup->lib->gErr.ErrDesc, u"no such table: lt_up_error"_s);
}

// No widgets are created here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestCentreCheck)
#include "tst_centrecheck.moc"
