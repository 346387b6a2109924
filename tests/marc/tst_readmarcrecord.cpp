/*
 * Loads records from the shared MARC samples into the marc and marc_data tables, on SQLite and
 * PostgreSQL and in narrow or wide storage. It then reads each record back through the library's
 * own connection and checks that its composed title equals the one parsed from the file.
 * sampleRecords keeps only records that survive a GBK round trip and have a title. smallPieces
 * cuts each record text into pieces of a given GBK byte width, and titlesAgreeWithTheFile stores
 * three pieces per row before connecting and reading.
 */
#include "common/report/config.h"
#include "common/report/database.h"
#include "common/text/gbk.h"
#include "db/schema.h"
#include "fixedclock.h"
#include "libraryfixture.h"
#include "marc/marcdatabase.h"
#include "marc/marcitem.h"
#include "marc/marcparse.h"
#include "recordingpresenter.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets the backend and storage enums serve as QTest data columns.
Q_DECLARE_METATYPE(TestDatabase::Backend)
Q_DECLARE_METATYPE(MarcStorage)

namespace {

struct SampleRecord
{
    // Record number, R0001 upward, which links the marc row to its marc_data rows.
    QString no;
    QString marcType; // "C" UNIMARC, "U" MARC 21
    QString text;     // the record as the database holds it
    QString title;    // the composed title read straight from the file's bytes
};

// Records of the shared samples whose bytes survive GBK decoding and encoding unchanged, so
// the database holds exactly the file's record.
QList<SampleRecord> sampleRecords()
{
    const QList<std::pair<QString, QString>> files = {
        {u"pymarc-marc.dat"_s, u"U"_s},
        {u"yaz-marccol1.u8.marc"_s, u"U"_s},
        {u"marc4s-rusmarc-utf8-galsworthy-example.iso"_s, u"C"_s},
        {u"pymarc-testunimarc.dat"_s, u"C"_s},
    };
    const MarcContext noIndex;
    QList<SampleRecord> records;
    for (const auto &[name, type] : files) {
        QFile file(QStringLiteral(TESTDATA_DIR "/marc/") + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &piece : file.readAll().split('\x1d')) {
            // split drops the 0x1d terminator, so it is put back here. The piece after the last
            // terminator then becomes a single byte, which the size check skips.
            const QByteArray bytes = piece.trimmed() + '\x1d';
            const QString text = fromGbk(bytes);
            // A record whose bytes change after fromGbk and toGbk would be stored differently from
            // the file, so its title could not be compared.
            if (bytes.size() < 30 || toGbk(text) != bytes)
                continue;
            MarcRecord parsed = parseMarcRecord(bytes);
            parsed.marc_type = type;
            const QString title = GetMarcItem(noIndex, parsed, 0).value_or(QString());
            if (title.isEmpty())
                continue;
            // Numbers follow the count of kept records: the first is R0001, the twelfth R0012.
            records.append(
                {u"R%1"_s.arg(records.size() + 1, 4, 10, QChar(u'0')), type, text, title});
        }
    }
    return records;
}

// Cuts a record text into small pieces (never inside a GBK double-byte character or a
// surrogate pair) so that one record spans several columns and rows.
QStringList smallPieces(const QString &text, int bytesPerPiece)
{
    QStringList pieces;
    QString piece;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate is kept with the next unit as one character. One at the very end of the
        // text is taken alone.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const QString unit = text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
        const int width = int(toGbk(unit).size());
        // A new piece starts only when the current one is not empty, so a unit wider than
        // bytesPerPiece still gets its own piece. With 40, holding 39 bytes with a two-byte
        // Chinese character next gives 41, so the 39 bytes are closed off first.
        if (bytes + width > bytesPerPiece && !piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
            bytes = 0;
        }
        piece += unit;
        bytes += width;
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

} // namespace

// Catalogue records written by others, stored in both forms on both backends, read back as
// the programs read them.
class TestReadMarcRecord : public QObject
{
    Q_OBJECT

private slots:
    void titlesAgreeWithTheFile_data();
    void titlesAgreeWithTheFile();
};

void TestReadMarcRecord::titlesAgreeWithTheFile_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<MarcStorage>("storage");
    QTest::addColumn<int>("pieceBytes"); // small: many rows; large: columns read in 500s
    for (const auto backend : {TestDatabase::SQLite, TestDatabase::PostgreSQL}) {
        const QByteArray name = TestDatabase::backendName(backend).toLatin1();
        QTest::newRow(QByteArray(name + " narrow").constData())
            << backend << MarcStorage::Narrow << 40;
        QTest::newRow(QByteArray(name + " wide").constData()) << backend << MarcStorage::Wide << 40;
        QTest::newRow(QByteArray(name + " wide, long pieces").constData())
            << backend << MarcStorage::Wide << 1900;
    }
}

void TestReadMarcRecord::titlesAgreeWithTheFile()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(MarcStorage, storage);
    QFETCH(int, pieceBytes);
    REQUIRE_BACKEND(backend);
    const QList<SampleRecord> records = sampleRecords();
    // Guards against the filters in sampleRecords quietly dropping most of the samples.
    QVERIFY2(records.size() >= 50, qPrintable(QString::number(records.size())));

    OpenTestDatabase fixture(backend);
    QCOMPARE(fixture.error(), u""_s);
    QString error;
    QVERIFY2(createLibrarySchema(fixture.db(), storage, &error), qPrintable(error));
    QSqlQuery insert(fixture.db());
    for (const SampleRecord &record : records) {
        QVERIFY(insert.exec(u"INSERT INTO marc (marc_rec_no, marc_type) VALUES ('%1', '%2')"_s.arg(
            record.no, record.marcType)));
        const QStringList pieces = smallPieces(record.text, pieceBytes);
        // Pieces go three per row into marc01 to marc03, with data_serial counting from 1. Seven
        // pieces fill rows 1 and 2 and put the seventh into row 3, whose last two columns get NULL
        // strings.
        for (qsizetype row = 0; row * 3 < pieces.size(); ++row) {
            insert.prepare(u"INSERT INTO marc_data (marc_rec_no, data_serial, marc01, marc02, "
                           u"marc03) VALUES (?, ?, ?, ?, ?)"_s);
            insert.addBindValue(record.no);
            insert.addBindValue(int(row + 1));
            for (qsizetype c = 0; c < 3; ++c) {
                const qsizetype at = row * 3 + c;
                insert.addBindValue(at < pieces.size() ? QVariant(pieces[at])
                                                       : QVariant(QMetaType::fromType<QString>()));
            }
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
    }

    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    lib.configFile = fixture.database().writeConfig();
    // Both setup calls must return 0. unicodeMarc must then report wide storage exactly when the
    // schema was created wide.
    QCOMPARE(LIB_InitIniFile(lib), qint16(0));
    QCOMPARE(LIB_DB_Connect(lib), qint16(0));
    QCOMPARE(lib.session.unicodeMarc(), storage == MarcStorage::Wide);

    const MarcContext noIndex;
    for (const SampleRecord &record : records) {
        const MarcRecord read = ReadMarcRecord(lib, record.no);
        QCOMPARE(read.marc_rec_no, record.no);
        QCOMPARE(GetMarcItem(noIndex, read, 0).value_or(u"<none>"_s), record.title);
    }
    // A record number without data reads as a record without fields.
    QVERIFY(ReadMarcRecord(lib, u"NONE"_s).directory.isEmpty());
}

QTEST_GUILESS_MAIN(TestReadMarcRecord)
#include "tst_readmarcrecord.moc"
