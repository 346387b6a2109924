/*
 * Tests fillDemoData, which fills a schema made by createLibrarySchema with generated demo
 * content, on SQLite and PostgreSQL. Each test opens an OpenTestDatabase and fills it through
 * fill(). The rows are then checked against the selects other parts of the program issue, against
 * the DemoSummary counts, across backends and seeds, across the narrow and wide MARC storage forms
 * and against yaz-marcdump. Refused options and a second fill are expected to leave the database
 * as it was.
 */
#include "centre/registration.h"
#include "common/report/referencedata.h"
#include "common/text/gbk.h"
#include "db/demodata.h"
#include "db/marcpieces.h"
#include "db/schema.h"
#include "libraryfixture.h"
#include "sync/runstatements.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets the backend be a data column in the per-backend tests.
Q_DECLARE_METATYPE(TestDatabase::Backend)

namespace {

// Code point 29 is expected at the end of every assembled MARC record.
const QChar GroupSeparator(29);

// Makes an SQL string literal by doubling quotes: O'Neil becomes 'O''Neil'.
QString quoted(const QString &text)
{
    return u'\'' + QString(text).replace(u"'"_s, u"''"_s) + u'\'';
}

// The readers of the demo's universal-card type (5) that a run selects, without a date window.
ReaderSelection cardReaders(const QString &localId)
{
    // Only the type and local identifier are set. Tests copy this selection and change one field
    // at a time.
    ReaderSelection selection;
    selection.cardReaderType = 5;
    selection.localId = localId;
    return selection;
}

// Reads each of marc01 to marc03 as four slices: characters 1–500, 501–1000, 1001–1500 and the
// rest, which makes twelve columns per row. Joining the slices in order, with NULL as empty, must
// give back the record.
QString wideRecordSelect(const QString &recordNo)
{
    QStringList slices;
    for (const QString &column : {u"marc01"_s, u"marc02"_s, u"marc03"_s}) {
        slices << u"substr("_s + column + u",1,500)"_s << u"substr("_s + column + u",501,500)"_s
               << u"substr("_s + column + u",1001,500)"_s << u"substr("_s + column + u",1501)"_s;
    }
    return u"SELECT "_s + slices.join(u',') + u" FROM marc_data WHERE marc_rec_no="_s +
           quoted(recordNo) + u" ORDER BY data_serial"_s;
}

// Gives an empty string on success, else the fixture's error or a prefixed message, so callers can
// join two results and test them in one check.
QString fill(OpenTestDatabase &fixture, const DemoOptions &options, DemoSummary *summary)
{
    if (!fixture.error().isEmpty())
        return fixture.error();
    QString error;
    if (!createLibrarySchema(fixture.db(), options.storage, &error))
        return u"schema: "_s + error;
    if (!fillDemoData(fixture.db(), options, summary, &error))
        return u"demo data: "_s + error;
    return {};
}

// Every row of a table as one sorted list of texts, independent of backend and row order.
QStringList tableDump(const QSqlDatabase &db, const QString &table, QString *error)
{
    QStringList lines;
    // Rows are joined with '|' and sorted, so the order a backend returns rows in does not matter.
    for (const QStringList &row : selectRows(db, u"SELECT * FROM "_s + table, error))
        lines.append(row.join(u'|'));
    lines.sort();
    return lines;
}

// The record texts by record number, assembled from marc_data in data_serial order.
QMap<QString, QString> assembledRecords(const QSqlDatabase &db, QString *error)
{
    QMap<QString, QString> records;
    const QList<QStringList> rows = selectRows(
        db,
        u"SELECT marc_rec_no, marc01, marc02, marc03 FROM marc_data ORDER BY marc_rec_no, data_serial"_s,
        error);
    // Rows arrive ordered by record and data_serial, so appending the non-NULL columns in column
    // order rebuilds each record's text.
    for (const QStringList &row : rows) {
        for (int column = 1; column <= 3; ++column) {
            if (row[column] != u"<null>"_s)
                records[row[0]] += row[column];
        }
    }
    return records;
}

} // namespace

class TestDemoData : public QObject
{
    Q_OBJECT

private slots:
    void answersTheStartupSelects_data();
    void answersTheStartupSelects();
    void readerSelectionMatchesTheSummary_data();
    void readerSelectionMatchesTheSummary();
    void loansAnswerTheRunsSelects_data();
    void loansAnswerTheRunsSelects();
    void sameSeedSameContentOnBothBackends();

    void piecesRespectTheStorageForm();
    void wideRecordsReadBackInSlices();
    void marcRecordsParseWithYaz();

    void refusesBadOptions_data();
    void refusesBadOptions();
    void secondFillChangesNothing_data();
    void secondFillChangesNothing();

private:
    static void addBackends();
};

void TestDemoData::addBackends()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("sqlite") << TestDatabase::SQLite;
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
}

void TestDemoData::answersTheStartupSelects_data()
{
    addBackends();
}

void TestDemoData::answersTheStartupSelects()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    OpenTestDatabase fixture(backend);
    DemoOptions options;
    options.readers = 40;
    options.localId = u"LJ0750"_s;
    options.centreAddress = u"http://centre.example:8080/tyz/"_s;
    // Type 3 is expected back as parameter 28 in two digits, "03".
    options.cardReaderType = 3;
    const QString problem = fill(fixture, options, nullptr);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QSqlDatabase &db = fixture.db();
    QString error;

    const QList<QStringList> messages =
        selectRows(db, u"SELECT msg_id, msg_content FROM msg_mst ORDER BY msg_id DESC"_s, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QMap<QString, QString> catalogue;
    for (const QStringList &row : messages) {
        // Every message code has six characters and starts with E, I, W, Q or S.
        QCOMPARE(row[0].size(), 6);
        QVERIFY2(u"EIWQS"_s.contains(row[0][0]), qPrintable(row[0]));
        QVERIFY2(!row[1].isEmpty(), qPrintable(row[0]));
        catalogue.insert(row[0], row[1]);
    }
    for (const QString &code : {u"QCM300"_s, u"ICM300"_s, u"ECM002"_s, u"ECM010"_s, u"ECM011"_s,
                                u"ECM012"_s, u"ECM204"_s, u"ECM205"_s, u"ECM206"_s})
        QVERIFY2(catalogue.contains(code), qPrintable(code));
    // The message texts must keep these markers as literal text.
    QVERIFY(catalogue.value(u"ECM012"_s).contains(u"\\N"_s));
    QVERIFY(catalogue.value(u"ECM204"_s).contains(u"%S"_s));

    const QList<QStringList> parameters = selectRows(
        db, u"SELECT sys_para_code,sys_para_value FROM sys_comm_para ORDER BY sys_para_code"_s,
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Exactly 29 parameters, coded "01" to "29" with zero padding, so after the ORDER BY, position
    // n holds code n.
    QCOMPARE(parameters.size(), 29);
    for (int position = 1; position <= 29; ++position)
        QCOMPARE(parameters[position - 1][0], QString::number(position).rightJustified(2, u'0'));
    const auto value = [&parameters](int position) { return parameters[position - 1][1]; };
    QVERIFY(!value(1).isEmpty());
    // Parameters 3, 4 and 7 are flags, and the next group must parse as numbers.
    for (int position : {3, 4, 7})
        QVERIFY2(value(position) == u"0"_s || value(position) == u"1"_s,
                 qPrintable(value(position)));
    for (int position : {5, 6, 8, 9, 10, 12}) {
        bool number = false;
        value(position).toDouble(&number);
        QVERIFY2(number, qPrintable(value(position)));
    }
    QVERIFY(value(14).contains(u','));
    // Parameter 24 exists by name but carries an empty value.
    QCOMPARE(value(24), u""_s);
    QCOMPARE(selectRows(db, u"SELECT sys_para_name FROM sys_comm_para WHERE sys_para_code = '24'"_s,
                        &error),
             (QList<QStringList>{{u"无线外采"_s}}));
    QCOMPARE(value(25), options.centreAddress);
    QVERIFY(!value(26).isEmpty());
    QCOMPARE(value(27), options.localId);
    QCOMPARE(value(28), u"03"_s);
    QCOMPARE(value(29), u"1"_s);

    // The code tables as the programs load them (the library's own location is empty).
    const QStringList codeTables = codeTableStatements(u""_s);
    // 19 statements. Statements 17 and 18 may return nothing; each of the others must return at
    // least one row.
    QCOMPARE(codeTables.size(), 19);
    for (qsizetype i = 0; i < codeTables.size(); ++i) {
        const QList<QStringList> rows = selectRows(db, codeTables[i], &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(i >= 17 || !rows.isEmpty(), qPrintable(codeTables[i]));
    }
    // Statement 13 lists reader types, and the configured type "03" must be among them.
    const QList<QStringList> readerTypes = selectRows(db, codeTables[13], &error);
    QVERIFY(std::any_of(readerTypes.cbegin(), readerTypes.cend(),
                        [](const QStringList &row) { return row[0] == u"03"_s; }));

    // The MARC index parameters: use types 0 and 1 per MARC type, then 2 and 3, then stop words.
    for (int useType : {0, 1}) {
        for (int marcType = 0; marcType <= 3; ++marcType) {
            const QList<QStringList> rows =
                selectRows(db,
                           u" SELECT marc_idx_grp,marc_idx_grp_name,stopword_flag,marc_field   "
                           u"FROM marc_idx_para "
                           u"  WHERE marc_type_id="_s +
                               quoted(QString::number(marcType)) + u"    AND use_type="_s +
                               quoted(QString::number(useType)) + u"  ORDER BY marc_idx_grp"_s,
                           &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // MARC types 0 and 1 have index parameters for use types 0 and 1; types 2 and 3 have
            // none.
            QCOMPARE(rows.isEmpty(), marcType >= 2);
            if (useType == 1 && marcType < 2)
                QVERIFY2(rows.size() > 10, "the title and upload texts read positions up to 10");
            for (const QStringList &row : rows)
                QVERIFY(row[0].size() == 2 && !row[3].isEmpty());
        }
    }
    for (int useType : {2, 3}) {
        QVERIFY(!selectRows(db,
                            u"SELECT marc_idx_grp,marc_field FROM marc_idx_para WHERE use_type="_s +
                                quoted(QString::number(useType)),
                            &error)
                     .isEmpty());
    }
    const QList<QStringList> stopwords = selectRows(
        db, u" SELECT stopword_cont,stopword_type    FROM stopword  ORDER BY stopword_type"_s,
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // At least four stop words are expected.
    QVERIFY(stopwords.size() >= 4);
}

void TestDemoData::readerSelectionMatchesTheSummary_data()
{
    addBackends();
}

void TestDemoData::readerSelectionMatchesTheSummary()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    OpenTestDatabase fixture(backend);
    DemoOptions options;
    options.readers = 300;
    DemoSummary summary;
    const QString problem = fill(fixture, options, &summary);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QSqlDatabase &db = fixture.db();
    const QString localId = options.localId;
    QString error;
    const auto count = [&](const QString &sql) {
        // Wraps any select in a count(*) subquery, so readerSelect's text can be counted as it
        // stands.
        return selectCount(db, u"SELECT count(*) FROM ("_s + sql + u") s"_s, &error);
    };

    QCOMPARE(summary.readers, 300);
    QCOMPARE(count(u"SELECT cert_id FROM reader"_s), 300);
    QCOMPARE(count(u"SELECT cert_id FROM reader WHERE redr_type_code = '05'"_s),
             summary.cardReaders);
    // Of 300 readers, the card readers (type 05) are expected to number more than 150 and fewer
    // than 210.
    QVERIFY(summary.cardReaders > 150 && summary.cardReaders < 210);

    const ReaderSelection valid = cardReaders(localId);
    const int selected = count(readerSelect(valid));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(selected, summary.validCardReaders);
    // At least one card reader is left out of the valid selection, and the check below shows
    // cancelled readers are among those left out.
    QVERIFY(selected > 0 && selected < summary.cardReaders);

    ReaderSelection withCancelled = valid;
    withCancelled.includeCancelled = true;
    const int all = count(readerSelect(withCancelled));
    // Even with cancelled readers included, some card readers are still not selected.
    QVERIFY(all > selected && all < summary.cardReaders);

    ReaderSelection otherLibrary = valid;
    // Restricting to another library must keep only readers whose code02 names that library.
    otherLibrary.library = u"44010002"_s;
    const QList<QStringList> otherCodes = selectRows(
        db,
        u"SELECT code02 FROM reader a WHERE a.cert_id IN ("_s + readerSelect(otherLibrary) + u")"_s,
        &error);
    QVERIFY(!otherCodes.isEmpty() && otherCodes.size() < selected);
    for (const QStringList &row : otherCodes)
        QCOMPARE(row[0], u"SYS-44010002"_s);

    ReaderSelection recent = valid;
    // 60 days before the base date: some valid readers have been active since then, but not all of
    // them.
    recent.since = options.baseDate.addDays(-60).toString(u"yyyy-MM-dd"_s);
    const int active = count(readerSelect(recent));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(active > 0 && active < selected);
    // A loan made since the date and still open selects its reader, history or not.
    const QString openSince = u" and a.cert_id in (select cert_id from lend_lst "
                              u"where substr(lend_date,1,10)>="_s +
                              quoted(recent.since) + u")"_s;
    // The base selection has no date window, so it counts every valid reader with an open loan
    // since the date. Adding the date window must keep each of them.
    const int withOpenLoans = count(baseReaderSelect(valid) + openSince);
    QVERIFY(withOpenLoans > 0);
    QCOMPARE(count(readerSelect(recent) + openSince), withOpenLoans);

    ReaderSelection noType = valid;
    // A type of -1 matches no reader.
    noType.cardReaderType = -1;
    QCOMPARE(count(readerSelect(noType)), 0);
}

void TestDemoData::loansAnswerTheRunsSelects_data()
{
    addBackends();
}

void TestDemoData::loansAnswerTheRunsSelects()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    OpenTestDatabase fixture(backend);
    DemoOptions options;
    options.readers = 120;
    DemoSummary summary;
    const QString problem = fill(fixture, options, &summary);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QSqlDatabase &db = fixture.db();
    QString error;
    const auto count = [&](const QString &sql) { return selectCount(db, sql, &error); };

    // Each join confirms that a loan points to an existing item, or an item to an existing record,
    // since the count equals the summary's.
    QCOMPARE(count(u"SELECT count(*) FROM lend_lst a, item b WHERE a.prop_no = b.prop_no"_s),
             summary.currentLoans);
    QCOMPARE(count(u"SELECT count(*) FROM lend_hist a, item b WHERE a.prop_no_f = b.prop_no"_s),
             summary.returnedLoans);
    QCOMPARE(count(u"SELECT count(*) FROM item a, marc b WHERE a.marc_rec_no = b.marc_rec_no"_s),
             summary.items);
    QCOMPARE(count(u"SELECT count(DISTINCT marc_rec_no) FROM marc_data"_s), summary.marcRecords);
    QVERIFY(summary.currentLoans > 0 && summary.returnedLoans > summary.currentLoans);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Loans lie within the two years before the base date, whatever today is.
    const QString first = options.baseDate.addDays(-730).toString(u"yyyy-MM-dd"_s);
    const QString base = options.baseDate.toString(u"yyyy-MM-dd"_s);
    const QList<QStringList> span = selectRows(
        db,
        u"SELECT min(substr(lend_date,1,10)), max(substr(ret_date,1,10)), min(excd_days) FROM lend_hist"_s,
        &error);
    QVERIFY(span[0][0] >= first && span[0][1] < base);
    QVERIFY(span[0][2].toDouble() >= 0);
    const QList<QStringList> current = selectRows(
        db, u"SELECT min(substr(lend_date,1,10)), max(substr(lend_date,1,10)) FROM lend_lst"_s,
        &error);
    QVERIFY(current[0][0] >= first && current[0][1] < base);

    // The first card reader, by cert_id, who has both an open and a returned loan, so the choice
    // is the same on every run.
    const QList<QStringList> readers = selectRows(
        db,
        u"SELECT a.cert_id FROM reader a WHERE a.redr_type_code = '05' "
        u"AND EXISTS (SELECT 1 FROM lend_lst l WHERE l.cert_id = a.cert_id) "
        u"AND EXISTS (SELECT 1 FROM lend_hist h WHERE h.cert_id_f = a.cert_id) ORDER BY a.cert_id"_s,
        &error);
    QVERIFY2(!readers.isEmpty(), qPrintable(error));
    const QString certId = readers[0][0];

    const QList<QStringList> loans =
        selectRows(db, currentLoansSelect(certId, options.localId).text(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(loans.size(),
             count(u"SELECT count(*) FROM lend_lst WHERE cert_id = "_s + quoted(certId)));
    for (const QStringList &loan : loans) {
        // The loan select gives 15 columns: column 1 is the reader, column 2 the local identifier
        // and columns 10 and 11 dates.
        QCOMPARE(loan.size(), 15);
        QCOMPARE(loan[1], certId);
        QCOMPARE(loan[2], options.localId);
        QVERIFY(QDate::fromString(loan[10].left(10), u"yyyy-MM-dd"_s).isValid());
        QVERIFY(QDate::fromString(loan[11].left(10), u"yyyy-MM-dd"_s).isValid());
        QVERIFY(!loan[14].isEmpty());
    }

    const QList<QStringList> history =
        selectRows(db, loanHistorySelect(certId, options.localId).text(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!history.isEmpty());
    for (const QStringList &loan : history) {
        QCOMPARE(loan.size(), 15);
        // In history rows, the text in column 11 sorts before the text in column 13.
        QVERIFY(loan[11] < loan[13]);
        QVERIFY(!loan[12].isEmpty());
    }

    const QList<QStringList> registration = selectRows(db, registrationSelect(certId), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!registration.isEmpty());
    QCOMPARE(registration[0].size(), 27);
    // Column 1 of the registration row is the first eight characters of the cert_id.
    QCOMPARE(registration[0][1], certId.left(8));

    // Column 4 of a loan is its record number, which must have one marc header of type C or U and
    // at least one marc_data row.
    const QList<QStringList> header = selectRows(
        db,
        u" SELECT marc_type, doc_type_code, lang_code, country_code, marc_use_flag, cata_oper, "
        u"cata_date  FROM marc WHERE marc_rec_no="_s +
            quoted(loans[0][4]),
        &error);
    QCOMPARE(header.size(), 1);
    QVERIFY(header[0][0] == u"C"_s || header[0][0] == u"U"_s);
    QVERIFY(!selectRows(db,
                        u"SELECT * FROM marc_data WHERE marc_rec_no="_s + quoted(loans[0][4]) +
                            u" ORDER BY data_serial"_s,
                        &error)
                 .isEmpty());
}

void TestDemoData::sameSeedSameContentOnBothBackends()
{
    REQUIRE_BACKEND(TestDatabase::SQLite);
    REQUIRE_BACKEND(TestDatabase::PostgreSQL);
    DemoOptions options;
    options.seed = 7;
    options.readers = 150;
    OpenTestDatabase sqlite(TestDatabase::SQLite);
    OpenTestDatabase postgres(TestDatabase::PostgreSQL);
    // The two problems are joined, so one check covers both fills.
    QString problem = fill(sqlite, options, nullptr) + fill(postgres, options, nullptr);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A second seed gives a third database, which must differ from the first in readers, records
    // and loan history.
    options.seed = 8;
    OpenTestDatabase otherSeed(TestDatabase::SQLite);
    problem = fill(otherSeed, options, nullptr);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QString error;
    for (const QString &table :
         {u"msg_mst"_s, u"sys_comm_para"_s, u"reader_type"_s, u"circ_rule"_s, u"marc_idx_para"_s,
          u"reader"_s, u"reader_cert"_s, u"item"_s, u"marc"_s, u"marc_data"_s, u"lend_lst"_s,
          u"lend_hist"_s, u"max_class_serial"_s}) {
        const QStringList dump = tableDump(sqlite.db(), table, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(!dump.isEmpty(), qPrintable(table));
        // Seed 7 must give identical, non-empty dumps of every table on both backends.
        QCOMPARE(tableDump(postgres.db(), table, &error), dump);
    }
    for (const QString &table : {u"reader"_s, u"marc_data"_s, u"lend_hist"_s})
        QVERIFY(tableDump(otherSeed.db(), table, &error) != tableDump(sqlite.db(), table, &error));
}

void TestDemoData::piecesRespectTheStorageForm()
{
    REQUIRE_BACKEND(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 60;
    OpenTestDatabase narrow(TestDatabase::SQLite);
    QString problem = fill(narrow, options, nullptr);
    options.storage = MarcStorage::Wide;
    OpenTestDatabase wide(TestDatabase::SQLite);
    problem += fill(wide, options, nullptr);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QString error;
    for (OpenTestDatabase *fixture : {&narrow, &wide}) {
        const bool isNarrow = fixture == &narrow;
        QMap<QString, int> rowsPerRecord;
        const QList<QStringList> rows =
            selectRows(fixture->db(),
                       u"SELECT marc_rec_no, data_serial, marc01, marc02, marc03 FROM marc_data "
                       u"ORDER BY marc_rec_no, data_serial"_s,
                       &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QStringList &row : rows) {
            // data_serial counts 1, 2, 3 and so on within each record, with no gaps.
            QCOMPARE(row[1].toInt(), ++rowsPerRecord[row[0]]);
            for (int column = 2; column <= 4; ++column) {
                if (row[column] == u"<null>"_s)
                    continue;
                // Pieces fill marc01, then marc02, then marc03, with no NULL before a value.
                QVERIFY2(column == 2 || row[column - 1] != u"<null>"_s, "a piece after a gap");
                // Narrow pieces are limited in GBK bytes and wide pieces in characters, so one
                // Chinese character counts 2 in the narrow form and 1 in the wide form.
                const qsizetype size = isNarrow ? toGbk(row[column]).size() : row[column].size();
                QVERIFY2(size <= MarcPieceLimit, qPrintable(row[0]));
            }
        }
        const int longest = *std::max_element(rowsPerRecord.cbegin(), rowsPerRecord.cend());
        // Some record must span at least 3 rows in the narrow form and at least 2 in the wide
        // form.
        QVERIFY2(longest >= (isNarrow ? 3 : 2), "no record spans several marc_data rows");
    }

    const QMap<QString, QString> narrowRecords = assembledRecords(narrow.db(), &error);
    // Both storage forms must rebuild the same record texts.
    QCOMPARE(assembledRecords(wide.db(), &error), narrowRecords);
    for (auto it = narrowRecords.cbegin(); it != narrowRecords.cend(); ++it) {
        const QByteArray bytes = toGbk(it.value());
        // The first five bytes of each record, the MARC leader's record length, must equal its GBK
        // length in bytes.
        QCOMPARE(bytes.left(5).toInt(), bytes.size());
        QVERIFY(it.value().endsWith(GroupSeparator));
    }
}

void TestDemoData::wideRecordsReadBackInSlices()
{
    REQUIRE_BACKEND(TestDatabase::PostgreSQL);
    OpenTestDatabase fixture(TestDatabase::PostgreSQL);
    DemoOptions options;
    options.readers = 30;
    options.storage = MarcStorage::Wide;
    const QString problem = fill(fixture, options, nullptr);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QString error;
    const QMap<QString, QString> records = assembledRecords(fixture.db(), &error);
    // A short record, and a long one spread over two rows.
    for (const QString &recordNo : {u"0000000001"_s, u"0000000003"_s}) {
        const QList<QStringList> rows =
            selectRows(fixture.db(), wideRecordSelect(recordNo), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!rows.isEmpty());
        QString text;
        for (const QStringList &row : rows) {
            for (const QString &slice : row)
                text += slice == u"<null>"_s ? QString() : slice;
        }
        QCOMPARE(text, records.value(recordNo));
    }
}

void TestDemoData::marcRecordsParseWithYaz()
{
    const QString yaz = QStandardPaths::findExecutable(u"yaz-marcdump"_s);
    if (yaz.isEmpty()) {
        // A missing tool skips the test locally but fails it in CI.
        if (!qEnvironmentVariableIsEmpty("CI"))
            QFAIL("yaz-marcdump is not installed");
        QSKIP("yaz-marcdump is not installed");
    }
    REQUIRE_BACKEND(TestDatabase::SQLite);
    OpenTestDatabase fixture(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 200;
    DemoSummary summary;
    const QString problem = fill(fixture, options, &summary);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QString error;
    const QMap<QString, QString> records = assembledRecords(fixture.db(), &error);
    QCOMPARE(records.size(), summary.marcRecords);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"demo.mrc"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const QString &record : records)
        file.write(toGbk(record));
    file.close();

    QProcess process;
    // All records go into one GBK file, which yaz-marcdump converts to UTF-8 in line form.
    process.start(yaz, {u"-i"_s, u"marc"_s, u"-f"_s, u"GBK"_s, u"-t"_s, u"UTF-8"_s, u"-o"_s,
                        u"line"_s, file.fileName()});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');

    // A leader is five digits followed by "nam". A title is subfield a of field 200 or 245, cut at
    // the next subfield.
    static const QRegularExpression leader(u"^\\d{5}nam"_s);
    static const QRegularExpression titleField(u"^(?:200 1 |245 10) \\$a (.*?)(?: \\$.*)?$"_s);
    QStringList titles;
    int leaders = 0;
    for (const QString &line : lines) {
        // Any line starting with '(' fails the test.
        QVERIFY2(!line.startsWith(u'('), qPrintable(line));
        leaders += leader.match(line).hasMatch() ? 1 : 0;
        const QRegularExpressionMatch title = titleField.match(line);
        if (title.hasMatch())
            titles.append(title.captured(1));
    }
    // One leader per record is expected, and the titles in record order must match marc.title.
    QCOMPARE(leaders, summary.marcRecords);
    QStringList expected;
    for (const QStringList &row :
         selectRows(fixture.db(), u"SELECT title FROM marc ORDER BY marc_rec_no"_s, &error))
        expected.append(row[0]);
    QCOMPARE(titles, expected);
}

void TestDemoData::refusesBadOptions_data()
{
    QTest::addColumn<QString>("localId");
    QTest::addColumn<int>("readers");
    QTest::addColumn<int>("cardReaderType");
    QTest::addColumn<QDate>("baseDate");
    QTest::addColumn<QString>("complaint");

    // Each row breaks one option and keeps the others valid (10001, 10 readers, type 5, a valid
    // date), so the complaint names that one option.
    const QDate base(2026, 12, 1);
    QTest::newRow("local identifier too short")
        << u"1234"_s << 10 << 5 << base << u"local identifier"_s;
    QTest::newRow("local identifier too long")
        << u"123456789"_s << 10 << 5 << base << u"local identifier"_s;
    QTest::newRow("local identifier with a pattern character")
        << u"100_1"_s << 10 << 5 << base << u"local identifier"_s;
    QTest::newRow("negative readers") << u"10001"_s << -1 << 5 << base << u"readers"_s;
    QTest::newRow("reader type of three digits")
        << u"10001"_s << 10 << 100 << base << u"reader type"_s;
    QTest::newRow("invalid base date") << u"10001"_s << 10 << 5 << QDate() << u"base date"_s;
}

void TestDemoData::refusesBadOptions()
{
    QFETCH(QString, localId);
    QFETCH(int, readers);
    QFETCH(int, cardReaderType);
    QFETCH(QDate, baseDate);
    QFETCH(QString, complaint);
    REQUIRE_BACKEND(TestDatabase::SQLite);
    OpenTestDatabase fixture(TestDatabase::SQLite);
    QString error;
    // The schema is made here directly, because fill() would also insert the data.
    QVERIFY2(createLibrarySchema(fixture.db(), MarcStorage::Narrow, &error), qPrintable(error));

    DemoOptions options;
    options.localId = localId;
    options.readers = readers;
    options.cardReaderType = cardReaderType;
    options.baseDate = baseDate;
    QVERIFY(!fillDemoData(fixture.db(), options, nullptr, &error));
    QVERIFY2(error.contains(complaint), qPrintable(error));
    QString countError;
    // A refused fill writes nothing, not even the message catalogue.
    QCOMPARE(selectCount(fixture.db(), u"SELECT count(*) FROM msg_mst"_s, &countError), 0);
}

void TestDemoData::secondFillChangesNothing_data()
{
    addBackends();
}

void TestDemoData::secondFillChangesNothing()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    OpenTestDatabase fixture(backend);
    DemoOptions options;
    options.readers = 20;
    DemoSummary summary;
    const QString problem = fill(fixture, options, &summary);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // Even with a different seed, a second fill into a filled database is refused. It reports no
    // readers and leaves the reader and parameter counts as they were.
    options.seed = 2;
    DemoSummary second;
    QString error;
    QVERIFY(!fillDemoData(fixture.db(), options, &second, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(second.readers, 0);
    QString countError;
    QCOMPARE(selectCount(fixture.db(), u"SELECT count(*) FROM reader"_s, &countError),
             summary.readers);
    QCOMPARE(selectCount(fixture.db(), u"SELECT count(*) FROM sys_comm_para"_s, &countError), 29);
}

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
