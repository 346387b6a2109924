/*
 * Checks how GetSysPara turns a parameter grid into typed values and how LocationName finds a
 * location's full name. parameterGrid builds rows coded 01, 02 and so on. fullTable fills 29 rows
 * in which each value names its own position unless a test sets it, so reading the wrong row shows
 * in the result. Each test builds its own LibContext and sets the reference tables directly, with
 * no database.
 */
#include "common/report/referencedata.h"
#include "fixedclock.h"
#include "recordingpresenter.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A parameter grid as the parameter select returns it, one row per value.
SelectResult parameterGrid(const QStringList &values)
{
    SelectResult grid({{u"sys_para_code"_s, FieldText}, {u"sys_para_value"_s, FieldText}});
    for (int i = 0; i < values.size(); ++i)
        grid.appendRow({QString::number(i + 1).rightJustified(2, u'0'), values[i]});
    return grid;
}

// Values at positions 1 to 29, each naming its position unless given.
QStringList fullTable(const QMap<int, QString> &values)
{
    QStringList rows;
    // A position with no given value gets p followed by its number, so position 15 holds p15.
    for (int position = 1; position <= 29; ++position)
        rows.append(values.value(position, u"p"_s + QString::number(position)));
    return rows;
}

} // namespace

class TestReferenceData : public QObject
{
    Q_OBJECT

private slots:
    void parameters_data();
    void parameters();
    void emptyTableGivesEmptyValues();
    void positionTwentyFourDependsOnTheProgram();
    void locationNames();

private:
    RecordingPresenter presenter;
    FixedClock clock;
};

void TestReferenceData::parameters_data()
{
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<int>("k");
    QTest::addColumn<QVariant>("expected");

    const QStringList plain = fullTable({});
    QTest::newRow("1 library name")
        << fullTable({{1, u"市图书馆"_s}}) << 1 << QVariant(u"市图书馆"_s);
    // Flags read 1 as true and 0 as false. A 2 gives no value at key 3 but false at key 11, so the
    // rule for other values differs per key.
    QTest::newRow("3 one is true") << fullTable({{3, u"1"_s}}) << 3 << QVariant(true);
    QTest::newRow("4 zero is false") << fullTable({{4, u"0"_s}}) << 4 << QVariant(false);
    QTest::newRow("3 two is no value") << fullTable({{3, u"2"_s}}) << 3 << QVariant();
    QTest::newRow("11 two is false") << fullTable({{11, u"2"_s}}) << 11 << QVariant(false);
    // A number is the leading number after blanks, so " 12abc" is 12.0; text with no leading
    // number gives 0.0.
    QTest::newRow("5 leading number") << fullTable({{5, u" 12abc"_s}}) << 5 << QVariant(12.0);
    QTest::newRow("6 no number") << fullTable({{6, u"abc"_s}}) << 6 << QVariant(0.0);
    // Keys 14 and 15 are the first and second comma-separated items of position 14; with no comma,
    // key 15 is empty.
    QTest::newRow("14 first item") << fullTable({{14, u"a,b,c"_s}}) << 14 << QVariant(u"a"_s);
    QTest::newRow("15 second item") << fullTable({{14, u"a,b,c"_s}}) << 15 << QVariant(u"b"_s);
    QTest::newRow("14 without comma") << fullTable({{14, u"abc"_s}}) << 14 << QVariant(u"abc"_s);
    QTest::newRow("15 without comma") << fullTable({{14, u"abc"_s}}) << 15 << QVariant(u""_s);
    // From key 16 on, each key reads the position one below it: 16 reads 15, 21 reads 20, and 30
    // reads 29.
    QTest::newRow("16 reads position 15") << plain << 16 << QVariant(u"p15"_s);
    // Key 21 turns underscores into blanks and an empty value into one blank.
    QTest::newRow("21 underscores") << fullTable({{20, u"a_b_c"_s}}) << 21 << QVariant(u"a b c"_s);
    QTest::newRow("21 empty is a blank") << fullTable({{20, u""_s}}) << 21 << QVariant(u" "_s);
    QTest::newRow("23 trimmed") << fullTable({{22, u"  x  "_s}}) << 23 << QVariant(u"x"_s);
    QTest::newRow("26 address trimmed")
        << fullTable({{25, u" http://c/ "_s}}) << 26 << QVariant(u"http://c/"_s);
    QTest::newRow("29 reader type") << fullTable({{28, u" 5 "_s}}) << 29 << QVariant(u"5"_s);
    // Key 29 gives the trimmed text, or the number -1 when nothing is left after trimming.
    QTest::newRow("29 empty is -1") << fullTable({{28, u"  "_s}}) << 29 << QVariant(-1);
    // Key 30 trims the value and gives true for 1; Y gives false.
    QTest::newRow("30 reads the 29th row") << fullTable({{29, u" 1 "_s}}) << 30 << QVariant(true);
    QTest::newRow("30 Y is false") << fullTable({{29, u"Y"_s}}) << 30 << QVariant(false);
    // Keys 0 and 31 give an invalid QVariant.
    QTest::newRow("0 is no value") << plain << 0 << QVariant();
    QTest::newRow("31 is no value") << plain << 31 << QVariant();
    // With only 20 rows, key 26 would read row 25, which does not exist, so the result is empty
    // text.
    QTest::newRow("past the last row") << plain.mid(0, 20) << 26 << QVariant(u""_s);
}

void TestReferenceData::parameters()
{
    QFETCH(QStringList, table);
    QFETCH(int, k);
    QFETCH(QVariant, expected);
    LibContext lib(presenter, clock);
    lib.reference->gSysParaTable = parameterGrid(table);
    QCOMPARE(GetSysPara(lib, qint16(k)), expected);
}

void TestReferenceData::emptyTableGivesEmptyValues()
{
    LibContext lib(presenter, clock);
    lib.reference->gSysParaTable = parameterGrid({});
    // With no rows, even keys that are typed elsewhere give empty text rather than a typed
    // default.
    QCOMPARE(GetSysPara(lib, 1), QVariant(u""_s));
    QCOMPARE(GetSysPara(lib, 29), QVariant(u""_s));
    QCOMPARE(GetSysPara(lib, 30), QVariant(u""_s));
}

void TestReferenceData::positionTwentyFourDependsOnTheProgram()
{
    LibContext lib(presenter, clock);
    lib.reference->gSysParaTable = parameterGrid(fullTable({{24, u" HTTP://x "_s}}));
    // Key 25 reads position 24 only when gProgram is CardSetup, and then trims it; for the default
    // program it has no value.
    QCOMPARE(GetSysPara(lib, 25), QVariant());
    lib.gProgram = LibProgram::CardSetup;
    QCOMPARE(GetSysPara(lib, 25), QVariant(u"HTTP://x"_s));
}

void TestReferenceData::locationNames()
{
    LibContext lib(presenter, clock);
    SelectResult locations({{u"location"_s, FieldText},
                            {u"location_name"_s, FieldText},
                            {u"location_property"_s, FieldText},
                            {u"short_loca_name"_s, FieldText}});
    locations.appendRow({u"A01"_s, u"中文图书借阅室"_s, u"1"_s, u"中借"_s});
    locations.appendRow({u"a01"_s, u"lower"_s, u"1"_s, u""_s});
    locations.appendRow({u"A01"_s, u"second match"_s, u"1"_s, u""_s});
    // Code table 4 is the grid that is searched: the first column holds the code and the second
    // the name.
    lib.reference->gCodeTables[4] = locations;
    lib.reference->gCodeTables[2] =
        SelectResult(); // the first location grid is not the one searched

    // The match is case-sensitive and the first matching row wins. An unknown code or empty text
    // comes back unchanged.
    QCOMPARE(LocationName(lib, u"A01"_s), u"中文图书借阅室"_s);
    QCOMPARE(LocationName(lib, u"a01"_s), u"lower"_s);
    QCOMPARE(LocationName(lib, u"B02"_s), u"B02"_s);
    QCOMPARE(LocationName(lib, u""_s), u""_s);
}

QTEST_GUILESS_MAIN(TestReferenceData)
#include "tst_referencedata.moc"
