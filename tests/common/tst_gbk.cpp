#include "common/text/gbk.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestGbk : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data();
    void encodes();
    void decodesBadBytesWithoutLoss_data();
    void decodesBadBytesWithoutLoss();
    void roundTripsEveryGbkByteText();
    void callsDoNotShareState();
    void encodesEveryBmpCharacterAsTheConverterDoes();
    void decodesEveryByteTextAsTheConverterDoes();
};

namespace {

// The converter itself over the whole bytes at once, as the database's GBK text reads.
QString convertedFromGbk(const QByteArray &bytes)
{
    QStringDecoder converter("GBK", QStringConverter::Flag::Stateless);
    QString text = converter.decode(bytes + '\n');
    text.chop(1);
    return text.replace(QChar(0xF8F5), QChar::ReplacementCharacter);
}

} // namespace

void TestGbk::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << u""_s << QByteArray();
    QTest::newRow("ascii") << u"SYS-01"_s << QByteArray("SYS-01");
    QTest::newRow("zhong") << u"中"_s << QByteArray::fromHex("d6d0");
    QTest::newRow("euro") << u"€"_s << QByteArray::fromHex("80");
    QTest::newRow("ideographic space") << u"\u3000"_s << QByteArray::fromHex("a1a1");
    QTest::newRow("thai unmappable") << u"a\u0E01b"_s << QByteArray("a?b");
    QTest::newRow("astral unmappable is one ?") << u"x\U0001F600y"_s << QByteArray("x?y");
    QTest::newRow("private use U+F8F5 has no GBK byte") << u"a\uF8F5"_s << QByteArray("a?");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    QTest::newRow("invisible unmappable skipped")
        << u"a\u200Bb\uFEFFc\u00ADd"_s << QByteArray("abcd");
    QTest::newRow("control characters kept") << u"\x1f\x1e\x1d\t"_s << QByteArray("\x1f\x1e\x1d\t");
}

void TestGbk::encodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toGbk(text), bytes);
}

void TestGbk::decodesBadBytesWithoutLoss_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("lead byte cut off at the end") << QByteArray::fromHex("41d6") << u"A\uFFFD"_s;
    QTest::newRow("lead byte before a blank") << QByteArray::fromHex("d62041") << u"\uFFFD A"_s;
    QTest::newRow("complete pair then cut") << QByteArray::fromHex("d6d0d6") << u"中\uFFFD"_s;
    QTest::newRow("0x80 is the euro") << QByteArray::fromHex("80") << u"€"_s;
    QTest::newRow("0xFF is no character") << QByteArray::fromHex("41ff42") << u"A\uFFFDB"_s;
    QTest::newRow("embedded nul") << QByteArray("a\0b", 3) << u"a\0b"_s;
}

void TestGbk::decodesBadBytesWithoutLoss()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromGbk(bytes), text);
}

void TestGbk::roundTripsEveryGbkByteText()
{
    // Every double-byte code of the GBK range that decodes to a real character comes back
    // unchanged, so data read from the database and written back is not altered.
    int checked = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const QByteArray bytes{char(lead), char(trail)};
            const QString text = fromGbk(bytes);
            if (text.contains(QChar(0xFFFD)))
                continue;
            QCOMPARE(toGbk(text), bytes);
            ++checked;
        }
    }
    QVERIFY2(checked > 21000, qPrintable(QString::number(checked)));
}

// The converters are kept between calls: a sequence cut at the end of one call must not join
// the bytes or units of the next.
void TestGbk::callsDoNotShareState()
{
    QCOMPARE(fromGbk(QByteArray::fromHex("41d6")), u"A\uFFFD"_s);
    QCOMPARE(fromGbk(QByteArray::fromHex("d0")), u"\uFFFD"_s);
    QCOMPARE(toGbk(QString(QChar(0xD83D))), QByteArray("?"));
    QCOMPARE(toGbk(QString(QString(QChar(0xDE00)) + u"a"_s)), QByteArray("?a"));
    QCOMPARE(fromGbk(QByteArray::fromHex("d6d0")), u"中"_s);
}

// Every BMP character but the surrogates, in one text, against the converter over the whole
// text at once (U+F8F5 aside, which has no GBK byte): what toGbk keeps per character must give
// the same bytes.
void TestGbk::encodesEveryBmpCharacterAsTheConverterDoes()
{
    QString text;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (!QChar::isSurrogate(c) && c != 0xF8F5)
            text.append(QChar(char16_t(c)));
    }
    text += u"中\U0001F600x\xd800y"_s; // a pair and a lone surrogate among others
    QStringEncoder converter("GBK", QStringConverter::Flag::Stateless);
    QByteArray expected = converter.encode(text + u'\n');
    expected.chop(1);
    QCOMPARE(toGbk(text), expected);
    QCOMPARE(toGbk(text), expected); // and again, from what was kept
}

// Every two-byte code between other bytes, each on its own and all in one text, and random byte
// texts rich in lead bytes: what fromGbk keeps per code must read as the converter reads.
void TestGbk::decodesEveryByteTextAsTheConverterDoes()
{
    QByteArray all;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const QByteArray text = QByteArray("x") + char(lead) + char(trail) + "y";
            QCOMPARE(fromGbk(text), convertedFromGbk(text));
            all += text;
        }
    }
    QCOMPARE(fromGbk(all), convertedFromGbk(all));

    QRandomGenerator random(936);
    for (int n = 0; n < 20000; ++n) {
        QByteArray text(random.bounded(1, 12), Qt::Uninitialized);
        for (char &byte : text)
            byte = char(random.bounded(2) ? random.bounded(0x81, 0x100) : random.bounded(0x100));
        QCOMPARE(fromGbk(text), convertedFromGbk(text));
    }
}

QTEST_GUILESS_MAIN(TestGbk)
#include "tst_gbk.moc"
