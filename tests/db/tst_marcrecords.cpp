/*
 * Tests the ISO 2709 writer and the cutting of MARC records into stored pieces. The writer tests
 * build records from fixed leaders, then compare the GBK byte form with a hand-built record, and
 * check that a field or record too long for the format's length digits comes back as an empty
 * string. The piece tests pass records through marcDataPieces for Narrow and Wide storage. Each
 * piece must stay within MarcPieceLimit, counted in GBK bytes or UTF-16 units, and the pieces must
 * join back into the record.
 */
#include "common/text/gbk.h"
#include "db/iso2709.h"
#include "db/marcpieces.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets MarcStorage be a QTest data column.
Q_DECLARE_METATYPE(MarcStorage)

class TestMarcRecords : public QObject
{
    Q_OBJECT

private slots:
    void writerCountsGbkBytes();
    void writerRefusesWhatTheFormatCannotHold_data();
    void writerRefusesWhatTheFormatCannotHold();

    void cutsIntoPieces_data();
    void cutsIntoPieces();
};

void TestMarcRecords::writerCountsGbkBytes()
{
    // The leader's length and base address are zeros here and the writer fills them in. The base
    // address 49 is 24 leader bytes, plus two 12-byte directory entries, plus one field
    // terminator.
    Iso2709Writer writer("00000nam0 2200000   450 ");
    writer.addControlField("001", u"123"_s);
    writer.addDataField("200", "1 ", {{'a', u"中文题名"_s}, {'f', u"王明著"_s}});

    // 200: indicators 2, "\x1f" "a" and 8 bytes, "\x1f" "f" and 6 bytes, terminator 1 = 21.
    const QByteArray expected = QByteArray("00075nam0 2200049   450 ") + "001000400000" +
                                "200002100004" + "\x1e" + "123\x1e" +
                                "1 \x1f"
                                "a" +
                                toGbk(u"中文题名") +
                                "\x1f"
                                "f" +
                                toGbk(u"王明著") + "\x1e" + "\x1d";
    // The record is compared after GBK encoding because lengths count GBK bytes, where each
    // Chinese character takes two. Field 001 is 4 bytes at offset 0 and field 200 is 21 bytes at
    // offset 4, so the total is 49 + 4 + 21 + 1 record terminator = 75.
    QCOMPARE(toGbk(writer.record()), expected);
    QCOMPARE(expected.size(), 75);
}

void TestMarcRecords::writerRefusesWhatTheFormatCannotHold_data()
{
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("fieldBytes");
    QTest::addColumn<bool>("accepted");

    // A data field holds its indicators, "\x1f" "a", the value and its terminator: 5 bytes more.
    QTest::newRow("field of 9999 bytes") << 1 << 9999 - 5 << true;
    // 10000 needs a fifth digit, so the writer must return an empty record.
    QTest::newRow("field of 10000 bytes") << 1 << 10000 - 5 << false;
    // 11 fields of 9005 bytes make 99055, plus the 24-byte leader, 132 directory bytes and 2
    // terminators: 99213, which still fits five digits.
    QTest::newRow("record under 99999 bytes") << 11 << 9000 << true;
    // 12 fields give 108060 field bytes alone, over 99999.
    QTest::newRow("record over 99999 bytes") << 12 << 9000 << false;
}

void TestMarcRecords::writerRefusesWhatTheFormatCannotHold()
{
    QFETCH(int, fields);
    QFETCH(int, fieldBytes);
    QFETCH(bool, accepted);

    Iso2709Writer writer("00000nam  2200000 i 4500");
    // Each value is fieldBytes / 2 two-byte characters plus one 'x' when fieldBytes is odd, so it
    // is exactly fieldBytes GBK bytes; 9994 gives 4997 characters.
    for (int i = 0; i < fields; ++i)
        writer.addDataField(
            "520", "  ", {{'a', QString(fieldBytes / 2, u'中') + QString(fieldBytes % 2, u'x')}});
    const QString record = writer.record();
    // A refused record is the empty string.
    QCOMPARE(!record.isEmpty(), accepted);
    if (accepted)
        QCOMPARE(toGbk(record).left(5).toInt(), toGbk(record).size());
}

void TestMarcRecords::cutsIntoPieces_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<MarcStorage>("storage");
    QTest::addColumn<QList<qsizetype>>("pieceLengths");

    const QString wide2000(2000, u'中');
    QTest::newRow("narrow: 2000 single bytes fill one piece")
        << QString(2000, u'a') << MarcStorage::Narrow << QList<qsizetype>{2000};
    QTest::newRow("narrow: one byte more starts a second piece")
        << QString(2001, u'a') << MarcStorage::Narrow << QList<qsizetype>{2000, 1};
    // 1 + 2000 bytes: 'a' plus 999 wide characters is 1999 bytes, and one more would make 2001, so
    // the first piece holds 1000 characters and the last wide character goes alone.
    QTest::newRow("narrow: a double-byte character is not split")
        << u'a' + QString(1000, u'中') << MarcStorage::Narrow << QList<qsizetype>{1000, 1};
    QTest::newRow("narrow: 2000 characters of two bytes are two pieces")
        << wide2000 << MarcStorage::Narrow << QList<qsizetype>{1000, 1000};
    // 1999 + 1 + 1 = 2001 bytes, so the record terminator spills into a second piece.
    QTest::newRow("narrow: separators count one byte")
        << QString(1999, u'a') + u"\x1e\x1d"_s << MarcStorage::Narrow << QList<qsizetype>{2000, 1};
    QTest::newRow("wide: 2000 characters whatever their width")
        << wide2000 + u"ab"_s << MarcStorage::Wide << QList<qsizetype>{2000, 2};
    // 1999 units plus a 2-unit pair would be 2001, so the pair moves whole to the second piece
    // with 'b': 1999 and 3.
    QTest::newRow("wide: a surrogate pair is not split")
        << QString(1999, u'a') + u"\U00020000b"_s << MarcStorage::Wide << QList<qsizetype>{1999, 3};
    // An empty record yields no pieces at all, not one empty piece.
    QTest::newRow("empty record") << QString() << MarcStorage::Narrow << QList<qsizetype>{};
}

void TestMarcRecords::cutsIntoPieces()
{
    QFETCH(QString, record);
    QFETCH(MarcStorage, storage);
    QFETCH(QList<qsizetype>, pieceLengths);

    const QStringList pieces = marcDataPieces(record, storage);
    QList<qsizetype> lengths;
    // Lengths are compared in QString units, while the limit is checked in the unit the storage
    // counts.
    for (const QString &piece : pieces) {
        lengths.append(piece.size());
        const qsizetype size = storage == MarcStorage::Narrow ? toGbk(piece).size() : piece.size();
        QVERIFY(size <= MarcPieceLimit);
    }
    QCOMPARE(lengths, pieceLengths);
    // Cutting must neither drop nor repeat text.
    QCOMPARE(pieces.join(QString()), record);
}

QTEST_APPLESS_MAIN(TestMarcRecords)
#include "tst_marcrecords.moc"
