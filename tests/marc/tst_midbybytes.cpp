#include "common/text/gbk.h"
#include "marc/gbktext.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestMidByBytes : public QObject
{
    Q_OBJECT

private slots:
    void cuts_data();
    void cuts();
    void agreesWithByteDecodingOnCharacterStarts();
    void mapsEveryBmpCharacterToItsOwnBytes();
    void tailKeepsTheByteMap();
};

void TestMidByBytes::cuts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("result");
    const QString mixed = u"中文ABC书"_s; // bytes: 中 1-2, 文 3-4, A 5, B 6, C 7, 书 8-9
    QTest::newRow("first chinese") << mixed << 1 << 2 << u"中"_s;
    QTest::newRow("second chinese") << mixed << 3 << 2 << u"文"_s;
    QTest::newRow("ascii after chinese") << mixed << 5 << 3 << u"ABC"_s;
    QTest::newRow("across both kinds") << mixed << 3 << 4 << u"文AB"_s;
    QTest::newRow("negative length to the end") << mixed << 5 << -1 << u"ABC书"_s;
    QTest::newRow("whole text") << mixed << 1 << -1 << mixed;
    QTest::newRow("end cuts a character: it is inside") << mixed << 7 << 2 << u"C书"_s;
    QTest::newRow("start cuts a character: it is before") << mixed << 2 << 3 << u"文"_s;
    QTest::newRow("zero length") << mixed << 3 << 0 << QString();
    QTest::newRow("start beyond the end") << mixed << 10 << 5 << QString();
    QTest::newRow("length beyond the end") << mixed << 8 << 100 << u"书"_s;
    QTest::newRow("start below 1 counts as 1") << mixed << 0 << 2 << u"中"_s;
    QTest::newRow("empty text") << QString() << 1 << 5 << QString();
    QTest::newRow("euro is one byte") << u"€中A"_s << 4 << 1 << u"A"_s;
    QTest::newRow("unmappable is one byte") << u"\u0E01中A"_s << 4 << 1 << u"A"_s;
    QTest::newRow("astral character is one byte") << u"\U0001F600A"_s << 1 << 1 << u"\U0001F600"_s;
    QTest::newRow("after an astral character") << u"\U0001F600A"_s << 2 << 1 << u"A"_s;
    QTest::newRow("U+F8F5 is one byte") << u"\uF8F5A"_s << 2 << 1 << u"A"_s;
    QTest::newRow("before a dropped soft hyphen") << u"A\u00ADB"_s << 1 << 1 << u"A"_s;
    QTest::newRow("dropped soft hyphen goes with what follows")
        << u"A\u00ADB"_s << 2 << 1 << u"\u00ADB"_s;
}

void TestMidByBytes::cuts()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, result);
    QCOMPARE(MidByBytes(text, start, length), result);
}

// The byte-decoding definition: the first start - 1 bytes decode to p - 1 characters, the
// range's bytes to n characters, and the result is n characters from character p.
static QString midByDecoding(const QString &s, int start, int length)
{
    const QByteArray bytes = toGbk(s);
    const qsizetype p = fromGbk(bytes.left(start - 1)).size();
    const qsizetype n = fromGbk(bytes.mid(start - 1, length)).size();
    return s.mid(p, n);
}

void TestMidByBytes::agreesWithByteDecodingOnCharacterStarts()
{
    const QString pool = u"AZ09 中文书€\u3000\u0E01\uF8F5\x1f\x1e\n"_s;
    QRandomGenerator random(2709);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        for (int i = random.bounded(1, 30); i > 0; --i)
            text.append(pool[random.bounded(int(pool.size()))]);
        const QByteArray bytes = toGbk(text);
        // A start on a character's first byte: the byte counts of a prefix of the text.
        const int prefix = random.bounded(int(text.size()) + 1);
        const int start = int(toGbk(text.left(prefix)).size()) + 1;
        const int length = random.bounded(int(bytes.size()) + 2);
        QCOMPARE(MidByBytes(text, start, length), midByDecoding(text, start, length));
    }
}

void TestMidByBytes::mapsEveryBmpCharacterToItsOwnBytes()
{
    // Every BMP character, one after another: cutting each one's bytes out of the whole text
    // gives back exactly that character, so the map never drifts. Characters that GBK drops
    // have no bytes and come out with the character after them.
    QString all;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (!QChar::isSurrogate(c))
            all.append(QChar(char16_t(c)));
    }
    const GbkText text(all);
    qint32 start = 1;
    QString withoutBytes;
    for (const QChar c : all) {
        const qint32 width = qint32(toGbk(QString(c)).size());
        if (width == 0) {
            withoutBytes.append(c);
            continue;
        }
        if (text.midBytes(start, width) != withoutBytes + c)
            QFAIL(qPrintable(u"U+%1 at byte %2"_s.arg(c.unicode(), 4, 16).arg(start)));
        withoutBytes.clear();
        start += width;
    }
    QCOMPARE(text.byteCount(), start - 1);
}

// The tail of a text from a byte position is the text midBytes gives, and maps bytes exactly
// as the tail measured afresh does (the wide record's data area is cut this way).
void TestMidByBytes::tailKeepsTheByteMap()
{
    const QString pool = u"AZ09 中文书€\u3000\u0E01\u200B\x1e"_s + QString::fromUcs4(U"\U0001F600");
    QRandomGenerator random(1709);
    for (int round = 0; round < 500; ++round) {
        QString text;
        for (int i = random.bounded(1, 30); i > 0; --i)
            text.append(pool.mid(random.bounded(int(pool.size())), 1));
        const GbkText whole(text);
        const int start = random.bounded(whole.byteCount() + 2);
        const GbkText tail = whole.tailBytes(start);
        QCOMPARE(tail.text(), whole.midBytes(start, -1));
        const GbkText fresh(tail.text());
        QCOMPARE(tail.byteCount(), fresh.byteCount());
        for (int from = 1; from <= fresh.byteCount() + 1; ++from)
            QCOMPARE(tail.midBytes(from, 3), fresh.midBytes(from, 3));
    }
}

QTEST_GUILESS_MAIN(TestMidByBytes)
#include "tst_midbybytes.moc"
