/*
 * Tests parseMarcRecord on GBK bytes and parseWideMarcRecord on the same record decoded to text,
 * mostly through Form rows so each check runs on both. It covers the leader, directory and field
 * texts of well-formed records, and records past 32767 bytes. It checks truncated and malformed
 * input that must give no fields, and directory lengths that run past a field's terminator. It
 * also covers the field count derived from the base address and fillMarcHeader. Seeded random and
 * damaged inputs must keep every value in range and free of separators.
 */
#include "common/text/gbk.h"
#include "marc/marcfield.h"
#include "marc/marcitem.h"
#include "marc/marcparse.h"
#include "marcbuilder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// The two storage forms, so that each reading test runs on both.
enum class Form
{
    Narrow,
    Wide
};
Q_DECLARE_METATYPE(Form)

static MarcRecord parseIn(Form form, const QByteArray &gbkBytes)
{
    // The wide form gets the GBK bytes decoded to Unicode, so its directory still counts GBK
    // bytes, not characters.
    return form == Form::Narrow ? parseMarcRecord(gbkBytes)
                                : parseWideMarcRecord(fromGbk(gbkBytes));
}

static void addForms()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("narrow") << Form::Narrow;
    QTest::newRow("wide") << Form::Wide;
}

// Encoded in GBK these three fields give the base address 61.
static const QList<TestField> SampleFields{
    {u"001"_s, u"CAL 0123"_s},
    {u"200"_s, u"1 $a中国通史$f范文澜著"_s},
    {u"210"_s, u"  $a北京$c人民出版社$d1994"_s},
};

class TestMarcParse : public QObject
{
    Q_OBJECT

private slots:
    void readsLeaderDirectoryAndFields_data() { addForms(); }
    void readsLeaderDirectoryAndFields();
    void readsWithoutFinalGs_data() { addForms(); }
    void readsWithoutFinalGs();
    void readsRecordOver32767Bytes_data() { addForms(); }
    void readsRecordOver32767Bytes();
    void emptyTextHasNoFields_data();
    void emptyTextHasNoFields();
    void malformedRecordHasNoFields_data();
    void malformedRecordHasNoFields();
    void fieldPastTheEndIsCut_data() { addForms(); }
    void fieldPastTheEndIsCut();
    void fieldEndsAtItsTerminator_data();
    void fieldEndsAtItsTerminator();
    void sampleFieldsEndAtTheirTerminators();
    void fieldCountRoundsTiesToEven_data();
    void fieldCountRoundsTiesToEven();
    void fillsHeaderTextsToTheirWidths();
    void headerWithoutRowDropsFields();
    void survivesRandomBytes();
    void survivesDamagedRecords();
};

void TestMarcParse::readsLeaderDirectoryAndFields()
{
    QFETCH(Form, form);
    const QByteArray bytes = buildMarcRecord(SampleFields);
    const MarcRecord record = parseIn(form, bytes);
    // The leader is the first 24 bytes, read as Latin-1.
    QCOMPARE(record.leader, QString::fromLatin1(bytes.left(24)));
    QCOMPARE(record.directory.size(), 3);
    QCOMPARE(record.directory[1].tag.toString(), u"200"_s);
    QCOMPARE(record.directory[1].start, 9);   // "CAL 0123" and RS
    QCOMPARE(record.directory[1].length, 23); // 2 + 2 + 8 + 2 + 8 bytes and RS
    QCOMPARE(record.fieldText(0), u"CAL 0123"_s);
    QCOMPARE(record.fieldText(1), u"1 \x1f"
                                  u"a中国通史\x1f"
                                  u"f范文澜著"_s);
    QCOMPARE(record.fieldText(2), u"  \x1f"
                                  u"a北京\x1f"
                                  u"c人民出版社\x1f"
                                  u"d1994"_s);
    // An index past the directory gives an empty string.
    QCOMPARE(record.fieldText(3), QString());
}

void TestMarcParse::readsWithoutFinalGs()
{
    QFETCH(Form, form);
    QByteArray bytes = buildMarcRecord(SampleFields);
    // Drops the final GS 0x1D; the last field must still read complete.
    bytes.chop(1);
    const MarcRecord record = parseIn(form, bytes);
    QCOMPARE(record.directory.size(), 3);
    QCOMPARE(record.fieldText(2), u"  \x1f"
                                  u"a北京\x1f"
                                  u"c人民出版社\x1f"
                                  u"d1994"_s);
}

void TestMarcParse::readsRecordOver32767Bytes()
{
    // Five filler fields of 9,001 GBK bytes put the title field at byte 45,005 of the data
    // area, beyond what 16-bit offsets hold.
    QFETCH(Form, form);
    QList<TestField> fields;
    for (int i = 0; i < 5; ++i)
        fields.append({u"330"_s, u"  $a"_s + QString(4498, u'书')});
    fields.append({u"200"_s, u"1 $a长篇标题"_s});
    const QByteArray bytes = buildMarcRecord(fields);
    QVERIFY(bytes.size() > 45000);
    const MarcRecord record = parseIn(form, bytes);
    QCOMPARE(record.directory.size(), 6);
    // The start is counted from the data area, not from the record's beginning.
    QCOMPARE(record.directory[5].start, 45005);
    QCOMPARE(GetMarcField(record, u"200a"_s), u"长篇标题"_s);
}

void TestMarcParse::emptyTextHasNoFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only GS") << QByteArray("\x1d");
}

void TestMarcParse::emptyTextHasNoFields()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(parseMarcRecord(bytes).directory.isEmpty());
    QVERIFY(parseWideMarcRecord(fromGbk(bytes)).directory.isEmpty());
}

// The sample record with bytes replaced from a position.
static QByteArray damaged(int at, const QByteArray &replacement)
{
    return buildMarcRecord(SampleFields).replace(at, replacement.size(), replacement);
}

void TestMarcParse::malformedRecordHasNoFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray sample = buildMarcRecord(SampleFields);
    QTest::newRow("cut inside the leader") << sample.left(20);
    QTest::newRow("cut inside the directory") << sample.left(40);
    // Leader offset 12 holds the five-digit base address.
    QTest::newRow("base address not digits") << damaged(12, "00a61");
    QTest::newRow("base address blank") << damaged(12, "     ");
    QTest::newRow("base address 0") << damaged(12, "00000");
    // 99937 lies beyond the record's end.
    QTest::newRow("base address beyond the record") << damaged(12, "99937");
    // 24 + 12 + 3 points at the length digits of entry 1, the 200.
    QTest::newRow("length not digits") << damaged(24 + 12 + 3, "00x3");
    // 24 + 12 + 7 points at the start digits of entry 1.
    QTest::newRow("start not digits") << damaged(24 + 12 + 7, "0000-");
    QTest::newRow("text of a different kind") << QByteArray("<html><body>no record</body></html>");
}

void TestMarcParse::malformedRecordHasNoFields()
{
    QFETCH(QByteArray, bytes);
    // Neither form may yield fields. The look-ups then give empty strings, not nullopt.
    for (const MarcRecord &record : {parseMarcRecord(bytes), parseWideMarcRecord(fromGbk(bytes))}) {
        QVERIFY(record.directory.isEmpty());
        QCOMPARE(GetMarcField(record, u"200a,001,210c"_s), QString());
        QCOMPARE(GetMarcItem(MarcContext(), record, 0), QString());
    }
}

void TestMarcParse::fieldPastTheEndIsCut()
{
    // The last field's length reaches 200 bytes past the record's end, and the first field
    // starts past it: the read keeps the others and cuts at the end.
    QFETCH(Form, form);
    // 24 + 2 * 12 + 3 is the length of entry 2, the 210.
    QByteArray bytes = damaged(24 + 2 * 12 + 3, "0237");
    // 24 + 7 is entry 0's start, moved to 9999, well past the data.
    bytes.replace(24 + 7, 5, "09999");
    const MarcRecord record = parseIn(form, bytes);
    QCOMPARE(record.directory.size(), 3);
    // The field that starts past the end stays in the directory with empty text.
    QCOMPARE(record.fieldText(0), QString());
    QCOMPARE(GetMarcField(record, u"200a"_s), u"中国通史"_s);
    QCOMPARE(GetMarcField(record, u"210c"_s), u"人民出版社"_s);
}

// A UNIMARC book whose title field (entry 1) is followed by a field with a subfield e, which a
// title field running on would offer as other title information.
static const QList<TestField> TitledBook{
    {u"001"_s, u"CAL 0123"_s},
    {u"200"_s, u"1 $a中国通史$h第一卷"_s},
    {u"210"_s, u"  $a北京$e北京印刷厂"_s},
};

void TestMarcParse::fieldEndsAtItsTerminator_data()
{
    // Each record has one directory length that runs past the field's terminator; the field
    // must still end there, as in the correct record.
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("marcType");
    QTest::addColumn<QByteArray>("correct");
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QString>("title");

    // The title field is moved last, so its running length reaches the record terminator and the
    // end of the data.
    const QList<TestField> titleLast{TitledBook[0], TitledBook[2], TitledBook[1]};
    const QList<TestField> marc21Book{
        {u"001"_s, u"ocm0123"_s},
        {u"245"_s, u"10$aTitle /$cby someone."_s},
        {u"260"_s, u"  $aPlace :$bPublisher"_s},
    };
    struct Shape
    {
        const char *name;
        QString marcType;
        QList<TestField> fields;
        qsizetype entry;
        int extra; // bytes the length runs on past the terminator
        QString title;
    };
    const QList<Shape> shapes{
        {"into the next field", u"C"_s, TitledBook, 1, 16, u"中国通史.第一卷"_s},
        {"one byte past the terminator", u"C"_s, TitledBook, 1, 1, u"中国通史.第一卷"_s},
        {"into the record terminator", u"C"_s, titleLast, 2, 1, u"中国通史.第一卷"_s},
        {"past the end of the data", u"C"_s, titleLast, 2, 5000, u"中国通史.第一卷"_s},
        {"MARC 21 into the next field", u"U"_s, marc21Book, 1, 20, u"Title /"_s},
    };
    for (const Shape &shape : shapes) {
        const QByteArray correct = buildMarcRecord(shape.fields);
        // Only the one entry's length changes; every start stays as built.
        const QByteArray damaged = withFieldRunningOn(correct, shape.entry, shape.extra);
        for (const Form form : {Form::Narrow, Form::Wide}) {
            QTest::addRow("%s, %s", shape.name, form == Form::Narrow ? "narrow" : "wide")
                << form << shape.marcType << correct << damaged << shape.title;
        }
    }
}

void TestMarcParse::fieldEndsAtItsTerminator()
{
    QFETCH(Form, form);
    QFETCH(QString, marcType);
    QFETCH(QByteArray, correct);
    QFETCH(QByteArray, damaged);
    QFETCH(QString, title);
    MarcRecord record = parseIn(form, damaged);
    MarcRecord reference = parseIn(form, correct);
    record.marc_type = reference.marc_type = marcType;
    // The damaged read must match the correct read field by field, and give the same title.
    QCOMPARE(record.directory.size(), reference.directory.size());
    for (qsizetype k = 0; k < record.directory.size(); ++k)
        QCOMPARE(record.fieldText(k), reference.fieldText(k));
    // With no parameters kind 0 composes the title, so a 200 running on into 210 would add
    // ":北京印刷厂".
    QCOMPARE(GetMarcItem(MarcContext(), record, 0), title);
    QCOMPARE(GetMarcItem(MarcContext(), reference, 0), title);
}

void TestMarcParse::sampleFieldsEndAtTheirTerminators()
{
    // A record written by others whose directory gives eleven fields, from 021 on, a length
    // one byte too long: read by the lengths alone, each would carry its RS and the first
    // byte of the next field.
    QFile file(QStringLiteral(TESTDATA_DIR "/marc/ruby-marc-cp866_unimarc.marc"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const MarcRecord record = parseMarcRecord(bytes);
    // The data area begins at the base address in leader bytes 12 to 16, and directory starts are
    // counted from there.
    const QByteArray data = bytes.mid(record.leader.mid(12, 5).toInt());
    QCOMPARE(record.directory.size(), 17);
    int tooLong = 0;
    for (qsizetype k = 0; k < record.directory.size(); ++k) {
        const MarcDirEntry &entry = record.directory[k];
        // The first RS at or after the start is where the field really ends.
        const qsizetype terminator = data.indexOf(MarcFieldEnd.toLatin1(), entry.start);
        QVERIFY(terminator >= entry.start);
        // start + length - 1 is the last byte the entry claims; beyond the RS it counts as too
        // long.
        if (entry.start + entry.length - 1 > terminator)
            ++tooLong;
        // The parsed text must be exactly the bytes before the RS.
        QCOMPARE(record.fieldText(k), fromGbk(data.mid(entry.start, terminator - entry.start)));
    }
    QCOMPARE(tooLong, 11);
}

void TestMarcParse::fieldCountRoundsTiesToEven_data()
{
    // Six fields (real base address 97) whose base address is rewritten: the count is
    // (base - 25) / 12 rounded to the nearest integer, ties to the even one.
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<int>("count");
    // (61 - 25) / 12 = 3 exactly, and each row below shifts the base address to land on or near a
    // half.
    QTest::newRow("exact 3") << QByteArray("00061") << 3;
    QTest::newRow("2.5 to 2") << QByteArray("00055") << 2;
    QTest::newRow("2.58 to 3") << QByteArray("00056") << 3;
    QTest::newRow("3.5 to 4") << QByteArray("00067") << 4;
    QTest::newRow("4.5 to 4") << QByteArray("00079") << 4;
    QTest::newRow("5.5 to 6") << QByteArray("00091") << 6;
    // (19 - 25) / 12 = -0.5, which rounds to the even 0, so no entry is read.
    QTest::newRow("below 25 rounds to 0") << QByteArray("00019") << 0;
}

void TestMarcParse::fieldCountRoundsTiesToEven()
{
    QFETCH(QByteArray, base);
    QFETCH(int, count);
    QList<TestField> fields;
    for (int i = 0; i < 6; ++i)
        fields.append({u"90"_s + QString::number(i), u"  $a"_s + QString::number(i)});
    // Only the base address changes, so the parser reads fewer or more entries from the same
    // directory bytes.
    const QByteArray bytes = buildMarcRecord(fields).replace(12, 5, base);
    QCOMPARE(parseMarcRecord(bytes).directory.size(), count);
    QCOMPARE(parseWideMarcRecord(fromGbk(bytes)).directory.size(), count);
}

void TestMarcParse::fillsHeaderTextsToTheirWidths()
{
    SelectResult header({{u"marc_type"_s, FieldText},
                         {u"doc_type_code"_s, FieldText},
                         {u"lang_code"_s, FieldText},
                         {u"country_code"_s, FieldText},
                         {u"marc_use_flag"_s, FieldText},
                         {u"cata_oper"_s, FieldText},
                         {u"cata_date"_s, FieldText}});
    header.appendRow(
        {u"Cx"_s, u"a"_s, u"chi"_s, u""_s, u"1"_s, u"operator"_s, u"2017-03-05 10:00"_s});
    MarcRecord record = parseMarcRecord(buildMarcRecord(SampleFields));
    // Each header text is cut or padded with blanks to its width: marc_type 1, doc_type_code 2,
    // lang_code 3, country_code 2, marc_use_flag 1, cata_oper 4, cata_date 10. marc_rec_no is kept
    // as given.
    QVERIFY(fillMarcHeader(record, u"0001'23"_s, header));
    QCOMPARE(record.marc_rec_no, u"0001'23"_s);
    QCOMPARE(record.marc_type, u"C"_s);
    QCOMPARE(record.doc_type_code, u"a "_s);
    QCOMPARE(record.lang_code, u"chi"_s);
    // An empty value becomes blanks of the full width.
    QCOMPARE(record.country_code, u"  "_s);
    QCOMPARE(record.marc_use_flag, u"1"_s);
    QCOMPARE(record.cata_oper, u"oper"_s);
    QCOMPARE(record.cata_date, u"2017-03-05"_s);
    // Filling the header leaves the parsed fields readable.
    QCOMPARE(GetMarcField(record, u"200a"_s), u"中国通史"_s);
}

void TestMarcParse::headerWithoutRowDropsFields()
{
    MarcRecord record = parseMarcRecord(buildMarcRecord(SampleFields));
    // With no row the call returns false and no field can be read afterwards.
    QVERIFY(!fillMarcHeader(record, u"1"_s, SelectResult({{u"marc_type"_s, FieldText}})));
    QCOMPARE(GetMarcField(record, u"200a"_s), QString());
}

// What every read must give, however bad the text: the values that 4 and 5 digits can hold.
static bool isSane(const MarcRecord &record)
{
    // (99999 - 25) / 12 = 8331 entries fit a five-digit base address; one more is allowed for
    // rounding up.
    if (record.directory.size() > (99999 - 25) / 12 + 1)
        return false;
    for (const MarcDirEntry &entry : record.directory) {
        // Starts must fit five digits and lengths four, and neither may be negative.
        if (entry.start < 0 || entry.start > 99999 || entry.length < 0 || entry.length > 9999)
            return false;
    }
    return true;
}

static bool holdsSeparator(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == MarcSubfieldMark || c == MarcFieldEnd || c == MarcRecordEnd;
    });
}

// Every kind of look-up on the record, in UNIMARC and MARC 21 tagging. False when a field
// text holds a terminator or a value any separator: such a value would break the frame of a
// request to the centre.
static bool looksUpCleanly(MarcRecord record)
{
    for (qsizetype k = 0; k < record.directory.size(); ++k) {
        const QString field = record.fieldText(k);
        // No field text may reach its own terminator or the record's.
        if (field.contains(MarcFieldEnd) || field.contains(MarcRecordEnd))
            return false;
    }
    for (const QString &type : {u"C"_s, u"U"_s}) {
        record.marc_type = type;
        for (const QString &code :
             {u"200a"_s, u"001a"_s, u"001"_s, u"4611200a"_s, u"245b"_s, u" 200f"_s, u"210"_s}) {
            if (holdsSeparator(GetMarcField(record, code)))
                return false;
        }
        // Title composition under both types, with no index parameters.
        if (holdsSeparator(GetMarcItem(MarcContext(), record, 0).value_or(QString())))
            return false;
    }
    return true;
}

void TestMarcParse::survivesRandomBytes()
{
    // A fixed seed makes every run the same, and the hex dump in a failure message gives the
    // failing input.
    QRandomGenerator random(29);
    for (int round = 0; round < 3000; ++round) {
        // Sizes from 0 to 599, so many buffers end inside the leader or the directory.
        QByteArray bytes(random.bounded(0, 600), Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        // Every other buffer gets a leader with digits where the base address belongs, so
        // the read reaches the directory.
        if (round % 2 == 0 && bytes.size() > 24)
            bytes.replace(12, 5, QByteArray::number(random.bounded(100000)).rightJustified(5, '0'));
        const MarcRecord narrow = parseMarcRecord(bytes);
        const MarcRecord wide = parseWideMarcRecord(fromGbk(bytes));
        QVERIFY2(isSane(narrow) && isSane(wide), bytes.toHex().constData());
        QVERIFY2(looksUpCleanly(narrow) && looksUpCleanly(wide), bytes.toHex().constData());
    }
}

void TestMarcParse::survivesDamagedRecords()
{
    // Records with a few bytes changed anywhere; a change inside the data area leaves the
    // directory as it was.
    const QByteArray sample = buildMarcRecord(SampleFields);
    const MarcRecord original = parseMarcRecord(sample);
    // The base address of SampleFields: 24 + 3 * 12 + 1 = 61.
    const int base = 61;
    QRandomGenerator random(2709);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = sample;
        bool inDataOnly = true;
        // One to five changes, and the same byte may be hit twice.
        for (int i = random.bounded(1, 6); i > 0; --i) {
            const int at = random.bounded(int(bytes.size()));
            bytes[at] = char(random.bounded(256));
            // A change below 61 touches the leader or the directory, which takes the round out of
            // the directory comparison.
            inDataOnly = inDataOnly && at >= base;
        }
        const MarcRecord narrow = parseMarcRecord(bytes);
        const MarcRecord wide = parseWideMarcRecord(fromGbk(bytes));
        QVERIFY(isSane(narrow));
        QVERIFY(isSane(wide));
        QVERIFY2(looksUpCleanly(narrow) && looksUpCleanly(wide), bytes.toHex().constData());
        if (inDataOnly) {
            // Damage confined to the data area must leave the count, tags, starts and lengths as
            // they were.
            QCOMPARE(narrow.directory.size(), original.directory.size());
            for (qsizetype k = 0; k < narrow.directory.size(); ++k) {
                QCOMPARE(narrow.directory[k].tag.toString(), original.directory[k].tag.toString());
                QCOMPARE(narrow.directory[k].start, original.directory[k].start);
                QCOMPARE(narrow.directory[k].length, original.directory[k].length);
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestMarcParse)
#include "tst_marcparse.moc"
