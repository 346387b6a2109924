/*
 * Table-driven checks of the pure functions behind the centre protocol: UrlEncode, the look-up
 * answer readers generalInfoAnswer and generalAnswer, changeRefusal, centreRecord and
 * registrationReply. Each _data slot adds rows of input and expected result, and the matching slot
 * fetches them and compares. Look-up answers pass through answerOrUnreadable, so a thrown BadReply
 * and a returned answer share one expected column. Records use \x1f between fields, \x1e between
 * entries and \x1d to end the record (US, RS and GS in the row names).
 */
#include "centre/centrerequest.h"
#include "centre/lookups.h"
#include "centre/registration.h"
#include "centre/transfererror.h"
#include "centre/urlencode.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The centre's encoding and what the operations make of reply bodies.
class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data();
    void encodes();
    void generalInfoReplies_data();
    void generalInfoReplies();
    void generalReplies_data();
    void generalReplies();
    void changeReplies_data();
    void changeReplies();
    void recordsCarryNoFramingInsideValues_data();
    void recordsCarryNoFramingInsideValues();
    void registrationReplies_data();
    void registrationReplies();
};

void TestProtocol::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    // A blank becomes "+". Every other ASCII character that is not a letter or digit becomes %XX,
    // including hyphen, underscore, full stop and tilde.
    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("blank") << u"a b"_s << u"a+b"_s;
    QTest::newRow("hyphen") << u"SYS-"_s << u"SYS%2D"_s;
    QTest::newRow("underscore") << u"CERT_ID"_s << u"CERT%5FID"_s;
    QTest::newRow("tab") << u"\t"_s << u"%09"_s;
    // Text is encoded in GBK, so a Chinese character travels as two byte escapes.
    QTest::newRow("chinese") << u"中"_s << u"%D6%D0"_s;
    // A character GBK cannot represent becomes "?", giving %3F.
    QTest::newRow("not in GBK") << u"\u0E01"_s << u"%3F"_s;
    QTest::newRow("payload") << u"1\x1f"
                                u"A12\x1d"_s
                             << u"1%1FA12%1D"_s;
    QTest::newRow("dot tilde percent plus") << u".~%+"_s << u"%2E%7E%25%2B"_s;
    QTest::newRow("euro") << u"€"_s << u"%80"_s;
}

void TestProtocol::encodes()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(UrlEncode(text), encoded);
}

namespace {

// A reply whose first field is not a number cannot be read: the look-up throws.
const QString Unreadable = u"(unreadable)"_s;

// Any cause other than BadReply returns its reason. A different failure then shows up as a
// mismatched string instead of passing as unreadable.
template <typename Answer>
QString answerOrUnreadable(Answer answer, const QString &reply)
{
    try {
        return answer(reply);
    } catch (const TransferError &error) {
        return error.cause() == TransferError::Cause::BadReply ? Unreadable : error.reason();
    }
}

// Replies shared by both look-up tables whose first field is not a plain number: empty, an HTML
// page, a word, or digits followed by letters. All must throw BadReply.
void addUnreadableReplies()
{
    QTest::newRow("empty") << u""_s << Unreadable;
    QTest::newRow("error page") << u"<html><body>500</body></html>"_s << Unreadable;
    QTest::newRow("word first") << u"ERROR\x1f服务异常\x1d"_s << Unreadable;
    QTest::newRow("number with text") << u"2x\x1fa\x1d"_s << Unreadable;
}

} // namespace

void TestProtocol::generalInfoReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("answer");
    addUnreadableReplies();
    // A status of -1 yields an empty answer, whatever follows.
    QTest::newRow("failure") << u"-1\x1fx\x1d"_s << u""_s;
    // The reply is trimmed and cut before the first \x1d. Example: " 2\x1fx\x1fe1\x1ee2\x1d
    // trailing" gives "2\x1fx\x1fe1\x1ee2".
    QTest::newRow("trimmed, cut at GS") << u" 2\x1fx\x1f"
                                           u"e1\x1e"
                                           u"e2\x1d trailing"_s
                                        << u"2\x1fx\x1f"
                                           u"e1\x1e"
                                           u"e2"_s;
    QTest::newRow("no GS") << u"0\x1fx"_s << u"0\x1fx"_s;
    QTest::newRow("line end after GS") << u"1\x1fx\x1f"
                                          u"e\x1d\r\n"_s
                                       << u"1\x1fx\x1f"
                                          u"e"_s;
    QTest::newRow("-1 alone") << u"-1"_s << u""_s;
    // The cut keeps an empty last field, so the answer still ends with \x1f.
    QTest::newRow("empty last field kept") << u"1\x1fx\x1f\x1d"_s << u"1\x1fx\x1f"_s;
}

void TestProtocol::generalInfoReplies()
{
    QFETCH(QString, reply);
    QFETCH(QString, answer);
    QCOMPARE(answerOrUnreadable(generalInfoAnswer, reply), answer);
}

void TestProtocol::generalReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("answer");
    addUnreadableReplies();
    // generalAnswer returns what follows the first two fields, up to \x1d. With only two fields
    // that is empty.
    QTest::newRow("two fields only") << u"0\x1fok\x1d"_s << u""_s;
    QTest::newRow("data after two fields") << u"0\x1fok\x1f"
                                              u"data\x1d"_s
                                           << u"data"_s;
    QTest::newRow("several fields") << u"1\x1fok\x1f"
                                       u"a\x1f"
                                       u"b\x1dz"_s
                                    << u"a\x1f"
                                       u"b"_s;
    // A status of -1 discards any data fields.
    QTest::newRow("-1 with data") << u"-1\x1fno\x1f"
                                     u"data"_s
                                  << u""_s;
}

void TestProtocol::generalReplies()
{
    QFETCH(QString, reply);
    QFETCH(QString, answer);
    QCOMPARE(answerOrUnreadable(generalAnswer, reply), answer);
}

void TestProtocol::changeReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("refusal"); // "" when accepted
    // Only a first field of exactly 1 is acceptance.
    QTest::newRow("1 and anything") << u"1\x1f"
                                       u"anything\x1d"_s
                                    << u""_s;
    // Any other number is a refusal quoting that number and the rest of the reply.
    QTest::newRow("0 and a message") << u"0\x1fmessage"_s << u"中心未接受：0 message"_s;
    QTest::newRow("1 alone") << u"1"_s << u""_s;
    QTest::newRow("leading blanks") << u"   1\x1fok"_s << u""_s;
    QTest::newRow("-1") << u"-1"_s << u"中心未接受：-1"_s;
    QTest::newRow("11") << u"11\x1f"_s << u"中心未接受：11"_s;
    // A first field that is not a number gives the unrecognised-reply text with what was received.
    // Markup is dropped, and control characters are shown as blanks.
    QTest::newRow("empty") << u""_s << u"中心应答无法识别："_s;
    QTest::newRow("a minus alone") << u"-\x1f"_s << u"中心应答无法识别：-"_s;
    QTest::newRow("digits and more") << u"1x\x1f"_s << u"中心应答无法识别：1x"_s;
    QTest::newRow("error page") << u"<html><body>500</body></html>"_s << u"中心应答无法识别：500"_s;
    QTest::newRow("control bytes shown as blanks")
        << u"OK\x1b[2J\r\nFORGED"_s << u"中心应答无法识别：OK [2J  FORGED"_s;
}

void TestProtocol::changeReplies()
{
    QFETCH(QString, reply);
    QFETCH(QString, refusal);
    // The test trims the reply before calling, so the leading-blanks row checks a reply that has
    // already been trimmed.
    QCOMPARE(changeRefusal(reply.trimmed()).value_or(QString()), refusal);
}

void TestProtocol::recordsCarryNoFramingInsideValues_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("record");
    QTest::newRow("plain") << QStringList{u"1"_s, u"A12"_s}
                           << u"1\x1f"
                              u"A12\x1d"_s;
    // centreRecord removes separator characters inside values, then joins the fields with \x1f and
    // ends the record with \x1d. Example: {"题名\x1e\x1d", ""} gives "题名\x1f\x1d".
    QTest::newRow("US inside a name") << QStringList{u"张\x1f三"_s, u"x"_s} << u"张三\x1fx\x1d"_s;
    QTest::newRow("title ending in RS and GS")
        << QStringList{u"题名\x1e\x1d"_s, u""_s} << u"题名\x1f\x1d"_s;
    // A value made only of separators becomes empty, leaving just the closing \x1d.
    QTest::newRow("value of separators only") << QStringList{u"\x1d\x1e\x1f"_s} << u"\x1d"_s;
}

void TestProtocol::recordsCarryNoFramingInsideValues()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, record);
    QCOMPARE(centreRecord(fields), record);
}

void TestProtocol::registrationReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    // 1 is accepted, 0 is refused with the reason read up to \x1d, and anything else is a fault
    // with no reason.
    QTest::newRow("1 alone") << u"1"_s << int(RegistrationReply::Accepted) << u""_s;
    QTest::newRow("leading blank") << u" 1\x1fok"_s << int(RegistrationReply::Accepted) << u""_s;
    QTest::newRow("refused with reason")
        << u"0\x1f证号重复\x1d"_s << int(RegistrationReply::Refused) << u"证号重复"_s;
    // The reply is not cut at \x1d before the status is read. "1\x1d" is therefore not 1, and the
    // reply is a fault.
    QTest::newRow("GS not cut") << u"1\x1d\x1fx"_s << int(RegistrationReply::Fault) << u""_s;
    QTest::newRow("-1") << u"-1"_s << int(RegistrationReply::Fault) << u""_s;
    QTest::newRow("empty") << u""_s << int(RegistrationReply::Fault) << u""_s;
}

void TestProtocol::registrationReplies()
{
    QFETCH(QString, reply);
    QFETCH(int, status);
    QFETCH(QString, reason);
    const RegistrationReply outcome = registrationReply(reply);
    QCOMPARE(int(outcome.status), status);
    QCOMPARE(outcome.reason, reason);
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
