/*
 * Table-driven checks of GetMarcField, which looks up a field-list code in a parsed record. Each
 * row builds its fields both as GBK bytes and as decoded wide text, and parses both. It sets the
 * MARC type on both forms and expects the same value from each. Rows cover tag-and-subfield codes,
 * comma lists, whole fields, control fields, repeated fields, and fields embedded under linking
 * tags.
 */
#include "marc/marcfield.h"
#include "marc/marcparse.h"
#include "marcbuilder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

using FieldList = QList<TestField>;

class TestMarcField : public QObject
{
    Q_OBJECT

private slots:
    void looksUp_data();
    void looksUp();
};

void TestMarcField::looksUp_data()
{
    QTest::addColumn<QString>("marcType");
    QTest::addColumn<FieldList>("fields");
    QTest::addColumn<QString>("fieldList");
    QTest::addColumn<QString>("value");

    const FieldList book{
        {u"001"_s, u"CAL 012001"_s},
        {u"200"_s, u"1 $a中国通史$f范文澜著$e第一卷"_s},
        {u"210"_s, u"  $a北京$c人民出版社"_s},
        {u"701"_s, u" 0$a张三$4编"_s},
    };
    // The same book without its 701, so that a list has to fall back to its second code.
    const FieldList withoutAuthor{book[0], book[1], book[2]};

    QTest::newRow("tag and subfield") << u"C"_s << book << u"200a"_s << u"中国通史"_s;
    QTest::newRow("characters after the code ignored")
        << u"C"_s << book << u"200fxyz"_s << u"范文澜著"_s;
    QTest::newRow("missing subfield") << u"C"_s << book << u"200g"_s << QString();
    QTest::newRow("missing tag") << u"C"_s << book << u"999a"_s << QString();
    // In a comma list the first code that yields a value wins; 701a comes before 200f here.
    QTest::newRow("list: first present") << u"C"_s << book << u"701a,200f"_s << u"张三"_s;
    QTest::newRow("list: first absent")
        << u"C"_s << withoutAuthor << u"701a,200f"_s << u"范文澜著"_s;
    // The blank after the comma stays on the code, and " 200f" names no tag. So the list only
    // succeeds when 701a does.
    QTest::newRow("list: blank after comma never matches")
        << u"C"_s << withoutAuthor << u"701a, 200f"_s << QString();
    QTest::newRow("list: blank after comma, first present")
        << u"C"_s << book << u"701a, 200f"_s << u"张三"_s;
    QTest::newRow("list: trailing comma") << u"C"_s << book << u"200a,"_s << u"中国通史"_s;
    // The trailing blank stays on the code, but it comes after the subfield letter and is ignored
    // like any other extra character.
    QTest::newRow("list: trailing blank kept on the code")
        << u"C"_s << book << u"200a "_s << u"中国通史"_s;
    QTest::newRow("empty list") << u"C"_s << book << QString() << QString();
    QTest::newRow("blank list") << u"C"_s << book << u"   "_s << QString();
    // A three-character code gives the whole field: indicators dropped, subfield values joined by
    // one blank, and the result trimmed. "  $a北京$c人民出版社" becomes "北京 人民出版社".
    QTest::newRow("whole field") << u"C"_s << book << u"210"_s << u"北京 人民出版社"_s;
    QTest::newRow("whole field trimmed")
        << u"C"_s << FieldList{{u"300"_s, u"  $a  附录 $b"_s}} << u"300"_s << u"附录"_s;
    QTest::newRow("whole field in a list")
        << u"C"_s << book << u"225,210"_s << u"北京 人民出版社"_s;
    QTest::newRow("control field by tag and code")
        << u"C"_s << book << u"001a"_s << u"CAL 012001"_s;
    // A control field has no subfields. The mark is removed but its letter stays, so "CAL$a012001"
    // gives "CALa012001".
    QTest::newRow("control field drops a stray subfield mark")
        << u"C"_s << FieldList{{u"001"_s, u"CAL$a012001"_s}} << u"001a"_s << u"CALa012001"_s;
    // A whole-field read drops the first two characters as if they were indicators, even for 001:
    // "CAL 012001" becomes "L 012001".
    QTest::newRow("control field whole loses two characters like a data field")
        << u"C"_s << book << u"001"_s << u"L 012001"_s;
    QTest::newRow("repeated subfield gives the first")
        << u"C"_s << FieldList{{u"200"_s, u"1 $a正题名$a并列$a第三"_s}} << u"200a"_s << u"正题名"_s;
    // An empty first $a does not lead to the field's second $a; the search moves on to the next
    // 200 instead.
    QTest::newRow("repeated subfield with the first empty gives the next field")
        << u"C"_s << FieldList{{u"200"_s, u"1 $a$a第二"_s}, {u"200"_s, u"1 $a另一"_s}} << u"200a"_s
        << u"另一"_s;
    QTest::newRow("second 200 wins when the first has an empty $a")
        << u"C"_s << FieldList{{u"200"_s, u"1 $a$f著者"_s}, {u"200"_s, u"1 $a第二题名"_s}}
        << u"200a"_s << u"第二题名"_s;
    QTest::newRow("second 200 wins when the first has no $a")
        << u"C"_s << FieldList{{u"200"_s, u"1 $f著者"_s}, {u"200"_s, u"1 $a第二题名"_s}}
        << u"200a"_s << u"第二题名"_s;
    // A 200 made only of indicators stops the search, so the following 200 is never tried.
    QTest::newRow("a field of indicators only ends the search")
        << u"C"_s << FieldList{{u"200"_s, u"1 "_s}, {u"200"_s, u"1 $a第二题名"_s}} << u"200a"_s
        << QString();
    // Subfield values are not trimmed; only whole-field reads trim.
    QTest::newRow("subfield value runs to the end of the field")
        << u"C"_s << FieldList{{u"200"_s, u"1 $a末尾 "_s}} << u"200a"_s << u"末尾 "_s;

    // In 461 to 463, each $1 holds an embedded field written as tag, indicators, and then its own
    // subfields. 400 carries the same shape but is not read as a linking field.
    const FieldList linked{
        {u"200"_s, u"1 $a第一卷"_s},
        {u"461"_s, u" 0$1001012345$12001 $a全集$v1$1700 1$a某人"_s},
        {u"462"_s, u" 0$12001$a无指示符"_s},
        {u"463"_s, u" 0$120010$a零指示符"_s},
        {u"400"_s, u" 0$12001 $a不是连接"_s},
    };
    // The code splits into linking tag 461, subfield 1, embedded tag 200 and subfield a. The
    // embedded 200 here has the indicators "1 ".
    QTest::newRow("embedded with indicators 1 and blank")
        << u"C"_s << linked << u"4611200a"_s << u"全集"_s;
    // Indicators "10" are accepted as well as "1 ".
    QTest::newRow("embedded with indicators 1 and 0")
        << u"C"_s << linked << u"4631200a"_s << u"零指示符"_s;
    // The embedded 200 in 462 goes straight to $a with no indicators, so nothing matches.
    QTest::newRow("embedded other indicators") << u"C"_s << linked << u"4621200a"_s << QString();
    // $v comes after $a rather than directly after the indicators, so it is not found.
    QTest::newRow("embedded subfield not right after the indicators")
        << u"C"_s << linked << u"4611200v"_s << QString();
    QTest::newRow("embedded in a list after a miss")
        << u"C"_s << linked << u"4621200a,4611200a"_s << u"全集"_s;
    QTest::newRow("embedded absent linking field")
        << u"C"_s << linked << u"4641200a"_s << QString();
    // Under tag 400 the code reads as subfield 1 with the rest ignored. The value runs to the next
    // mark: "2001 ".
    QTest::newRow("tag 400 is no linking tag: subfield 1")
        << u"C"_s << linked << u"4001200a"_s << u"2001 "_s;
    QTest::newRow("unknown type reads as UNIMARC")
        << u"x"_s << linked << u"4611200a"_s << u"全集"_s;
    // Under type U the same code reads 461 subfield 1. Its first value is "001012345".
    QTest::newRow("MARC 21 has no embedded fields: subfield 1")
        << u"U"_s << linked << u"4611200a"_s << u"001012345"_s;
}

void TestMarcField::looksUp()
{
    QFETCH(QString, marcType);
    QFETCH(FieldList, fields);
    QFETCH(QString, fieldList);
    QFETCH(QString, value);
    MarcRecord narrow = parseMarcRecord(buildMarcRecord(fields));
    MarcRecord wide = parseWideMarcRecord(buildWideMarcRecord(fields));
    // marc_type is set after parsing and chooses the tagging. "C" and unknown values read as
    // UNIMARC, "U" as MARC 21.
    narrow.marc_type = wide.marc_type = marcType;
    QCOMPARE(GetMarcField(narrow, fieldList), value);
    QCOMPARE(GetMarcField(wide, fieldList), value);
}

QTEST_GUILESS_MAIN(TestMarcField)
#include "tst_marcfield.moc"
