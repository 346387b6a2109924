/*
 * Tests GetMarcItem, which returns the text of a given kind from a record. Kind 0 composes a title
 * from UNIMARC 200 or MARC 21 245 subfields. Other kinds, and kind 0 for MARC types 2 and 3, read
 * the field list at a fixed position of the loaded index table. The helpers build position tables
 * whose position p names field 9pp, so a result shows which position a kind read. A position
 * beyond the table gives nullopt; a blank one, or a record without fields, gives an empty string.
 */
#include "common/text/gbk.h"
#include "indexrows.h"
#include "marc/marcitem.h"
#include "marc/marcparse.h"
#include "marcbuilder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

using FieldList = QList<TestField>;

static MarcRecord recordOf(const QString &marcType, const FieldList &fields)
{
    MarcRecord record = parseMarcRecord(buildMarcRecord(fields));
    // Parsing does not choose the tagging; marc_type is set afterwards.
    record.marc_type = marcType;
    return record;
}

// Index rows for MARC type 0 whose position p reads field 9pp $a, so that a text tells which
// position a kind read. count positions are filled.
static IndexParameters positionTable(int count)
{
    QList<std::pair<QString, QString>> rows;
    for (int p = 0; p < count; ++p)
        rows.append({QString::number(p), u"9%1a"_s.arg(p, 2, 10, QChar(u'0'))});
    IndexParameters params;
    // The return value is not checked; the four stop words make the load succeed.
    loadIndexParameters(indexRowsForType0(rows), params);
    return params;
}

static FieldList positionFields()
{
    FieldList fields;
    // Fields 900 to 910, one per position 0 to 10, whose $a names its own number.
    for (int p = 0; p <= 10; ++p)
        fields.append({u"9%1"_s.arg(p, 2, 10, QChar(u'0')),
                       QString(u"  $aposition "_s + QString::number(p))});
    return fields;
}

class TestMarcItem : public QObject
{
    Q_OBJECT

private slots:
    void composesTitle_data();
    void composesTitle();
    void titleOfTypes2And3ReadsPosition1();
    void readsTablePositionByKind_data();
    void readsTablePositionByKind();
    void failsBeyondTheTable();
    void typeWithoutRowsGivesEmptyTexts();
    void recordWithoutFieldsGivesEmptyTexts();
    void textsEndAtFieldTerminators_data();
    void textsEndAtFieldTerminators();
};

void TestMarcItem::composesTitle_data()
{
    QTest::addColumn<QString>("marcType");
    QTest::addColumn<FieldList>("fields");
    QTest::addColumn<QString>("title");
    // The UNIMARC title is $a, then "." and $h, then $i after "," when $h is present or after "."
    // when it is not, then ":" and $e. Other subfields are left out.
    QTest::newRow("a.h,i:e") << u"C"_s << FieldList{{u"200"_s, u"1 $aTitle$h1$iPart$eNotes"_s}}
                             << u"Title.1,Part:Notes"_s;
    QTest::newRow("a.h:e") << u"C"_s << FieldList{{u"200"_s, u"1 $aTitle$h1$eNotes"_s}}
                           << u"Title.1:Notes"_s;
    QTest::newRow("a.i") << u"C"_s << FieldList{{u"200"_s, u"1 $aTitle$iPart"_s}}
                         << u"Title.Part"_s;
    QTest::newRow("a:e") << u"C"_s << FieldList{{u"200"_s, u"1 $aTitle$eNotes"_s}}
                         << u"Title:Notes"_s;
    QTest::newRow("a only") << u"C"_s << FieldList{{u"200"_s, u"1 $aTitle$fAuthor"_s}}
                            << u"Title"_s;
    QTest::newRow("order of subfields does not matter")
        << u"C"_s << FieldList{{u"200"_s, u"1 $eNotes$iPart$aTitle$h1"_s}}
        << u"Title.1,Part:Notes"_s;
    // Values are not trimmed, so the blank before each mark stays in the title.
    QTest::newRow("values as stored")
        << u"C"_s << FieldList{{u"200"_s, u"1 $a中国通史 $h第一卷 $e修订本"_s}}
        << u"中国通史 .第一卷 :修订本"_s;
    // Each part is looked up on its own. $a comes from the second 200 because the first one's $a
    // is empty, while $h comes from the first.
    QTest::newRow("parts from a second 200")
        << u"C"_s << FieldList{{u"200"_s, u"1 $a$hX"_s}, {u"200"_s, u"1 $a正题名$h2"_s}}
        << u"正题名.X"_s;
    // An unknown type reads 200 and ignores 245.
    QTest::newRow("unknown marc type reads as UNIMARC")
        << u"x"_s << FieldList{{u"200"_s, u"1 $aTitle$eNotes"_s}, {u"245"_s, u"10$aOther"_s}}
        << u"Title:Notes"_s;
    // The MARC 21 title joins $a, $b, $n and $p with blanks, and leaves out $c.
    QTest::newRow("a b p") << u"U"_s << FieldList{{u"245"_s, u"10$aTitle$bsub$pPart$cby someone"_s}}
                           << u"Title sub Part"_s;
    QTest::newRow("a b n p") << u"U"_s << FieldList{{u"245"_s, u"10$aTitle$bsub$n2$pPart"_s}}
                             << u"Title sub 2 Part"_s;
    QTest::newRow("a n") << u"U"_s << FieldList{{u"245"_s, u"10$aTitle.$nPart 2."_s}}
                         << u"Title. Part 2."_s;
    // Under MARC 21 a record with only a 200 gives an empty title.
    QTest::newRow("MARC 21 ignores 200")
        << u"U"_s << FieldList{{u"200"_s, u"1 $aOther"_s}} << QString();
}

void TestMarcItem::composesTitle()
{
    QFETCH(QString, marcType);
    QFETCH(FieldList, fields);
    QFETCH(QString, title);
    // No index parameters: UNIMARC and MARC 21 titles do not need them.
    QCOMPARE(GetMarcItem(MarcContext(), recordOf(marcType, fields), 0), title);
}

void TestMarcItem::titleOfTypes2And3ReadsPosition1()
{
    IndexParameterRows rows;
    rows.fieldRows[1][2] = indexFieldRows({{u"01"_s, u"200f"_s}, {u"02"_s, u"200a"_s}});
    rows.fieldRows[1][3] = indexFieldRows({{u"01"_s, u"200f"_s}, {u"02"_s, u"245a"_s}});
    rows.stopwordRows = stopwordRows(4);
    MarcContext context;
    QCOMPARE(loadIndexParameters(rows, context.gIndexParameters), 0);
    const FieldList fields{{u"200"_s, u"1 $aUnimarc$fAuthor"_s}, {u"245"_s, u"10$aMarc21"_s}};
    // Lowercase "c" reads the MARC type 2 rows and "u" the type 3 rows. Position 1 is the second
    // row of each, 200a and 245a, not the first row's 200f.
    QCOMPARE(GetMarcItem(context, recordOf(u"c"_s, fields), 0), u"Unimarc"_s);
    QCOMPARE(GetMarcItem(context, recordOf(u"u"_s, fields), 0), u"Marc21"_s);
    // Without loaded parameters position 1 lies beyond the table, so the result is nullopt rather
    // than empty.
    QCOMPARE(GetMarcItem(MarcContext(), recordOf(u"c"_s, fields), 0), std::nullopt);
}

void TestMarcItem::readsTablePositionByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // Kind-to-position pairs: kinds 11, 12 and 13 share the positions of kinds 1, 5 and 2.
    const QList<std::pair<int, int>> kindToPosition{{1, 2}, {11, 2}, {2, 4},  {13, 4},
                                                    {3, 8}, {4, 7},  {5, 3},  {12, 3},
                                                    {6, 9}, {7, 6},  {8, 10}, {10, 1}};
    for (const auto &[kind, position] : kindToPosition) {
        QTest::addRow("kind %d", kind) << kind << u"position "_s + QString::number(position);
    }
    // Kind 9, and kinds outside 0 to 13, have no position and give an empty string rather than
    // nullopt.
    QTest::newRow("kind 9") << 9 << QString();
    QTest::newRow("kind -1") << -1 << QString();
    QTest::newRow("kind 14") << 14 << QString();
}

void TestMarcItem::readsTablePositionByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    MarcContext context;
    // Eleven rows fill positions 0 to 10, which covers every position in the map.
    context.gIndexParameters = positionTable(11);
    QCOMPARE(GetMarcItem(context, recordOf(u"C"_s, positionFields()), qint16(kind)), text);
}

void TestMarcItem::failsBeyondTheTable()
{
    // Three rows: positions 0 to 3 exist, so kind 5 (position 3) reads a blank entry and kind
    // 3 (position 8) is beyond the table.
    MarcContext context;
    context.gIndexParameters = positionTable(3);
    const MarcRecord record = recordOf(u"C"_s, positionFields());
    QCOMPARE(GetMarcItem(context, record, 1), u"position 2"_s);
    QCOMPARE(GetMarcItem(context, record, 5), QString());
    QCOMPARE(GetMarcItem(context, record, 3), std::nullopt);
    // With an empty table even position 1 is out of range, while kind 9 needs no table at all.
    QCOMPARE(GetMarcItem(MarcContext(), record, 10), std::nullopt);
    QCOMPARE(GetMarcItem(MarcContext(), record, 9), QString());
}

void TestMarcItem::typeWithoutRowsGivesEmptyTexts()
{
    MarcContext context;
    context.gIndexParameters = positionTable(11);
    // Rows exist only for MARC type 0. Type U reads a type whose entries are all blank.
    const MarcRecord record = recordOf(u"U"_s, positionFields());
    for (qint16 kind : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13})
        QCOMPARE(GetMarcItem(context, record, kind), QString());
}

void TestMarcItem::recordWithoutFieldsGivesEmptyTexts()
{
    MarcContext context;
    context.gIndexParameters = positionTable(11);
    // Text that is not a record parses to no fields, so every kind, the title included, gives an
    // empty string.
    MarcRecord record = parseMarcRecord("not a record");
    record.marc_type = u"C"_s;
    for (qint16 kind = 0; kind <= 13; ++kind)
        QCOMPARE(GetMarcItem(context, record, kind), QString());
}

void TestMarcItem::textsEndAtFieldTerminators_data()
{
    QTest::addColumn<QString>("fieldList");
    QTest::addColumn<QString>("text");
    QTest::newRow("control field") << u"001a"_s << u"CAL 0123"_s;
    QTest::newRow("subfield") << u"200h"_s << u"第一卷"_s;
    QTest::newRow("whole field") << u"210"_s << u"北京 人民出版社"_s;
    QTest::newRow("embedded field in the last field") << u"4611200a"_s << u"全集"_s;
}

void TestMarcItem::textsEndAtFieldTerminators()
{
    // Kinds 1 and 3 (positions 2 and 8, here the same field list) on a record whose every
    // directory length runs past the end of the data give what the correct record gives.
    QFETCH(QString, fieldList);
    QFETCH(QString, text);
    QList<std::pair<QString, QString>> rows;
    for (int p = 0; p <= 8; ++p)
        rows.append({QString::number(p), fieldList});
    MarcContext context;
    QCOMPARE(loadIndexParameters(indexRowsForType0(rows), context.gIndexParameters), 0);
    const FieldList fields{
        {u"001"_s, u"CAL 0123"_s},
        {u"200"_s, u"1 $a中国通史$h第一卷"_s},
        {u"210"_s, u"  $a北京$c人民出版社"_s},
        {u"461"_s, u" 0$12001 $a全集"_s},
    };
    const QByteArray correct = buildMarcRecord(fields);
    QByteArray damaged = correct;
    for (qsizetype k = 0; k < fields.size(); ++k)
        damaged = withFieldRunningOn(damaged, k, 5000);
    for (const QByteArray &bytes : {correct, damaged}) {
        // The wide form is decoded from the same GBK bytes, so its directory still counts GBK
        // bytes.
        for (MarcRecord record : {parseMarcRecord(bytes), parseWideMarcRecord(fromGbk(bytes))}) {
            record.marc_type = u"C"_s;
            // value_or turns nullopt into an empty string, which could never equal the expected
            // text.
            QCOMPARE(GetMarcItem(context, record, 1).value_or(QString()), text);
            QCOMPARE(GetMarcItem(context, record, 3).value_or(QString()), text);
        }
    }
}

QTEST_GUILESS_MAIN(TestMarcItem)
#include "tst_marcitem.moc"
