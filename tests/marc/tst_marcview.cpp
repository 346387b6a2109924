/*
 * Runs the built marcview program as a child process on MARC files that are either written to a
 * temporary directory or taken from the shared samples, then checks its exit code, its standard
 * output split into one entry per record, and its error text. Each output line holds the record
 * number, the composed title, then one column per --field option, separated by tabs. Records are
 * built with buildMarcRecord or buildUtf8MarcRecord and saved through writeFile, which relies on
 * the temporary directory that initTestCase verifies first. When yaz-marcdump is installed, its
 * JSON output is turned into titles by the same composition rules and compared line by line.
 */
#include "common/text/gbk.h"
#include "marcbuilder.h"
#include "programrun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Ends in a slash so sample file names can be appended directly, as in MarcDir + file.
static const QString MarcDir = QStringLiteral(TESTDATA_DIR "/marc/");

// Result of one marcview run: lines holds standard output with one entry per printed line, and
// errors holds standard error as a single string.
struct Run
{
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

static Run runMarcView(const QStringList &arguments)
{
    const ProgramRun program =
        runProgram(QStringLiteral(BINARY_DIR "/apps/marcview/marcview"), arguments);
    Run run{program.exitCode, program.out.split(u'\n'), program.err};
    // Output that ends in a newline splits into one empty last entry. Dropping it turns "a\nb\n"
    // into [a, b] and empty output into an empty list, which rejectsBadArguments relies on.
    if (run.lines.constLast().isEmpty())
        run.lines.removeLast();
    return run;
}

class TestMarcView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsTitleAndFields();
    void readsUtf8Files_data();
    void readsUtf8Files();
    void goesOnAfterABadRecord();
    void keepsOneLinePerRecord();
    void survivesFilesThatAreNotMarc();
    void readsEverySampleFile_data();
    void readsEverySampleFile();
    void rejectsBadArguments_data();
    void rejectsBadArguments();
    void reportsUnreadableFileAndGoesOn();
    void titlesAgreeWithYaz_data();
    void titlesAgreeWithYaz();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
};

void TestMarcView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Fails early with a clear message rather than letting every later test report an unexplained
    // failed run.
    QVERIFY2(QFileInfo::exists(QStringLiteral(BINARY_DIR "/apps/marcview/marcview")),
             "marcview is not built");
}

// Returns the full path of the written file, or an empty string if the file could not be opened or
// fully written.
QString TestMarcView::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

// UNIMARC record whose 200 field uses every title part. $a comes first, then $h and $i as .h,i,
// then $e after a colon, giving 中国通史.第一卷,远古:修订本. $f is not part of the title and only shows up as
// a requested field.
static const QList<TestField> ChineseBook{
    {u"001"_s, u"CAL 0123"_s},
    {u"200"_s, u"1 $a中国通史$h第一卷$i远古$e修订本$f范文澜著"_s},
    {u"701"_s, u" 0$a范文澜"_s},
};

void TestMarcView::printsTitleAndFields()
{
    const QString file =
        writeFile(u"book.iso"_s, buildMarcRecord(ChineseBook) +
                                     buildMarcRecord({{u"245"_s, u"10$aEnglish$bsub"_s}}));
    // Each --field adds exactly one column, even when it names several subfields: 999a, 200f comes
    // out empty here, while 200f alone gives 范文澜著. The second record is MARC 21, so read without
    // --type it yields an empty title and three empty columns.
    const Run run = runMarcView(
        {u"--field"_s, u"701a"_s, u"--field"_s, u"999a, 200f"_s, u"--field"_s, u"200f"_s, file});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList({u"1\t中国通史.第一卷,远古:修订本\t范文澜\t\t范文澜著"_s,
                                     u"2\t\t\t\t"_s}));
    // With --type 1 the title is 245 $a and $b joined by a space, and the UNIMARC record gets an
    // empty title.
    const Run marc21 = runMarcView({u"--type"_s, u"1"_s, file});
    QCOMPARE(marc21.lines, QStringList({u"1\t"_s, u"2\tEnglish sub"_s}));
}

// Records that others write in UTF-8; the directory counts their UTF-8 bytes.
static const QList<TestField> WideCharacters{
    {u"200"_s, u"1 $aCafé 😀 Ωmega őz\u200Bx$eSüß"_s},
    {u"701"_s, u" 0$a范文澜"_s},
};

void TestMarcView::readsUtf8Files_data()
{
    QTest::addColumn<QList<TestField>>("fields");
    QTest::addColumn<QString>("line");
    // A Chinese character takes three bytes in UTF-8 but two in GBK. Reading the directory lengths
    // as GBK widths would therefore cut these fields short.
    QTest::newRow("chinese, wider in UTF-8 than in GBK")
        << ChineseBook << u"1\t中国通史.第一卷,远古:修订本\t范文澜"_s;
    // The emoji, the zero-width space and characters without a GBK form must come through
    // unchanged.
    QTest::newRow("characters GBK lacks or drops")
        << WideCharacters << u"1\tCafé 😀 Ωmega őz\u200Bx:Süß\t范文澜"_s;
}

void TestMarcView::readsUtf8Files()
{
    QFETCH(QList<TestField>, fields);
    QFETCH(QString, line);
    const QString file = writeFile(u"utf8.iso"_s, buildUtf8MarcRecord(fields));
    const Run run = runMarcView({u"--encoding"_s, u"utf-8"_s, u"--field"_s, u"701a"_s, file});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList({line}));
}

void TestMarcView::goesOnAfterABadRecord()
{
    QByteArray broken = buildMarcRecord(ChineseBook);
    // Leader bytes 12 to 16 hold the base address of data. A non-digit there leaves the middle
    // record unreadable, yet marcview must still print a numbered empty line for it.
    broken.replace(12, 5, "x0061");
    // The newline and the CRLF between records check that whitespace after a terminator does not
    // change the count of three records.
    const QString file = writeFile(u"mixed.iso"_s, buildMarcRecord(ChineseBook) + broken + "\n" +
                                                       buildMarcRecord(ChineseBook) + "\r\n");
    const Run run = runMarcView({u"--field"_s, u"001a"_s, file});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, QStringList({u"1\t中国通史.第一卷,远古:修订本\tCAL 0123"_s, u"2\t\t"_s,
                                     u"3\t中国通史.第一卷,远古:修订本\tCAL 0123"_s}));
}

void TestMarcView::keepsOneLinePerRecord()
{
    const QString file =
        writeFile(u"controls.iso"_s, buildMarcRecord({{u"200"_s, u"1 $aA\tB\r\nC$eD\nE"_s}}));
    const Run run = runMarcView({u"--field"_s, u"200"_s, file});
    // Tab, CR and LF each become one space so a record stays on one line: A\tB\r\nC turns into A B
    // C. In the whole-field column, subfields are joined by spaces and the indicators are left
    // out.
    QCOMPARE(run.lines, QStringList({u"1\tA B  C:D E\tA B  C D E"_s}));
}

void TestMarcView::survivesFilesThatAreNotMarc()
{
    // A fixed seed keeps the noise identical on every run, so any failure can be reproduced.
    QRandomGenerator random(1709);
    QByteArray noise(200000, Qt::Uninitialized);
    for (char &byte : noise)
        byte = char(random.bounded(256));
    const QString noiseFile = writeFile(u"noise.bin"_s, noise);
    const QString textFile = writeFile(u"text.txt"_s, "just some text\nover two lines\n");
    const QString emptyFile = writeFile(u"empty.iso"_s, {});
    for (const QString &encoding : {u"gbk"_s, u"utf-8"_s}) {
        const Run run = runMarcView({u"--encoding"_s, encoding, u"--field"_s, u"200a,001"_s,
                                     noiseFile, textFile, emptyFile});
        QCOMPARE(run.exitCode, 0);
        // Each 0x1d byte in the noise ends one candidate record, giving that count plus one
        // pieces. The text file adds one line and the empty file adds none.
        QCOMPARE(run.lines.size(), noise.count('\x1d') + 1 + 1);
        // The last line is the text file's record, numbered on from the noise records, with an
        // empty title and an empty field.
        QCOMPARE(run.lines.constLast(), u"%1\t\t"_s.arg(run.lines.size()));
    }
}

void TestMarcView::readsEverySampleFile_data()
{
    // Record counts as yaz-marcdump reads them (the two it cannot read hold one record each).
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("records");
    const QList<std::pair<QString, int>> files{
        {u"pymarc-testunimarc.dat"_s, 1},
        {u"marc4s-rusmarc-utf8-galsworthy-example.iso"_s, 36},
        {u"marc4s-rusmarc-utf8-example.iso"_s, 1},
        {u"ruby-marc-cp866_unimarc.marc"_s, 1},
        {u"pymarc-marc.dat"_s, 20},
        {u"pymarc-1251.dat"_s, 6},
        {u"yaz-marccol1.u8.marc"_s, 19},
        {u"yaz-marccol3.u8.marc"_s, 1},
        {u"marc4j-chinese_mangled_multibyte.mrc"_s, 4},
        {u"pymarc-utf8_invalid.mrc"_s, 1},
        {u"yaz-marc1.marc"_s, 1},
        {u"pymarc-bad_records.mrc"_s, 8},
        {u"marc4j-bad_oversize_field_bad_directory.mrc"_s, 5},
        {u"marc4j-datos-20161010-slice.mrc"_s, 1},
        {u"yaz-marc4.marc"_s, 1},
    };
    for (const auto &[file, records] : files)
        QTest::newRow(qPrintable(file)) << file << records;
}

void TestMarcView::readsEverySampleFile()
{
    QFETCH(QString, file);
    QFETCH(int, records);
    // Both MARC types and both encodings must find the same number of records in each file,
    // malformed ones included.
    for (const QString &type : {u"0"_s, u"1"_s}) {
        for (const QString &encoding : {u"gbk"_s, u"utf-8"_s}) {
            const Run run = runMarcView({u"--type"_s, type, u"--encoding"_s, encoding, u"--field"_s,
                                         u"001a,4611200a"_s, MarcDir + file});
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.lines.size(), records);
            for (int i = 0; i < records; ++i) {
                QVERIFY(run.lines[i].startsWith(QString::number(i + 1) + u'\t'));
                // Exactly two tabs means number, title and one field column, so no control
                // character inside a field may split or widen a line.
                QCOMPARE(run.lines[i].count(u'\t'), 2);
            }
        }
    }
}

void TestMarcView::rejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString file = MarcDir + u"pymarc-marc.dat"_s;
    QTest::newRow("no file") << QStringList() << u"no FILE given"_s;
    QTest::newRow("type 2") << QStringList{u"--type"_s, u"2"_s, file} << u"--type"_s;
    QTest::newRow("type not a number") << QStringList{u"--type"_s, u"x"_s, file} << u"--type"_s;
    QTest::newRow("unknown encoding")
        << QStringList{u"--encoding"_s, u"latin1"_s, file} << u"--encoding"_s;
    QTest::newRow("unknown option") << QStringList{u"--title"_s, file} << u"title"_s;
    QTest::newRow("option without value") << QStringList{u"--field"_s} << u"field"_s;
}

void TestMarcView::rejectsBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = runMarcView(arguments);
    // Exit code 2 marks bad usage. Nothing goes to standard output, and the usage text goes to
    // standard error.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.lines.isEmpty());
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    QVERIFY(run.errors.contains(u"usage: marcview"_s));
}

void TestMarcView::reportsUnreadableFileAndGoesOn()
{
    const QString good = writeFile(u"good.iso"_s, buildMarcRecord(ChineseBook));
    const QString missing = m_dir.filePath(u"missing.iso"_s);
    // The missing file and the directory are both unreadable. The good file between them must
    // still be printed, and the exit code becomes 1 rather than 0.
    const Run run = runMarcView({missing, good, m_dir.path()});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines, QStringList({u"1\t中国通史.第一卷,远古:修订本"_s}));
    QVERIFY2(run.errors.contains(u"cannot read "_s + missing), qPrintable(run.errors));
    QVERIFY2(run.errors.contains(u"cannot read "_s + m_dir.path()), qPrintable(run.errors));
}

// yaz-marcdump's JSON output: one object per record, written one after the other.
static QJsonArray yazRecords(const QString &file)
{
    QProcess yaz;
    yaz.start(u"yaz-marcdump"_s, {u"-o"_s, u"json"_s, file});
    // A timeout or a failed run gives an empty array, which then fails the line-count comparison
    // in titlesAgreeWithYaz unless marcview also printed nothing.
    if (!yaz.waitForFinished(60000) || yaz.exitCode() != 0)
        return {};
    QByteArray json = yaz.readAllStandardOutput().trimmed();
    // yaz separates its objects only by newlines. Turning each }\n{ into },{ and adding brackets
    // lets them all parse as one JSON array.
    json.replace("}\n{", "},{");
    return QJsonDocument::fromJson('[' + json + ']').array();
}

// The first non-empty first occurrence of code among the fields tagged tag; a field with no
// subfields at all ends the search.
static QString yazSubfield(const QJsonArray &fields, const QString &tag, const QString &code)
{
    for (const QJsonValue &field : fields) {
        if (!field.toObject().contains(tag))
            continue;
        const QJsonArray subfields = field[tag][u"subfields"_s].toArray();
        if (subfields.isEmpty())
            return {};
        for (const QJsonValue &subfield : subfields) {
            if (subfield.toObject().contains(code)) {
                const QString value = subfield[code].toString();
                if (!value.isEmpty())
                    return value;
                // The first occurrence of the code in this field is empty, so later occurrences in
                // the same field are ignored and the next field with the tag is tried.
                break;
            }
        }
    }
    return {};
}

static QString yazTitle(const QJsonObject &record, int marcType)
{
    const QJsonArray fields = record[u"fields"_s].toArray();
    const auto value = [&](const QString &tag, const QString &code) {
        return yazSubfield(fields, tag, code);
    };
    QString title;
    // MARC 21 titles are 245 $a, then $b, $n and $p, each preceded by a space when present, as in
    // English sub.
    if (marcType == 1) {
        title = value(u"245"_s, u"a"_s);
        for (const QString &code : {u"b"_s, u"n"_s, u"p"_s}) {
            if (!value(u"245"_s, code).isEmpty())
                title += u' ' + value(u"245"_s, code);
        }
        return title;
    }
    const QString h = value(u"200"_s, u"h"_s);
    const QString i = value(u"200"_s, u"i"_s);
    const QString e = value(u"200"_s, u"e"_s);
    title = value(u"200"_s, u"a"_s);
    // With h 第一卷 and i 远古 this adds .第一卷,远古. When only one of them is present, it follows the dot
    // with no comma.
    if (!h.isEmpty() && !i.isEmpty())
        title += u'.' + h + u',' + i;
    else if (!h.isEmpty() || !i.isEmpty())
        title += u'.' + h + i;
    // For ChineseBook this completes 中国通史.第一卷,远古:修订本.
    if (!e.isEmpty())
        title += u':' + e;
    return title;
}

// Whether yaz and marcview see the same text: in GBK mode a plain ASCII record (yaz keeps other
// bytes as they are); in UTF-8 mode every record.
static bool readsAlike(const QByteArray &bytes, bool utf8)
{
    // In GBK mode, any byte of 0x80 or above means the two programs decode the record differently,
    // so that record is skipped rather than compared.
    return utf8 || std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

void TestMarcView::titlesAgreeWithYaz_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("marcType");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("atLeast");
    // atLeast is the minimum number of records that readsAlike must let through, so a file whose
    // records are all skipped still fails.
    QTest::newRow("MARC 21, ASCII") << MarcDir + u"pymarc-marc.dat"_s << 1 << false << 20;
    QTest::newRow("MARC 21, MARC-8 bytes")
        << MarcDir + u"marc4j-chinese_mangled_multibyte.mrc"_s << 1 << false << 3;
    QTest::newRow("UNIMARC, UTF-8 Cyrillic")
        << MarcDir + u"marc4s-rusmarc-utf8-galsworthy-example.iso"_s << 0 << true << 36;
    QTest::newRow("UNIMARC, UTF-8 Chinese and characters GBK lacks")
        << writeFile(u"utf8.iso"_s,
                     buildUtf8MarcRecord(ChineseBook) + buildUtf8MarcRecord(WideCharacters))
        << 0 << true << 2;

    // Title fields whose directory length runs past their terminator: into the next field, by
    // one byte, into the record terminator. yaz ends a field at its terminator.
    const QList<TestField> unimarc{{u"001"_s, u"CAL 0123"_s},
                                   {u"200"_s, u"1 $aTitle$hOne"_s},
                                   {u"210"_s, u"  $aPlace$eMaker"_s}};
    const QList<TestField> titleLast{unimarc[0], unimarc[2], unimarc[1]};
    // The three records follow the three cases above, in order. titleLast moves 200 to the end so
    // that its extra byte reaches the record terminator.
    const QByteArray damaged = withFieldRunningOn(buildMarcRecord(unimarc), 1, 13) +
                               withFieldRunningOn(buildMarcRecord(unimarc), 1, 1) +
                               withFieldRunningOn(buildMarcRecord(titleLast), 2, 1);
    QTest::newRow("UNIMARC, lengths past the terminator")
        << writeFile(u"long200.iso"_s, damaged) << 0 << false << 3;
    const QList<TestField> marc21{{u"245"_s, u"10$aTitle /$cby someone."_s},
                                  {u"260"_s, u"  $aPlace :$bPublisher"_s}};
    QTest::newRow("MARC 21, length into the next field")
        << writeFile(u"long245.iso"_s, withFieldRunningOn(buildMarcRecord(marc21), 0, 20)) << 1
        << false << 1;
}

void TestMarcView::titlesAgreeWithYaz()
{
    if (QStandardPaths::findExecutable(u"yaz-marcdump"_s).isEmpty()) {
        // Under CI the tool is required, so its absence fails the test instead of silently
        // skipping the comparison.
        if (!qEnvironmentVariableIsEmpty("CI"))
            QFAIL("yaz-marcdump is missing");
        QSKIP("yaz-marcdump is missing");
    }
    QFETCH(QString, path);
    QFETCH(int, marcType);
    QFETCH(bool, utf8);
    QFETCH(int, atLeast);
    QFile input(path);
    QVERIFY(input.open(QIODevice::ReadOnly));
    // The pieces between terminators line up with yaz's records by index. Trimming drops a
    // trailing newline so it does not form an extra piece.
    const QList<QByteArray> records = input.readAll().trimmed().split('\x1d');
    const QJsonArray yaz = yazRecords(path);
    const Run run = runMarcView({u"--type"_s, QString::number(marcType), u"--encoding"_s,
                                 utf8 ? u"utf-8"_s : u"gbk"_s, path});
    QCOMPARE(run.exitCode, 0);
    // Both programs must agree on the number of records before any title is compared.
    QCOMPARE(run.lines.size(), yaz.size());
    int compared = 0;
    for (qsizetype i = 0; i < yaz.size(); ++i) {
        if (!readsAlike(records[i], utf8))
            continue;
        const QString expected = yazTitle(yaz[i].toObject(), marcType);
        // No --field is passed, so each line is just the number and the title.
        QCOMPARE(run.lines[i], QString::number(i + 1) + u'\t' + expected);
        ++compared;
    }
    // Reports the actual count when fewer records than atLeast were compared.
    QVERIFY2(compared >= atLeast, qPrintable(QString::number(compared)));
}

QTEST_GUILESS_MAIN(TestMarcView)
#include "tst_marcview.moc"
