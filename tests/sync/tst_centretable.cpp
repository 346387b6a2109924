/*
 * Tests splitCentreReply, which keeps the entries of one library from a reply as rows of a fixed
 * width, and announcedCount, which reads the number at the start of a reply. Each reply here
 * starts with a count field and a second field, then entries separated by \x1e. entry builds such
 * entries from placeholder fields f0, f1 and so on, so only field 0 (the id) and field 2 (the
 * library) matter to the checks.
 */
#include "common/text/framing.h"
#include "sync/centretable.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// An entry of n fields whose field 0 is id and field 2 the library.
QString entry(const QString &id, const QString &library, int fields)
{
    QStringList cells;
    for (int i = 0; i < fields; ++i)
        cells.append(u"f"_s + QString::number(i));
    // Overwriting cells 0 and 2 needs at least 3 fields; every caller passes 14 or more.
    cells[0] = id;
    cells[2] = library;
    return cells.join(Framing::US);
}

} // namespace

class TestCentreTable : public QObject
{
    Q_OBJECT

private slots:
    void keepsThisLibrarysEntries_data();
    void keepsThisLibrarysEntries();
    void shortAndLongEntries();
    void hugeAnnouncedCountCostsNothing();
    void yieldsPerEntry();
};

void TestCentreTable::keepsThisLibrarysEntries_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("keptIds");

    // a, c and d belong to L1, the library the test keeps, and b belongs to L2, so only A, C and D
    // can ever come back.
    const QString a = entry(u"A"_s, u"L1"_s, 15);
    const QString b = entry(u"B"_s, u"L2"_s, 15);
    const QString c = entry(u"C"_s, u"L1"_s, 15);
    const QString d = entry(u"D"_s, u"L1"_s, 15);
    QTest::newRow("mixed libraries")
        << u"3\x1fx\x1f"_s + a + u'\x1e' + b + u'\x1e' + c << QStringList{u"A"_s, u"C"_s};
    // A count of 0, a negative count or a non-number keeps no entry, even when an L1 entry
    // follows.
    QTest::newRow("count 0 keeps nothing") << u"0\x1fx\x1f"_s + a << QStringList();
    QTest::newRow("negative count") << u"-1\x1fx\x1f"_s + a << QStringList();
    QTest::newRow("no number") << u"abc\x1fx\x1f"_s + a << QStringList();
    QTest::newRow("leading blanks")
        << u"  2\x1fx\x1f"_s + a + u'\x1e' + c << QStringList{u"A"_s, u"C"_s};
    QTest::newRow("count limits the kept rows")
        << u"2\x1fx\x1f"_s + a + u'\x1e' + c + u'\x1e' + d << QStringList{u"A"_s, u"C"_s};
    // The count limits only the kept rows: B of L2 comes first, yet A and C are both still kept.
    QTest::newRow("others do not use up the count")
        << u"2\x1fx\x1f"_s + b + u'\x1e' + a + u'\x1e' + c << QStringList{u"A"_s, u"C"_s};
    // The count is rounded half to even: 1.5 gives 2 and 2.5 gives 2, so D is dropped in the
    // second row.
    QTest::newRow("1.5 rounds to 2")
        << u"1.5\x1fx\x1f"_s + a + u'\x1e' + c << QStringList{u"A"_s, u"C"_s};
    QTest::newRow("2.5 rounds to 2")
        << u"2.5\x1fx\x1f"_s + a + u'\x1e' + c + u'\x1e' + d << QStringList{u"A"_s, u"C"_s};
    QTest::newRow("header only") << u"5\x1fx"_s << QStringList();
    QTest::newRow("empty") << u""_s << QStringList();
}

void TestCentreTable::keepsThisLibrarysEntries()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, keptIds);
    // Width 15 matches the entries built above, so every kept row must have exactly 15 fields.
    const CentreLoanTable table = splitCentreReply(reply, 15, u"L1"_s);
    QStringList ids;
    for (const QStringList &row : table) {
        QCOMPARE(row.size(), 15);
        ids.append(row[0]);
    }
    QCOMPARE(ids, keptIds);
}

void TestCentreTable::shortAndLongEntries()
{
    // Fields beyond the table's width are ignored; missing ones are empty, never taken from
    // an earlier entry.
    const QString longEntry = entry(u"A"_s, u"L1"_s, 20);
    const QString other = entry(u"B"_s, u"L9"_s, 14);
    const QString shortEntry = u"C\x1f"
                               u"card\x1fL1"_s;
    // With width 14, the 20-field entry is cut to f0 to f13 and the 3-field entry is padded with
    // 11 empty strings; the count of 9 is more than the two entries kept.
    const CentreLoanTable table = splitCentreReply(
        u"9\x1fx\x1f"_s + longEntry + u'\x1e' + other + u'\x1e' + shortEntry, 14, u"L1"_s);
    QCOMPARE(table.size(), 2);
    QCOMPARE(table[0].size(), 14);
    QCOMPARE(table[0][13], u"f13"_s);
    QCOMPARE(table[1], (QStringList{u"C"_s, u"card"_s, u"L1"_s} + QStringList(11)));
}

void TestCentreTable::hugeAnnouncedCountCostsNothing()
{
    // A count of two billion with only one entry still gives one row, so the table holds only the
    // entries that are present, whatever count is announced.
    const CentreLoanTable table =
        splitCentreReply(u"2000000000\x1fx\x1f"_s + entry(u"A"_s, u"L1"_s, 15), 15, u"L1"_s);
    QCOMPARE(table.size(), 1);
    // A count beyond the qint64 range stops at its maximum instead of overflowing.
    QCOMPARE(announcedCount(u"1e300\x1f"_s), std::numeric_limits<qint64>::max());
}

void TestCentreTable::yieldsPerEntry()
{
    int yields = 0;
    const QString reply = u"3\x1fx\x1f"_s + entry(u"A"_s, u"L1"_s, 15) + u'\x1e' +
                          entry(u"B"_s, u"L2"_s, 15) + u'\x1e' + entry(u"C"_s, u"L1"_s, 15);
    // The callback runs once per entry of the reply, the L2 entry B included, so three entries
    // give three calls even though only two are kept.
    splitCentreReply(reply, 15, u"L1"_s, [&yields] { ++yields; });
    QCOMPARE(yields, 3);
}

QTEST_GUILESS_MAIN(TestCentreTable)
#include "tst_centretable.moc"
