/*
 * Tests readStrChr, which takes a raw request target and gives either the decoded strChr payload
 * with an empty error, or a non-empty error with an empty payload. The escapes are decoded to
 * bytes and the bytes are then read as GBK. So a target can be refused even when every escape is
 * well formed, because a byte cannot start or finish a character.
 */
#include "refcentre/strchr.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Reading the payload out of a raw request target.
class TestStrChr : public QObject
{
    Q_OBJECT

private slots:
    void readsPayload_data();
    void readsPayload();
    void rejectsUnreadableParameter_data();
    void rejectsUnreadableParameter();
};

void TestStrChr::readsPayload_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("payload");
    const QByteArray path = "/general/certsearch.php";
    QTest::newRow("upper-case escapes") << path + "?strChr=CERT%5FID%1FA1%1D"
                                        << u"CERT_ID\x1f"
                                           "A1\x1d"_s;
    QTest::newRow("lower-case escapes") << path + "?strChr=%d6%d0" << u"中"_s;
    QTest::newRow("plus is a blank") << path + "?strChr=a+b" << u"a b"_s;
    QTest::newRow("raw unreserved characters") << path + "?strChr=SYS-L.x_y~z" << u"SYS-L.x_y~z"_s;
    QTest::newRow("raw GBK bytes") << path + "?strChr=\xd6\xd0" << u"中"_s;
    // The parameter is also found after other parameters. Only the first strChr counts, and the
    // name itself may be escaped.
    QTest::newRow("after another parameter") << path + "?x=1&strChr=A" << u"A"_s;
    QTest::newRow("first of two") << path + "?strChr=A&strChr=B" << u"A"_s;
    QTest::newRow("encoded name") << path + "?str%43hr=A" << u"A"_s;
    // A name without '=' gives an empty payload and no error.
    QTest::newRow("without value") << path + "?strChr" << u""_s;
    // Only a raw '&' splits parameters; an escaped one stays in the payload.
    QTest::newRow("encoded ampersand stays") << path + "?strChr=A%26B" << u"A&B"_s;
}

void TestStrChr::readsPayload()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, payload);
    const StrChr strChr = readStrChr(target);
    QCOMPARE(strChr.error, QString());
    QCOMPARE(strChr.payload, payload);
}

// Each row must give an error. The name match is case-sensitive, so "strchr" does not count.
void TestStrChr::rejectsUnreadableParameter_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("no query") << QByteArray("/general/certsearch.php");
    QTest::newRow("other parameters only") << QByteArray("/x.php?strchr=A&chr=B");
    QTest::newRow("percent at the end") << QByteArray("/x.php?strChr=A%");
    QTest::newRow("one hex digit") << QByteArray("/x.php?strChr=A%4");
    QTest::newRow("not hex") << QByteArray("/x.php?strChr=%4G");
    // The escapes here are well formed; the failure comes from reading the decoded bytes as GBK.
    QTest::newRow("lead byte before a blank") << QByteArray("/x.php?strChr=%81+");
    QTest::newRow("lead byte cut off") << QByteArray("/x.php?strChr=A%D6");
    QTest::newRow("bad trail byte") << QByteArray("/x.php?strChr=%D6%1D");
    QTest::newRow("0xFF is no GBK byte") << QByteArray("/x.php?strChr=A%FF");
}

// On error the payload must be empty, never partly decoded.
void TestStrChr::rejectsUnreadableParameter()
{
    QFETCH(QByteArray, target);
    const StrChr strChr = readStrChr(target);
    QVERIFY(!strChr.error.isEmpty());
    QCOMPARE(strChr.payload, QString());
}

QTEST_GUILESS_MAIN(TestStrChr)
#include "tst_strchr.moc"
