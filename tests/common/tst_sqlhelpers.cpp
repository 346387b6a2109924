/*
 * Checks the text helpers used when building and logging SQL: literal quoting, the shown form of a
 * statement with its values, replacing text, splitting off tokens, and converting between text and
 * dump notation. The tests compare return values. Where a helper changes an argument in place,
 * they check that argument too: GetToken shortens its text, and LIB_Replace sets its start back to
 * zero.
 */
#include "common/db/oracledump.h"
#include "common/db/statement.h"
#include "common/text/sqlhelpers.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestSqlHelpers : public QObject
{
    Q_OBJECT

private slots:
    void quotes_data();
    void quotes();
    void statementsShowTheirValues_data();
    void statementsShowTheirValues();
    void replaces_data();
    void replaces();
    void replaceLeavesStartAtZero();
    void tokens_data();
    void tokens();
    void tokensOfLongText();
    void dumpsRoundTrip_data();
    void dumpsRoundTrip();
    void decodesDumps_data();
    void decodesDumps();
};

void TestSqlHelpers::quotes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("literal");
    QTest::newRow("text") << QVariant(u"abc"_s) << u"'abc'"_s;
    // Each apostrophe is doubled and the whole is wrapped in apostrophes, so two apostrophes
    // become six.
    QTest::newRow("one apostrophe") << QVariant(u"O'Brien"_s) << u"'O''Brien'"_s;
    QTest::newRow("only apostrophes") << QVariant(u"''"_s) << u"''''''"_s;
    QTest::newRow("empty") << QVariant(u""_s) << u"''"_s;
    // A null, typed or not, quotes like empty text; a number is quoted as its text.
    QTest::newRow("null") << QVariant() << u"''"_s;
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<QString>()) << u"''"_s;
    QTest::newRow("number") << QVariant(1) << u"'1'"_s;
    QTest::newRow("chinese") << QVariant(u"张'三"_s) << u"'张''三'"_s;
}

void TestSqlHelpers::quotes()
{
    QFETCH(QVariant, value);
    QFETCH(QString, literal);
    QCOMPARE(LIB_SQLQuote(value), literal);
}

void TestSqlHelpers::statementsShowTheirValues_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one value") << u"select x from t where a = ?"_s << QStringList{u"O'Brien"_s}
                               << u"select x from t where a = 'O''Brien'"_s;
    // Each ? outside a literal takes the next value in turn, quoted.
    QTest::newRow("in turn") << u"a=? and b=?"_s << QStringList{u"1"_s, u"张三"_s}
                             << u"a='1' and b='张三'"_s;
    // A ? inside a quoted literal is skipped, including one after a doubled apostrophe.
    QTest::newRow("a ? inside a literal stays")
        << u"select '?', 'it''s ?' from t where a=?"_s << QStringList{u"?"_s}
        << u"select '?', 'it''s ?' from t where a='?'"_s;
    // Filling walks the original text, so a ? brought in by a value is not filled in turn.
    QTest::newRow("a value holding a ? is not filled again")
        << u"a=? and b=?"_s << QStringList{u"x?"_s, u"y"_s} << u"a='x?' and b='y'"_s;
    QTest::newRow("empty value") << u"a=?"_s << QStringList{u""_s} << u"a=''"_s;
    QTest::newRow("no values") << u"select 1"_s << QStringList{} << u"select 1"_s;
}

// What gSQL and the error report show: the statement as it would read with the values
// written in, never a value read as SQL.
void TestSqlHelpers::statementsShowTheirValues()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, values);
    QFETCH(QString, shown);
    QCOMPARE((Statement{sql, values}.text()), shown);
}

void TestSqlHelpers::replaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every occurrence") << u"a'b'c"_s << u"'"_s << u"''"_s << 0 << u"a''b''c"_s;
    // Searching goes on after the inserted text, so one apostrophe becomes two without looping.
    QTest::newRow("replacement not searched again")
        << u"''"_s << u"'"_s << u"''"_s << 0 << u"''''"_s;
    QTest::newRow("empty literals to blanks")
        << u"values('','x','')"_s << u"''"_s << u"' '"_s << 0 << u"values(' ','x',' ')"_s;
    // start is a 0-based index: from 3, the X at index 1 is kept and the one at index 3 is
    // replaced.
    QTest::newRow("from a start") << u"aXbXc"_s << u"X"_s << u"-"_s << 3 << u"aXb-c"_s;
    QTest::newRow("case-sensitive") << u"aAa"_s << u"a"_s << u"b"_s << 0 << u"bAb"_s;
    // An empty search text changes nothing.
    QTest::newRow("empty find") << u"abc"_s << u""_s << u"x"_s << 0 << u"abc"_s;
    QTest::newRow("empty text") << u""_s << u"a"_s << u"x"_s << 0 << u""_s;
    QTest::newRow("to nothing") << u"a,b,c"_s << u","_s << u""_s << 0 << u"abc"_s;
}

void TestSqlHelpers::replaces()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(int, start);
    QFETCH(QString, expected);
    qint16 from = qint16(start);
    QCOMPARE(LIB_Replace(text, find, replacement, from), expected);
}

void TestSqlHelpers::replaceLeavesStartAtZero()
{
    // Whatever start holds before the call, it is 0 afterwards.
    qint16 start = 2;
    LIB_Replace(u"abc"_s, u"b"_s, u"x"_s, start);
    QCOMPARE(start, qint16(0));
}

void TestSqlHelpers::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("rest");
    // GetToken returns the text up to the first separator and leaves what follows it in text; with
    // no separator, it returns the whole text and empties text.
    QTest::newRow("three items") << u"a,b,c"_s << u","_s << u"a"_s << u"b,c"_s;
    QTest::newRow("no separator") << u"abc"_s << u","_s << u"abc"_s << u""_s;
    QTest::newRow("empty first") << u",b"_s << u","_s << u""_s << u"b"_s;
    QTest::newRow("separator last") << u"a,"_s << u","_s << u"a"_s << u""_s;
    QTest::newRow("longer separator") << u"a<>b<>c"_s << u"<>"_s << u"a"_s << u"b<>c"_s;
    QTest::newRow("unit separator") << u"1\x1f"
                                       u"2"_s
                                    << u"\x1f"_s << u"1"_s << u"2"_s;
    QTest::newRow("empty text") << u""_s << u","_s << u""_s << u""_s;
    // An empty separator is never found.
    QTest::newRow("empty separator") << u"abc"_s << u""_s << u"abc"_s << u""_s;
}

void TestSqlHelpers::tokens()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, token);
    QFETCH(QString, rest);
    QCOMPARE(GetToken(text, separator), token);
    QCOMPARE(text, rest);
}

void TestSqlHelpers::tokensOfLongText()
{
    // A separator far beyond 32,767 characters is found like any other.
    QString text = QString(40000, u'x') + u"\x1e"
                                          u"tail"_s;
    QCOMPARE(GetToken(text, u"\x1e"_s).size(), 40000);
    QCOMPARE(text, u"tail"_s);
}

void TestSqlHelpers::dumpsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dump");
    // Each UTF-16 unit is written as two hex bytes, high byte first, without leading zeros. So
    // "ab" gives 0,61,0,62 and a surrogate pair gives four bytes.
    QTest::newRow("ascii") << u"ab"_s << u"Typ=1 Len=4: 0,61,0,62"_s;
    QTest::newRow("chinese") << u"A中"_s << u"Typ=1 Len=4: 0,41,4e,2d"_s;
    QTest::newRow("astral") << u"\U0001F600"_s << u"Typ=1 Len=4: d8,3d,de,0"_s;
    // Empty text dumps as NULL, and NULL decodes back to empty text.
    QTest::newRow("empty is NULL") << u""_s << u"NULL"_s;
}

void TestSqlHelpers::dumpsRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, dump);
    QCOMPARE(oracleDump(text), dump);
    QCOMPARE(DumpToText(dump), text);
}

void TestSqlHelpers::decodesDumps_data()
{
    QTest::addColumn<QString>("dump");
    QTest::addColumn<QString>("text");
    // An odd final byte becomes the high byte of a unit whose low byte is 0, so 4e gives U+4E00.
    QTest::newRow("odd final byte") << u"Typ=1 Len=3: 0,41,4e"_s << u"A\u4e00"_s;
    // Blanks around the list are trimmed, and the prefix up to the colon may be left out.
    QTest::newRow("blanks around the list") << u"Typ=1 Len=2:   0,41  "_s << u"A"_s;
    QTest::newRow("no colon") << u"0,41"_s << u"A"_s;
}

void TestSqlHelpers::decodesDumps()
{
    QFETCH(QString, dump);
    QFETCH(QString, text);
    QCOMPARE(DumpToText(dump), text);
}

QTEST_GUILESS_MAIN(TestSqlHelpers)
#include "tst_sqlhelpers.moc"
