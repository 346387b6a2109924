/*
 * Feeds loadIndexParameters hand-built row sets and checks what it fills. IndexFieldTable is
 * filled from use type 1 rows and useType0Table from use type 0 rows. Field list texts are filled
 * per list index, and four stop words are loaded. A load returns 0 on success and -1 when stop
 * words are too few or a flag does not fit 16 bits.
 */
#include "indexrows.h"
#include "marc/indexparameters.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestIndexParameters : public QObject
{
    Q_OBJECT

private slots:
    void positionsCountRowsInGroupOrder();
    void typeWithoutRowsStaysBlank();
    void tablesGrowAndKeepEarlierEntries();
    void loadsFieldListsOfUseTypes2And3();
    void loadsExactlyFourStopwords();
    void failsWithFewerThanFourStopwords();
    void failsOnStopwordFlagBeyond16Bits();
};

void TestIndexParameters::positionsCountRowsInGroupOrder()
{
    IndexParameters params;
    QCOMPARE(
        loadIndexParameters(
            indexRowsForType0({{u"1"_s, u"200a"_s}, {u"2"_s, u"701a"_s}, {u"345"_s, u"210"_s}}),
            params),
        0);
    const IndexTable &table = params.IndexFieldTable;
    // Three rows fill positions 0 to 2, and the table holds one blank position more. So at(3, 0)
    // is an empty entry, while at(4, 0) lies beyond the table.
    QCOMPARE(table.positionCount(), 4);
    // Group codes are held two characters wide: "1" gets a trailing blank and "345" is cut to
    // "34".
    QCOMPARE(table.at(0, 0)->group, u"1 "_s);
    QCOMPARE(table.at(0, 0)->fieldList, u"200a"_s);
    QCOMPARE(table.at(0, 0)->groupName, u"name 1"_s);
    // The row's flag 1.0 arrives as the integer 1.
    QCOMPARE(table.at(0, 0)->stopwordFlag, 1);
    QCOMPARE(table.at(1, 0)->group, u"2 "_s);
    QCOMPARE(table.at(2, 0)->group, u"34"_s);
    QCOMPARE(table.at(2, 0)->fieldList, u"210"_s);
    QCOMPARE(table.at(3, 0)->fieldList, QString());
    QCOMPARE(table.at(3, 0)->group, QString());
    QCOMPARE(table.at(4, 0), nullptr);
    // Only MARC types 0 to 3 exist, so column 4 is outside the table.
    QCOMPARE(table.at(0, 4), nullptr);
}

void TestIndexParameters::typeWithoutRowsStaysBlank()
{
    IndexParameters params;
    QCOMPARE(loadIndexParameters(indexRowsForType0({{u"01"_s, u"200a"_s}, {u"02"_s, u"701a"_s}}),
                                 params),
             0);
    for (qint16 marcType = 1; marcType < 4; ++marcType) {
        // Only MARC type 0 got rows, yet types 1 to 3 still have entries at those positions, each
        // with an empty field list.
        QVERIFY(params.IndexFieldTable.at(0, marcType)->fieldList.isEmpty());
        QVERIFY(params.IndexFieldTable.at(1, marcType)->fieldList.isEmpty());
    }
}

void TestIndexParameters::tablesGrowAndKeepEarlierEntries()
{
    // Use type 1: type 0 has two rows, type 2 five, loaded after it. Use type 0 has one row
    // for type 1.
    IndexParameterRows rows = indexRowsForType0({{u"01"_s, u"200a"_s}, {u"02"_s, u"701a"_s}});
    // MARC type 2 has five rows against type 0's two. The table grows to fit them, and the type 0
    // entries loaded before must survive.
    rows.fieldRows[1][2] = indexFieldRows({{u"01"_s, u"a"_s},
                                           {u"02"_s, u"b"_s},
                                           {u"03"_s, u"c"_s},
                                           {u"04"_s, u"d"_s},
                                           {u"05"_s, u"e"_s}});
    rows.fieldRows[0][1] = indexFieldRows({{u"09"_s, u"690a"_s}});
    IndexParameters params;
    QCOMPARE(loadIndexParameters(rows, params), 0);
    // bound is the largest row count, 5 here from MARC type 2, and the position count is one more.
    QCOMPARE(params.bound, 5);
    QCOMPARE(params.IndexFieldTable.positionCount(), 6);
    QCOMPARE(params.IndexFieldTable.at(0, 0)->fieldList, u"200a"_s);
    QCOMPARE(params.IndexFieldTable.at(1, 0)->fieldList, u"701a"_s);
    QCOMPARE(params.IndexFieldTable.at(4, 2)->fieldList, u"e"_s);
    // Use type 0 rows go into their own table. Its single row sits under MARC type 1, so type 0
    // there stays blank.
    QCOMPARE(params.useType0Table.at(0, 1)->fieldList, u"690a"_s);
    QCOMPARE(params.useType0Table.at(0, 0)->fieldList, QString());
}

void TestIndexParameters::loadsFieldListsOfUseTypes2And3()
{
    IndexParameterRows rows = indexRowsForType0({});
    SelectResult list({{u"marc_idx_grp"_s, FieldText}, {u"marc_field"_s, FieldText}});
    list.appendRow({u"01"_s, u"200a"_s});
    list.appendRow({u"02"_s, u"701a,702a"_s});
    // Only list index 0 gets rows; index 1 is left without any.
    rows.fieldListRows[0] = list;
    IndexParameters params;
    QCOMPARE(loadIndexParameters(rows, params), 0);
    QCOMPARE(params.lastField[0], u"701a,702a"_s);
    // fieldListText joins every row's list, each followed by a comma, while lastField keeps only
    // the last row's list.
    QCOMPARE(params.fieldListText[0], u"200a,701a,702a,"_s);
    QCOMPARE(params.lastField[1], QString());
    QCOMPARE(params.fieldListText[1], QString());
}

void TestIndexParameters::loadsExactlyFourStopwords()
{
    IndexParameters params;
    QCOMPARE(loadIndexParameters(indexRowsForType0({}), params), 0);
    QCOMPARE(params.stopwords[0], u"stop 0"_s);
    QCOMPARE(params.stopwords[3], u"stop 3"_s);
}

void TestIndexParameters::failsWithFewerThanFourStopwords()
{
    IndexParameterRows rows = indexRowsForType0({{u"01"_s, u"200a"_s}});
    rows.stopwordRows = stopwordRows(3);
    IndexParameters params;
    params.stopwords[0] = u"kept"_s;
    QCOMPARE(loadIndexParameters(rows, params), -1);
    // After the failed load the stop word set beforehand is untouched, and the field table has no
    // positions even though the field rows were valid.
    QCOMPARE(params.stopwords[0], u"kept"_s);
    QCOMPARE(params.IndexFieldTable.positionCount(), 0);
}

void TestIndexParameters::failsOnStopwordFlagBeyond16Bits()
{
    IndexParameterRows rows = indexRowsForType0({});
    SelectResult field = indexFieldRows({});
    // 40000 is above 32767, the largest signed 16-bit value, so this flag cannot be stored.
    field.appendRow({u"01"_s, u"name"_s, 40000.0, u"200a"_s});
    // Placed under use type 0, MARC type 3, so the range check also covers the use type 0 table.
    rows.fieldRows[0][3] = field;
    IndexParameters params;
    QCOMPARE(loadIndexParameters(rows, params), -1);
}

QTEST_GUILESS_MAIN(TestIndexParameters)
#include "tst_indexparameters.moc"
