/*
 * Table-driven check that DumpToText turns the comma-separated hexadecimal bytes after a dump
 * line's colon into text, reading them in pairs as the high and low byte of one UTF-16 unit, and
 * gives empty text for NULL, empty input or no bytes.
 */
#include "common/db/oracledump.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestDumpText : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
};

void TestDumpText::decodes_data()
{
    QTest::addColumn<QString>("dump");
    QTest::addColumn<QString>("text");
    // 0,41 gives U+0041 and 4e,2d gives U+4E2D, so each pair is high byte first.
    QTest::newRow("ascii and chinese") << u"Typ=1 Len=4: 0,41,4e,2d"_s << u"A中"_s;
    QTest::newRow("character set named")
        << u"Typ=1 Len=2 CharacterSet=AL16UTF16: 4e,2d"_s << u"中"_s;
    QTest::newRow("single-digit tokens") << u"Typ=1 Len=4: 0,9,0,a"_s << u"\t\n"_s;
    QTest::newRow("record separators kept") << u"Typ=1 Len=4: 0,1f,0,1e"_s << u"\x1f\x1e"_s;
    // A trailing unpaired 4e becomes the high byte with a zero low byte, giving U+4E00.
    QTest::newRow("odd final byte is a high byte") << u"Typ=1 Len=3: 0,41,4e"_s << u"A\u4e00"_s;
    QTest::newRow("upper-case digits") << u"Typ=1 Len=2: 4E,2D"_s << u"中"_s;
    QTest::newRow("blanks around the list") << u"Typ=1 Len=2:   4e,2d  "_s << u"中"_s;
    QTest::newRow("NULL") << u"NULL"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no bytes after the colon") << u"Typ=1 Len=0:"_s << QString();
    // A token that is not hexadecimal, above 0xff or empty voids the whole result instead of
    // yielding part of the text.
    QTest::newRow("not hexadecimal") << u"Typ=1 Len=2: 4e,zz"_s << QString();
    QTest::newRow("token above a byte") << u"Typ=1 Len=2: 4e,12d"_s << QString();
    QTest::newRow("empty token") << u"Typ=1 Len=2: 4e,,2d"_s << QString();
}

void TestDumpText::decodes()
{
    QFETCH(QString, dump);
    QFETCH(QString, text);
    QCOMPARE(DumpToText(dump), text);
}

QTEST_GUILESS_MAIN(TestDumpText)
#include "tst_dumptext.moc"
