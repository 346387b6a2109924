/*
 * Runs each centre operation against the reference centre that SyncFixture starts: uploading
 * current and returned loans, clearing a loan, registering a reader and looking readers up. Each
 * test then reads back the fields the centre recorded for one script, through its control
 * endpoint. initTestCase seeds two readers and three cards, and builds one current-loan row and
 * one returned-loan row. init clears the recorded requests, the faults and the captured detail
 * lines, so each test sees only its own traffic. Faults given to setFaults are listed per script,
 * and the tests rely on each listed fault meeting that script's next request in turn.
 */
#include "centre/loanrequests.h"
#include "centre/lookups.h"
#include "centre/registration.h"
#include "centre/transfererror.h"
#include "common/report/database.h"
#include "syncfixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed texts for the loans' bibliographic fields.
class FixedTexts : public MarcTextSource
{
public:
    // Gives the same title, author and publisher for every key. The uploads therefore carry
    // predictable values at positions 5 to 7, where the loan rows hold empty strings.
    LoanTexts loanTexts(const QString &) override { return {u"题名"_s, u"作者"_s, u"出版者"_s}; }
};

// Collects every detail-log line an operation writes, so tests can compare the exact lines in
// order.
class DetailLines : public DetailLogSink
{
public:
    void writeDetail(const QString &line) override { lines.append(line); }
    QStringList lines;
};

} // namespace

// Every centre operation against the running reference centre: what it received, in order,
// and what the centre made of it.
class TestCentreOps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void uploadsSendTheirFieldsInOrder();
    void registrationSendsTheFirstCardRow();
    void effectsShowInTheNextLookUp();
    void refusalsAndFaults();
    void transferErrors();
    void busyChannelSendsNothing();

private:
    QList<QStringList> receivedFields(const QString &script) const;
    CentreContext context();

    // Built once in initTestCase, so the database and the centre are set up once and shared by
    // every test.
    std::unique_ptr<SyncFixture> f;
    TransferChannel channel;
    FixedTexts texts;
    DetailLines detail;
    SelectResult loan;
    SelectResult history;
};

void TestCentreOps::initTestCase()
{
    f = std::make_unique<SyncFixture>(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 0;
    QCOMPARE(f->setUp(options), u""_s);
    const QString reader =
        u"INSERT INTO reader (cert_id, redr_type_code, redr_flag, code02, name, "
        u"address, deposit) VALUES ('%1', '05', '1', 'SYS-1', '%2', '临江路1号', "
        u"100)"_s;
    QCOMPARE(f->execute(reader.arg(u"440100200001"_s, u"张三"_s)), u""_s);
    // The second reader's id contains an apostrophe, doubled here so the SQL literal stays well
    // formed. The card row for it at the next insert is written already doubled.
    QCOMPARE(f->execute(reader.arg(u"O'1"_s.replace(u"'"_s, u"''"_s), u"李四"_s)), u""_s);
    const QString card = u"INSERT INTO reader_cert (cert_id, redr_cert_id, bgn_date, end_date, "
                         u"cert_flag) VALUES ('%1', '%2', '2026-01-01', '2029-01-01', '1')"_s;
    QCOMPARE(f->execute(card.arg(u"440100200001"_s, u"C1"_s)), u""_s);
    QCOMPARE(f->execute(card.arg(u"440100200001"_s, u"C2"_s)), u""_s);
    QCOMPARE(f->execute(card.arg(u"O''1"_s, u"C3"_s)), u""_s);

    // One current loan and one returned loan as the run selects them.
    const QString location = f->lib->reference->gCodeTables[4].text(0, 0);
    SelectResult::Field text{u"c"_s, FieldText};
    // Fifteen text columns sharing one name. Values are placed by position, and the operations are
    // checked by position too.
    loan = SelectResult(QList<SelectResult::Field>(15, text));
    loan.appendRow({u"P1"_s, u"440100200001"_s, u"10001"_s, location, u"M1"_s, u""_s, u""_s, u""_s,
                    u"2020"_s, u"007"_s, u"2026-11-01 10:00:00"_s, u"2026-12-01"_s, u""_s, 0.0,
                    u"I247/1"_s});
    history = SelectResult(QList<SelectResult::Field>(15, text));
    // "NOWHERE" matches no table entry, and the expected upload shows it sent unchanged.
    history.appendRow({u"P2"_s, u"440100200001"_s, u"10001"_s, u"NOWHERE"_s, u"M2"_s, u""_s, u""_s,
                       u""_s, u"2019"_s, u"K825/2"_s, u"007"_s, u"2026-10-01 09:00:00"_s, u"008"_s,
                       u"2026-10-15 11:00:00"_s, 3.0});
}

void TestCentreOps::init()
{
    f->centre.control("DELETE", "/control/requests");
    f->centre.control("DELETE", "/control/faults");
    detail.lines.clear();
    // transferErrors shortens the deadline to 300 ms. Resetting it here keeps later tests from
    // timing out.
    channel.setDeadline(std::chrono::milliseconds(5000));
}

CentreContext TestCentreOps::context()
{
    return CentreContext{*f->lib, f->params, channel, texts, detail, {}};
}

QList<QStringList> TestCentreOps::receivedFields(const QString &script) const
{
    QList<QStringList> result;
    const QJsonArray requests =
        f->centre.control("GET", "/control/requests").value(u"requests"_s).toArray();
    // Keeps only requests for the given script, in the order the centre reports them. Each inner
    // list is one request's fields.
    for (const QJsonValue &request : requests) {
        if (request[u"script"_s].toString() != script)
            continue;
        QStringList fields;
        for (const QJsonValue &field : request[u"fields"_s].toArray())
            fields.append(field.toString());
        result.append(fields);
    }
    return result;
}

void TestCentreOps::uploadsSendTheirFieldsInOrder()
{
    CentreContext centre = context();
    const QString locationName = f->lib->reference->gCodeTables[4].text(1, 0);
    // Expected mapping, checked field by field: the empty fields 5 to 7 take the fixed texts;
    // "007" is joined with the third field into "007-10001"; 0.0 is sent as "0".
    QCOMPARE(UploadLend(centre, loan, 0), qint16(0));
    QCOMPARE(receivedFields(u"force_lend"_s),
             (QList<QStringList>{{u"P1"_s, u"440100200001"_s, u"10001"_s, locationName, u"M1"_s,
                                  u"题名"_s, u"作者"_s, u"出版者"_s, u"2020"_s, u"007-10001"_s,
                                  u"2026-11-01 10:00:00"_s, u"2026-12-01"_s, u""_s, u"0"_s,
                                  u"I247/1"_s}}));

    const SelectResult before = history;
    // Both "007" and "008" gain the "-10001" suffix, and 3.0 travels as "3".
    QCOMPARE(UploadLendHistory(centre, history, 0), qint16(0));
    QCOMPARE(receivedFields(u"force_ret"_s),
             (QList<QStringList>{{u"P2"_s, u"440100200001"_s, u"10001"_s, u"NOWHERE"_s, u"M2"_s,
                                  u"题名"_s, u"作者"_s, u"出版者"_s, u"2019"_s, u"K825/2"_s,
                                  u"007-10001"_s, u"2026-10-01 09:00:00"_s, u"008-10001"_s,
                                  u"2026-10-15 11:00:00"_s, u"3"_s}}));
    // Row 0, column 10 still reads "007" after the upload. The upload therefore builds its fields
    // without writing the suffix back into the caller's row.
    QCOMPARE(history.text(10, 0), before.text(10, 0)); // the caller's rows are unchanged

    const CentreLoanTable table{{u"P1"_s, u"440100200001"_s, u"10001"_s}};
    // del_ret receives the three key fields, then "SYS-" joined with the third field, then two
    // zeros.
    QCOMPARE(ClearReturnedLend(centre, table, 0), qint16(0));
    QCOMPARE(receivedFields(u"del_ret"_s),
             (QList<QStringList>{
                 {u"P1"_s, u"440100200001"_s, u"10001"_s, u"SYS-10001"_s, u"0"_s, u"0"_s}}));
}

void TestCentreOps::registrationSendsTheFirstCardRow()
{
    CentreContext centre = context();
    QCOMPARE(RegisterReader(centre, u"440100200001"_s), qint16(0));
    const QList<QStringList> sent = receivedFields(u"certregist"_s);
    QCOMPARE(sent.size(), 1);
    const QStringList &fields = sent.first();
    // A registration is one record of 27 fields. Only the fields checked below are pinned; field
    // 22 is C1, the first of the reader's two cards.
    QCOMPARE(fields.size(), 27);
    QCOMPARE(fields[0], u"440100200001"_s);
    // Field 1 is the card cut to its first eight characters: "440100200001" becomes "44010020".
    QCOMPARE(fields[1], u"44010020"_s);
    QCOMPARE(fields[2], u"张三"_s);
    QCOMPARE(fields[9], u"临江路1号"_s);
    QCOMPARE(fields[16], u"440100200001"_s);
    QCOMPARE(fields[20], u"100"_s);
    QCOMPARE(fields[22], u"C1"_s);
    QCOMPARE(fields[26], u""_s);
    QCOMPARE(detail.lines, QStringList{u"补录中心读者信息成功：440100200001"_s});

    // A card shorter than eight characters, with an apostrophe.
    QCOMPARE(RegisterReader(centre, u"O'1"_s), qint16(0));
    // A card of three characters is sent whole in field 1. The apostrophe, doubled only for SQL in
    // initTestCase, reaches the centre as one.
    QCOMPARE(receivedFields(u"certregist"_s).last().mid(0, 2), (QStringList{u"O'1"_s, u"O'1"_s}));
}

void TestCentreOps::effectsShowInTheNextLookUp()
{
    CentreContext centre = context();
    QCOMPARE(GetGeneral(centre, u"440100200001"_s, u"CERT_ID"_s).isEmpty(), false);
    QCOMPARE(GetGeneral(centre, u"UNKNOWN"_s, u"CERT_ID"_s), u""_s);

    QCOMPARE(UploadLend(centre, loan, 0), qint16(0));
    // The assertions show kind 1 listing current loans and kind 2 listing returned ones.
    QVERIFY(GetGeneralInfo(centre, u"440100200001"_s, 1).contains(u"P1"_s));
    const CentreLoanTable table{{u"P1"_s, u"440100200001"_s, u"10001"_s}};
    QCOMPARE(ClearReturnedLend(centre, table, 0), qint16(0));
    QVERIFY(!GetGeneralInfo(centre, u"440100200001"_s, 1).contains(u"P1"_s));
    // Clearing it again: the centre no longer holds it.
    QCOMPARE(ClearReturnedLend(centre, table, 0), qint16(-1));
    QCOMPARE(UploadLendHistory(centre, history, 0), qint16(0));
    QVERIFY(GetGeneralInfo(centre, u"440100200001"_s, 2).contains(u"P2"_s));
}

void TestCentreOps::refusalsAndFaults()
{
    CentreContext centre = context();
    QVERIFY(f->centre.setFaults(R"({"certregist": [{"kind": "refuse", "reason": "证件已挂失"},
                                                   {"kind": "fail"}, {"kind": "http500"}],
                                    "force_lend": [{"kind": "fail"}, {"kind": "garbage"}],
                                    "redrsearch": [{"kind": "fail", "reason": "维护中"},
                                                   {"kind": "nonNumeric"}]})"));
    // The three certregist faults meet the next three registrations in order: refuse, fail, then
    // http500.
    QCOMPARE(RegisterReader(centre, u"440100200001"_s), qint16(-1));
    QCOMPARE(centre.failure, u"中心拒绝注册：证件已挂失"_s);
    QCOMPARE(RegisterReader(centre, u"440100200001"_s), qint16(-1));
    // A plain failure leaves a failure text that starts with the centre's status.
    QVERIFY(centre.failure.startsWith(u"中心未接受：-1"_s));
    // An error page is no reply at all: the registration ends with the transfer error.
    QVERIFY_THROWS_EXCEPTION(TransferError, RegisterReader(centre, u"440100200001"_s));
    // Only two detail lines appear: the third registration throws before anything is logged. The
    // refusal line carries the centre's reason, and the failure line carries a fixed text instead.
    QCOMPARE(detail.lines, (QStringList{u"补录中心读者信息失败：证件已挂失，440100200001"_s,
                                        u"补录中心读者信息失败：网络故障，440100200001"_s}));
    QCOMPARE(UploadLend(centre, loan, 0), qint16(-1));
    QVERIFY(centre.failure.startsWith(u"中心未接受：-1"_s));
    QCOMPARE(UploadLend(centre, loan, 0), qint16(-1));
    QVERIFY(centre.failure.startsWith(u"中心应答无法识别："_s));
    QCOMPARE(GetGeneralInfo(centre, u"440100200001"_s, 1), u""_s);
    QCOMPARE(centre.failure, u"中心拒绝查询：-1 维护中"_s);
    // A count that is no number is not "no loans".
    QVERIFY_THROWS_EXCEPTION(TransferError, GetGeneralInfo(centre, u"440100200001"_s, 1));
}

void TestCentreOps::transferErrors()
{
    // A closed port.
    QTcpServer probe;
    // Listening and then closing yields a local port that nothing answers on.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    CentreParams closed = f->params;
    closed.gCentreAddr = u"http://127.0.0.1:"_s + QString::number(closedPort);
    CentreContext centre{*f->lib, closed, channel, texts, detail, {}};
    QVERIFY_THROWS_EXCEPTION(TransferError, GetGeneral(centre, u"x"_s, u"CERT_ID"_s));

    // A centre that answers later than the deadline, and one that drops every connection.
    CentreContext live = context();
    // A 300 ms deadline against a 3000 ms delay makes the look-up end in a TransferError. The
    // deadline is restored before the drop case, so only the drop can end that request.
    channel.setDeadline(std::chrono::milliseconds(300));
    QVERIFY(f->centre.setFaults(R"({"certsearch": [{"kind": "delay", "ms": 3000}],
                                    "force_lend": [{"kind": "drop", "count": "always"}]})"));
    QVERIFY_THROWS_EXCEPTION(TransferError, GetGeneral(live, u"x"_s, u"CERT_ID"_s));
    channel.setDeadline(std::chrono::milliseconds(5000));
    QVERIFY_THROWS_EXCEPTION(TransferError, UploadLend(live, loan, 0));
    // The dropped change reached the centre exactly once, so it was not sent again.
    QCOMPARE(receivedFields(u"force_lend"_s).size(), 1);
    // An error page is no reply.
    QVERIFY(f->centre.setFaults(R"({"force_lend": [{"kind": "http500"}]})"));
    QVERIFY_THROWS_EXCEPTION(TransferError, UploadLend(live, loan, 0));
}

void TestCentreOps::busyChannelSendsNothing()
{
    CentreContext centre = context();
    QVERIFY(f->centre.setFaults(R"({"certsearch": [{"kind": "delay", "ms": 500}]})"));
    QString nested = u"not called"_s;
    qint16 nestedUpload = 1;
    // Processing events while waiting lets the 100 ms timer fire during the outer look-up, which
    // the centre holds for 500 ms.
    channel.setKeepWaiting([] {
        QCoreApplication::processEvents();
        return true;
    });
    // Clears the callback when the test leaves, even if a QVERIFY returns early, so later tests
    // wait normally.
    const auto quiet = qScopeGuard([this] { channel.setKeepWaiting({}); });
    QTimer::singleShot(100, this, [&] {
        QVERIFY(channel.StillExecuting());
        // While the channel is busy, the nested look-up answers empty and the nested upload
        // answers -1. The assertions below confirm that neither request reached the centre.
        nested = GetGeneralInfo(centre, u"440100200001"_s, 1);
        nestedUpload = UploadLend(centre, loan, 0);
    });
    GetGeneral(centre, u"440100200001"_s, u"CERT_ID"_s);
    QCOMPARE(nested, u""_s);
    QCOMPARE(nestedUpload, qint16(-1));
    QVERIFY(receivedFields(u"redrsearch"_s).isEmpty());
    QVERIFY(receivedFields(u"force_lend"_s).isEmpty());
    QVERIFY(!channel.StillExecuting());
}

QTEST_GUILESS_MAIN(TestCentreOps)
#include "tst_centreops.moc"
