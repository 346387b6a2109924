/*
 * Checks the database layer against SQLite, PostgreSQL and, through ODBC, PostgreSQL again. Most
 * tests build a fresh TestDatabase per backend, load the probe fixture and connect a new
 * LibContext through connectTo, then drive the LIB_ functions. Results are read from SelectResult,
 * failures from lib->gErr, the boxes from RecordingPresenter's shown list, and the error log
 * through logText. The presenter, clock and context are shared fields, so connectTo resets the
 * presenter and replaces the context before any test calls into the layer.
 */
#include "common/report/config.h"
#include "common/report/database.h"
#include "common/report/errorreport.h"
#include "common/report/sysinfo.h"
#include "common/text/gbk.h"
#include "common/text/sqlhelpers.h"
#include "common/text/textvalue.h"
#include "fixedclock.h"
#include "recordingpresenter.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets the backend enum travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(TestDatabase::Backend)

namespace {

// The four tables that the connection probes, and one table of values to read back.
const QString ProbeTables =
    uR"(CREATE TABLE marc_data (marc_rec_no VARCHAR(20), data_serial INTEGER,
  marc01 VARCHAR(2000), marc02 VARCHAR(2000), marc03 VARCHAR(%1));
CREATE TABLE marc (marc_rec_no VARCHAR(20) PRIMARY KEY, marc_type VARCHAR(1));
CREATE TABLE marc_idx (marc_idx_cont VARCHAR(60));
CREATE TABLE max_class_serial (class VARCHAR(30), serial INTEGER);
CREATE TABLE vals (id INTEGER PRIMARY KEY, txt VARCHAR(20), num INTEGER, amount NUMERIC(10,2));
CREATE TABLE child (id INTEGER PRIMARY KEY, parent INTEGER REFERENCES vals(id));
CREATE TABLE cards (card CHAR(8));
INSERT INTO cards VALUES ('AB');
INSERT INTO vals VALUES (1, 'AB  ', 7, 2.5);
INSERT INTO vals VALUES (2, '  lead', NULL, NULL);
INSERT INTO vals VALUES (3, NULL, -3, 0.25);
INSERT INTO child VALUES (10, 1);
)"_s;

// The context's configuration with a change, as if the file had said so.
template <typename Change>
void reconfigure(LibContext &lib, Change change)
{
    // The context holds a pointer to a const LibConfig, so the change is made on a copy and a new
    // shared object replaces the old one; any holder of the old pointer keeps the old values.
    LibConfig config = *lib.config;
    change(config);
    lib.config = std::make_shared<const LibConfig>(std::move(config));
}

// Used by the data functions that cross every backend with further columns; the plain per-backend
// tests use addBackendRows instead.
constexpr TestDatabase::Backend AllBackends[] = {TestDatabase::SQLite, TestDatabase::PostgreSQL,
                                                 TestDatabase::ODBC};

// Gives one row per backend in a column named "backend", which each fed test reads with QFETCH.
void addBackendRows()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("sqlite") << TestDatabase::SQLite;
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
    QTest::newRow("odbc") << TestDatabase::ODBC;
}

} // namespace

// QTest runs each private slot as a test, feeding each test from the _data slot of the same name,
// one run per row.
class TestDatabaseLayer : public QObject
{
    Q_OBJECT

private slots:
    void selectsRowsByType_data() { addBackendRows(); }
    void selectsRowsByType();
    void selectWithoutRows_data() { addBackendRows(); }
    void selectWithoutRows();
    void quotedValuesRoundTrip_data();
    void quotedValuesRoundTrip();
    void boundValueMatchesCharColumn_data() { addBackendRows(); }
    void boundValueMatchesCharColumn();
    void executeModes_data() { addBackendRows(); }
    void executeModes();
    void transactions_data() { addBackendRows(); }
    void transactions();
    void constraintErrorsAreReported_data();
    void constraintErrorsAreReported();
    void missingProbeTableFailsTheConnection_data();
    void missingProbeTableFailsTheConnection();
    void storageFormFromDeclaredSize_data();
    void storageFormFromDeclaredSize();
    void serverDate_data() { addBackendRows(); }
    void serverDate();
    void odbcPasswordStaysOnePassword();
    void numbersReadDigitForDigit_data() { addBackendRows(); }
    void numbersReadDigitForDigit();
    void numberTexts_data();
    void numberTexts();
    void datesAndNumbersReadAlike_data();
    void datesAndNumbersReadAlike();
    void lostConnectionOffersReconnect_data();
    void lostConnectionOffersReconnect();
    void unreachableDatabase();
    void unattendedReconnectGivesUp();

private:
    // Creates the fixture in a fresh database and connects a context to it.
    bool connectTo(TestDatabase &db, int marc03Size = 2000);
    // Returns the error log's text, or an empty string when no log file exists, so the contains
    // and endsWith checks on it then fail.
    QString logText(const TestDatabase &db) const;

    // Records every box the layer shows and hands back the queued answers; connectTo empties it,
    // so only boxes from the current test are counted.
    RecordingPresenter presenter;
    FixedClock clock;
    // Replaced by each connectTo, so a test never runs on the previous test's session.
    std::unique_ptr<LibContext> lib;
};

bool TestDatabaseLayer::connectTo(TestDatabase &db, int marc03Size)
{
    // Cleared first so boxes shown by an earlier test do not count in this one.
    presenter = {};
    // An invalid database, such as a backend that could not be reached, fails the test with the
    // reason in the warning.
    if (!db.isValid()) {
        qWarning() << db.error();
        return false;
    }
    // marc03Size fills %1, giving marc_data.marc03 its declared size; with the default 2000 the
    // column counts as narrow, as storageFormFromDeclaredSize checks.
    const QString error = db.execute(ProbeTables.arg(marc03Size));
    if (!error.isEmpty()) {
        qWarning() << error;
        return false;
    }
    // The log directory must exist before an error is logged; logText reads the log from there.
    QDir(db.folder()).mkdir(u"LOG"_s);
    lib = std::make_unique<LibContext>(presenter, clock);
    lib->configFile = db.writeConfig();
    // The INI file must load before connecting, and && skips the connect when loading fails; both
    // calls must return 0.
    return LIB_InitIniFile(*lib) == 0 && LIB_DB_Connect(*lib) == 0;
}

// The file is read as GBK, the encoding the log is written in as far as these checks go.
QString TestDatabaseLayer::logText(const TestDatabase &db) const
{
    QFile file(db.folder() + u"/LOG/2017-03-05_Log.log"_s);
    return file.open(QIODevice::ReadOnly) ? fromGbk(file.readAll()) : QString();
}

void TestDatabaseLayer::selectsRowsByType()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    QVERIFY(connectTo(db));

    SelectResult r;
    // gSQL is set as callers of the layer set it, though the statement is passed explicitly too.
    lib->gSQL = u"SELECT id, txt, num, amount FROM vals ORDER BY id"_s;
    QCOMPARE(LIB_DB_Select(*lib, lib->gSQL, r), qint16(0));
    QCOMPARE(r.recordCount(), 3);
    QCOMPARE(r.fieldCount(), 4);
    // at takes the column first and keeps field names in row 0, with data from row 2 on; text and
    // number count data rows from 0, so the first record's txt is at(1, 2) and text(1, 0).
    QCOMPARE(r.at(1, 0).toString().toLower(), u"txt"_s);
    QCOMPARE(r.fieldType(1), int(FieldText));
    // Either integer type is accepted, since backends report an INTEGER column differently.
    QVERIFY(r.fieldType(2) == FieldInteger || r.fieldType(2) == FieldLong);
    QCOMPARE(r.fieldType(3), int(FieldDouble));

    QCOMPARE(r.at(1, 2), QVariant(u"AB"_s));     // trailing blanks removed
    QCOMPARE(r.at(1, 3), QVariant(u"  lead"_s)); // leading blanks kept
    QCOMPARE(r.at(1, 4), QVariant(u""_s));       // NULL text
    QCOMPARE(r.text(2, 0), u"7"_s);
    QCOMPARE(r.text(2, 1), u"0"_s); // NULL number
    QCOMPARE(r.number(2, 1), 0.0);
    QCOMPARE(r.text(2, 2), u"-3"_s);
    // NUMERIC(10,2) holds 2.5 as 2.50; the text drops the scale's zeros.
    QCOMPARE(r.text(3, 0), u"2.5"_s);
    QCOMPARE(r.number(3, 2), 0.25);
    // The column and the row past the end exist and stay empty.
    QVERIFY(!r.at(4, 0).isValid());
    QVERIFY(!r.at(1, 5).isValid());
}

// An empty result still carries the field names and types, so a caller can read the columns'
// metadata without any row.
void TestDatabaseLayer::selectWithoutRows()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    QVERIFY(connectTo(db));

    SelectResult r;
    QCOMPARE(LIB_DB_Select(*lib, u"SELECT txt, num FROM vals WHERE id = 99"_s, r), qint16(0));
    QCOMPARE(r.recordCount(), 0);
    QCOMPARE(r.fieldCount(), 2);
    QCOMPARE(r.fieldName(0).toLower(), u"txt"_s);
    QCOMPARE(r.fieldType(0), int(FieldText));
    // Row 2 is the first data row in at's numbering, so it is past the end here.
    QVERIFY(!r.at(0, 2).isValid());
}

// The values mix single quotes, backslashes, Chinese text and statement-like tails; each is
// crossed with every backend and the row is named after it.
void TestDatabaseLayer::quotedValuesRoundTrip_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<QString>("value");
    const QStringList values = {
        u"O'Brien 张'三 ''"_s, u"x\\' or 1=1 --"_s,    u"\\"_s,
        u"a\\'b\\''c"_s,       u"'; delete vals;--"_s, u"\\x27 E'\\n'"_s,
    };
    for (const auto backend : AllBackends) {
        for (const QString &value : values) {
            QTest::addRow("%s %s", qPrintable(TestDatabase::backendName(backend)),
                          qPrintable(value))
                << backend << value;
        }
    }
}

// A quoted value reads back as itself and selects only its own row, also on a PostgreSQL
// database whose default reads backslashes as escapes.
void TestDatabaseLayer::quotedValuesRoundTrip()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(QString, value);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    // Both server backends are PostgreSQL; with standard_conforming_strings off a backslash
    // escapes inside '...'. ALTER DATABASE only reaches sessions opened later, so it must come
    // before connectTo; an empty string from execute means it worked.
    if (backend != TestDatabase::SQLite) {
        QCOMPARE(db.execute(u"ALTER DATABASE \"%1\" SET standard_conforming_strings = off"_s.arg(
                     db.name())),
                 u""_s);
    }
    QVERIFY(connectTo(db));

    // Ids 1 to 3 are taken by the fixture, so the row goes in as 4; the 0 is the plain execute
    // mode.
    const qint16 inserted = LIB_DB_Execute(
        *lib, u"INSERT INTO vals (id, txt) VALUES (4, "_s + LIB_SQLQuote(value) + u")"_s, 0);
    // On failure the message shows the layer's error description.
    QVERIFY2(inserted == 0, qPrintable(lib->gErr.ErrDesc));
    SelectResult r;
    // Matching with the same quoting must find exactly the new row, and the text must come back
    // unchanged.
    QCOMPARE(LIB_DB_Select(*lib, u"SELECT txt FROM vals WHERE txt = "_s + LIB_SQLQuote(value), r),
             qint16(0));
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(r.text(0, 0), value);

    // Bound, the same prepared statement finds each value's own row in turn.
    const QString byText = u"SELECT id, txt FROM vals WHERE txt = ?"_s;
    // Binding the value, then the fixture's "  lead" row (id 2), then the value again checks that
    // a reused prepared statement takes each new bound value.
    for (const auto &[bound, id] : {std::pair{value, 4}, {u"  lead"_s, 2}, {value, 4}}) {
        QCOMPARE(LIB_DB_Select(*lib, Statement{byText, {bound}}, r), qint16(0));
        QCOMPARE(r.recordCount(), 1);
        QCOMPARE(r.number(0, 0), double(id));
        QCOMPARE(r.text(1, 0), bound);
    }
    QCOMPARE(LIB_DB_Select(*lib, u"SELECT id FROM vals"_s, r), qint16(0));
    QVERIFY(r.recordCount() > 1); // nothing was deleted
}

// The third argument selects a mode; the test expects mode 0 to store '' as written, even with
// blanks around the whole statement, and mode 1 to store it as one blank, so each select below
// finds one row: id 6 for ' ' and id 5 for ''.
void TestDatabaseLayer::executeModes()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    QVERIFY(connectTo(db));

    QCOMPARE(LIB_DB_Execute(*lib, u"  INSERT INTO vals (id, txt) VALUES (5, '')  "_s, 0),
             qint16(0));
    QCOMPARE(LIB_DB_Execute(*lib, u"INSERT INTO vals (id, txt) VALUES (6, '')"_s, 1), qint16(0));
    SelectResult r;
    QCOMPARE(LIB_DB_Select(*lib, u"SELECT id FROM vals WHERE txt = ' ' ORDER BY id"_s, r),
             qint16(0));
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(r.number(0, 0), 6.0);
    QCOMPARE(LIB_DB_Select(*lib, u"SELECT id FROM vals WHERE txt = '' ORDER BY id"_s, r),
             qint16(0));
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(r.number(0, 0), 5.0);
}

// Row 20 is inserted inside a transaction that is rolled back and row 21 inside one that is
// committed, so only 21 remains; the results of the inserts are not checked.
void TestDatabaseLayer::transactions()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    QVERIFY(connectTo(db));

    QCOMPARE(LIB_DB_BeginTrans(*lib), qint16(0));
    // The session tracks whether a transaction is open, and rollback must clear it.
    QVERIFY(lib->session.inTransaction());
    LIB_DB_Execute(*lib, u"INSERT INTO vals (id) VALUES (20)"_s, 0);
    QCOMPARE(LIB_DB_Rollback(*lib), qint16(0));
    QVERIFY(!lib->session.inTransaction());
    LIB_DB_BeginTrans(*lib);
    LIB_DB_Execute(*lib, u"INSERT INTO vals (id) VALUES (21)"_s, 0);
    QCOMPARE(LIB_DB_CommitTrans(*lib), qint16(0));
    // Committing with no transaction open is ignored too.
    QCOMPARE(LIB_DB_CommitTrans(*lib), qint16(0));

    SelectResult r;
    LIB_DB_Select(*lib, u"SELECT id FROM vals WHERE id >= 20"_s, r);
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(r.number(0, 0), 21.0);
}

// The three failures are a duplicate primary key (id 1 exists), deleting a parent whose child row
// 10 refers to it, and a missing table. oraNumber is the Oracle error number the layer must report
// for each on every backend, and message the catalogue code whose text the box must show.
void TestDatabaseLayer::constraintErrorsAreReported_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("oraNumber");
    QTest::addColumn<QString>("message");
    for (const auto backend : AllBackends) {
        const QByteArray name = TestDatabase::backendName(backend).toLatin1();
        QTest::newRow(QByteArray(name + " unique").constData())
            << backend << u"INSERT INTO vals (id) VALUES (1)"_s << 1 << u"ECM010"_s;
        QTest::newRow(QByteArray(name + " child record").constData())
            << backend << u"DELETE FROM vals WHERE id = 1"_s << 2292 << u"ECM011"_s;
        QTest::newRow(QByteArray(name + " no such table").constData())
            << backend << u"DELETE FROM no_table"_s << 942 << u"ECM012"_s;
    }
}

void TestDatabaseLayer::constraintErrorsAreReported()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(QString, statement);
    QFETCH(int, oraNumber);
    QFETCH(QString, message);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    QVERIFY(connectTo(db));
    // A catalogue with the codes, so the boxes show their texts.
    lib->reference->gMsgTable =
        SelectResult({{u"msg_id"_s, FieldText}, {u"msg_content"_s, FieldText}});
    lib->reference->gMsgTable.appendRow(QVariantList{message, QString(u"text of "_s + message)});

    lib->gSQL = statement;
    // gRet is kept in the context, as callers of the layer keep it.
    lib->gRet = LIB_DB_Execute(*lib, lib->gSQL, 0);
    QCOMPARE(lib->gRet, qint16(-1));
    // Execute failures carry 1005 as their code and name the failing function in ErrProc, whatever
    // the backend.
    QCOMPARE(lib->gErr.ErrCode, 1005);
    QCOMPARE(lib->gErr.ErrProc, u"LIB_DB_Execute"_s);
    QCOMPARE(lib->gErr.ErrNo, oraNumber);
    // LIB_DB_OraErrNo reads back the same number the error record holds.
    QCOMPARE(LIB_DB_OraErrNo(*lib), oraNumber);
    const QString description = lib->gErr.ErrDesc;
    // Even on SQLite and PostgreSQL the description is worded as an Oracle error.
    QVERIFY(description.startsWith(u"ORA-"_s));

    // Exactly one critical box, with the catalogue's text for the code.
    QCOMPARE(LIB_DB_ShowError(*lib), qint16(0));
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].text, u"text of "_s + message);
    QCOMPARE(presenter.shown[0].icon, MsgIcon::Critical);
    const QString log = logText(db);
    // A server's message of several lines stays on its log line.
    QVERIFY2(log.contains(u";"_s + printableText(description) + u"\r\n"_s), qPrintable(log));
    // The statement ends the log line, after the description.
    QVERIFY2(log.endsWith(u";"_s + statement + u"\r\n"_s), qPrintable(log));
    // Showing the error clears its code.
    QCOMPARE(lib->gErr.ErrCode, 0);
}

// The four probe tables, the same as the first four in ProbeTables, each crossed with every
// backend.
void TestDatabaseLayer::missingProbeTableFailsTheConnection_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<QString>("table");
    for (const auto backend : AllBackends) {
        for (const QString &table :
             {u"marc_data"_s, u"marc"_s, u"marc_idx"_s, u"max_class_serial"_s}) {
            const QByteArray name = TestDatabase::backendName(backend).toLatin1();
            QTest::newRow(QByteArray(name + ' ' + table.toLatin1().constData()))
                << backend << table;
        }
    }
}

// The first connect sets up the config and the LOG folder; the table is then dropped and the
// context connects again, so only the missing table can make the second connect fail.
void TestDatabaseLayer::missingProbeTableFailsTheConnection()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(QString, table);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    QVERIFY(connectTo(db));
    QCOMPARE(db.execute(u"DROP TABLE "_s + table), u""_s);

    QCOMPARE(LIB_DB_Connect(*lib), qint16(-1));
    // The failed connect reports 1001 and names the table in its description, and gSQL is left
    // holding the probe that failed.
    QCOMPARE(lib->gErr.ErrCode, 1001);
    QCOMPARE(lib->gErr.ErrProc, u"LIB_DB_Connect"_s);
    QVERIFY2(lib->gErr.ErrDesc.contains(table, Qt::CaseInsensitive), qPrintable(lib->gErr.ErrDesc));
    QVERIFY(lib->gSQL.contains(table));
    LIB_DB_ShowError(*lib);
    // The connect failure shows this fixed text, not a catalogue entry.
    QCOMPARE(presenter.shown.last().text, u"与数据库连接失败，启动失败！"_s);
}

// 2000 is the largest size still read as narrow; 2001 and 4000 must switch the session to the wide
// form.
void TestDatabaseLayer::storageFormFromDeclaredSize_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("wide");
    for (const auto backend : AllBackends) {
        const QByteArray name = TestDatabase::backendName(backend).toLatin1();
        QTest::newRow(QByteArray(name + " 2000 narrow").constData()) << backend << 2000 << false;
        QTest::newRow(QByteArray(name + " 2001 wide").constData()) << backend << 2001 << true;
        QTest::newRow(QByteArray(name + " 4000 wide").constData()) << backend << 4000 << true;
    }
}

// The size reaches marc03's declared length through connectTo, and the connect reads the storage
// form from it.
void TestDatabaseLayer::storageFormFromDeclaredSize()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(int, size);
    QFETCH(bool, wide);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    QVERIFY(connectTo(db, size));
    QCOMPARE(lib->session.unicodeMarc(), wide);
}

void TestDatabaseLayer::serverDate()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    QVERIFY(connectTo(db));
    // The server date must be "YYYY-MM-DD HH:MM:SS" exactly, with no fraction or zone.
    static const QRegularExpression form(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"_s);
    const QString now = LIB_GetServerDate(*lib);
    QVERIFY2(form.match(now).hasMatch(), qPrintable(now));
    // Field 1 of the system information is the date part, the first 10 characters of the server
    // date.
    QCOMPARE(LIB_GetSysInfo(*lib, 1).toString(), now.left(10));
    QVERIFY(presenter.shown.isEmpty());
}

// Through ODBC the password travels in a connection string: a ";" in it must not end it and
// start another attribute (here one that names a database that does not exist).
void TestDatabaseLayer::odbcPasswordStaysOnePassword()
{
    REQUIRE_BACKEND(TestDatabase::ODBC);
    TestDatabase db(TestDatabase::ODBC);
    QVERIFY(connectTo(db));
    // The context is reconfigured after connectTo so that the connect below uses this password
    // instead of the one connectTo's config gave.
    reconfigure(*lib, [](LibConfig &c) { c.gDBPassword = u"x;DATABASE=no_such_library"_s; });
    // current_database() must still name the test database; had the ";DATABASE=" part been read as
    // an attribute, the session would have asked for a database that does not exist.
    QVERIFY2(LIB_DB_Connect(*lib) == 0, qPrintable(lib->gErr.ErrDesc));
    SelectResult r;
    QCOMPARE(LIB_DB_Select(*lib, u"SELECT current_database()"_s, r), qint16(0));
    QCOMPARE(r.text(0, 0), db.name());
}

// Rows only for the two PostgreSQL backends.
void TestDatabaseLayer::datesAndNumbersReadAlike_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
    QTest::newRow("odbc") << TestDatabase::ODBC;
}

// A library's own database may keep dates in date and timestamp columns and amounts in
// numeric ones: they read as the text and numbers the programs use, NULL as "" and 0, and a
// date column given to substr reads as its text.
void TestDatabaseLayer::datesAndNumbersReadAlike()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    // The table is created before connectTo, whose fixture script only adds the other tables.
    QCOMPARE(db.execute(u"CREATE TABLE loans (lent timestamp(0), due date, fee numeric(8,2));\n"
                        u"INSERT INTO loans VALUES ('2026-12-13 09:05:07', '2027-01-12', 0.5);\n"
                        u"INSERT INTO loans VALUES (NULL, NULL, NULL)"_s),
             u""_s);
    QVERIFY(connectTo(db));
    SelectResult r;
    // PostgreSQL sorts NULL last in ascending order, so the row with dates comes first.
    QCOMPARE(LIB_DB_Select(*lib, u"SELECT lent, due, fee FROM loans ORDER BY lent"_s, r),
             qint16(0));
    QCOMPARE(r.recordCount(), 2);
    // text takes the column first: the timestamp(0) reads without fraction, the date without a
    // time, and the numeric 0.5 without its scale's zero.
    QCOMPARE(r.text(0, 0), u"2026-12-13 09:05:07"_s);
    QCOMPARE(r.text(1, 0), u"2027-01-12"_s);
    QCOMPARE(r.text(2, 0), u"0.5"_s);
    QCOMPARE(r.text(0, 1), u""_s);
    QCOMPARE(r.text(1, 1), u""_s);
    QCOMPARE(r.text(2, 1), u"0"_s);
    // substr over a timestamp column must run and compare as text; the NULL row does not count, so
    // the answer is 1.
    QCOMPARE(LIB_DB_Select(
                 *lib, u"SELECT count(*) FROM loans WHERE substr(lent,1,10)>='2026-12-13'"_s, r),
             qint16(0));
    QCOMPARE(r.text(0, 0), u"1"_s);
}

// Card and item numbers held in number columns read digit for digit, fractions as the shortest
// text of their value, NULL as 0: on SQLite in INTEGER and REAL columns (an integer column
// holds 19 digits at most), elsewhere in numeric columns of up to 38 digits.
void TestDatabaseLayer::numbersReadDigitForDigit()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    const bool sqlite = backend == TestDatabase::SQLite;
    // SQLite gets its own integer and real types, the server backends numeric and double columns.
    const QString integer = sqlite ? u"INTEGER"_s : u"NUMERIC(38)"_s;
    const QString fixed = sqlite ? u"REAL"_s : u"NUMERIC(20,4)"_s;
    const QString floating = sqlite ? u"REAL"_s : u"DOUBLE PRECISION"_s;
    QCOMPARE(db.execute(u"CREATE TABLE nums (id INTEGER, whole %1, part %2, flt %3)"_s.arg(
                 integer, fixed, floating)),
             u""_s);
    // Each case holds the literals to insert and the texts they must read back as; beyondSqlite
    // marks values that an SQLite column cannot hold.
    struct Case
    {
        QString whole, part, flt; // SQL literals
        QString wholeText, partText, fltText;
        bool beyondSqlite;
    };
    // For example 9223372036854775807, the largest 64-bit integer, still fits SQLite, while the
    // 20- and 38-digit values do not; 1e20 in a double reads as all 21 digits, and -0.0000 as 0.
    const QList<Case> cases = {
        {u"1"_s, u"12.5"_s, u"0.1"_s, u"1"_s, u"12.5"_s, u"0.1"_s, false},
        {u"123456789012345678"_s, u"12.50"_s, u"1e20"_s, u"123456789012345678"_s, u"12.5"_s,
         u"100000000000000000000"_s, false},
        {u"-999999920010000001"_s, u"-0.25"_s, u"-2.5"_s, u"-999999920010000001"_s, u"-0.25"_s,
         u"-2.5"_s, false},
        {u"9223372036854775807"_s, u"0.0001"_s, u"1234.5678"_s, u"9223372036854775807"_s,
         u"0.0001"_s, u"1234.5678"_s, false},
        {u"0"_s, u"100"_s, u"0"_s, u"0"_s, u"100"_s, u"0"_s, false},
        {u"NULL"_s, u"NULL"_s, u"NULL"_s, u"0"_s, u"0"_s, u"0"_s, false},
        {u"12345678901234567890"_s, u"1234567890123456.1234"_s, u"0.5"_s, u"12345678901234567890"_s,
         u"1234567890123456.1234"_s, u"0.5"_s, true},
        {u"12345678901234567890123456789012345678"_s, u"-0.0000"_s, u"3"_s,
         u"12345678901234567890123456789012345678"_s, u"0"_s, u"3"_s, true},
    };
    QString inserts;
    // The row's id is the case's index, so the select below maps each row back to its case by id
    // even when SQLite skips the last two.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        if (sqlite && cases[i].beyondSqlite)
            continue;
        // arg(i) fills %1 first, then the three-argument arg fills the remaining %2 to %4 in one
        // pass.
        inserts += u"INSERT INTO nums VALUES (%1, %2, %3, %4);\n"_s.arg(i).arg(
            cases[i].whole, cases[i].part, cases[i].flt);
    }
    // trimmed drops the final newline so the script does not end on an empty statement.
    QCOMPARE(db.execute(inserts.trimmed()), u""_s);
    QVERIFY(connectTo(db));

    SelectResult r;
    QCOMPARE(LIB_DB_Select(*lib, u"SELECT id, whole, part, flt FROM nums ORDER BY id"_s, r),
             qint16(0));
    for (int row = 0; row < r.recordCount(); ++row) {
        const Case &c = cases[r.text(0, row).toInt()];
        const QStringList read = {r.text(1, row), r.text(2, row), r.text(3, row)};
        QCOMPARE(read, (QStringList{c.wholeText, c.partText, c.fltText}));
    }
    // On SQLite the six cases without beyondSqlite remain, elsewhere all eight.
    QCOMPARE(r.recordCount(), sqlite ? 6 : int(cases.size()));
}

// Driver texts as they may arrive, and the exact text the layer must make of each; for example
// "1.25e+01" gives "12.5", "12abc" gives its leading number 12, and text without a number gives
// "0".
void TestDatabaseLayer::numberTexts_data()
{
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<QString>("exact");
    QTest::newRow("integer") << u"123456789012345678"_s << u"123456789012345678"_s;
    QTest::newRow("38 digits") << u"99999999999999999999999999999999999999"_s
                               << u"99999999999999999999999999999999999999"_s;
    QTest::newRow("scale zeros") << u"12.50"_s << u"12.5"_s;
    QTest::newRow("only zeros after the point") << u"100.000"_s << u"100"_s;
    QTest::newRow("Oracle's fraction") << u".5"_s << u"0.5"_s;
    QTest::newRow("Oracle's negative fraction") << u"-.05"_s << u"-0.05"_s;
    QTest::newRow("negative zero") << u"-0.00"_s << u"0"_s;
    QTest::newRow("leading zeros") << u"007"_s << u"7"_s;
    QTest::newRow("blanks and plus") << u"  +42"_s << u"42"_s;
    QTest::newRow("exponent") << u"1.25e+01"_s << u"12.5"_s;
    QTest::newRow("large exponent") << u"1E+20"_s << u"100000000000000000000"_s;
    QTest::newRow("small exponent") << u"2.5E-3"_s << u"0.0025"_s;
    QTest::newRow("no number") << u"abc"_s << u"0"_s;
    QTest::newRow("empty") << u""_s << u"0"_s;
    QTest::newRow("text after the number") << u"12abc"_s << u"12"_s;
}

// exactNumberText works on the text alone, so these rows need no database.
void TestDatabaseLayer::numberTexts()
{
    QFETCH(QString, driverText);
    QFETCH(QString, exact);
    QCOMPARE(exactNumberText(driverText), exact);
}

// A bound card number finds its row in a blank-padded CHAR column as the literal does.
void TestDatabaseLayer::boundValueMatchesCharColumn()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    QVERIFY(connectTo(db));
    SelectResult r;
    // The literal comparison comes first as the baseline; the bound value must match the same
    // CHAR(8) row.
    QCOMPARE(LIB_DB_Select(*lib, u"SELECT card FROM cards WHERE card = 'AB'"_s, r), qint16(0));
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(
        LIB_DB_Select(*lib, Statement{u"SELECT card FROM cards WHERE card = ?"_s, {u"AB"_s}}, r),
        qint16(0));
    QCOMPARE(r.recordCount(), 1);
    // The value read back has lost the padding of the CHAR column.
    QCOMPARE(r.text(0, 0), u"AB"_s);
}

// Only the PostgreSQL backends, since the test ends sessions with pg_terminate_backend; 1 answers
// OK and 2 Cancel.
void TestDatabaseLayer::lostConnectionOffersReconnect_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<bool>("reconnect");
    for (const auto backend : {TestDatabase::PostgreSQL, TestDatabase::ODBC}) {
        const QString name = TestDatabase::backendName(backend);
        QTest::addRow("%s OK reconnects", qPrintable(name)) << backend << true;
        QTest::addRow("%s Cancel leaves it lost", qPrintable(name)) << backend << false;
    }
}

void TestDatabaseLayer::lostConnectionOffersReconnect()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(bool, reconnect);
    REQUIRE_BACKEND(backend);
    TestDatabase db(backend);
    QVERIFY(connectTo(db));
    const Statement bound{u"SELECT txt FROM vals WHERE id = ?"_s, {u"1"_s}};
    SelectResult r;
    QCOMPARE(LIB_DB_Select(*lib, bound, r), qint16(0)); // prepared on this session

    // The server ends every other session of the database, as a restart or network loss does.
    QCOMPARE(db.execute(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                        u"datname = current_database() AND pid <> pg_backend_pid()"_s),
             u""_s);
    // A prepared statement of the lost session says so as a plain one does.
    QCOMPARE(LIB_DB_Select(*lib, bound, r), qint16(-1));
    // Only 3113 is accepted for the failed prepared statement.
    QCOMPARE(lib->gErr.ErrNo, 3113);
    // Cleared so the check below sees only the plain statement's error.
    lib->gErr.clear();
    lib->gSQL = u"SELECT id FROM vals"_s;
    // gSQL and gRet are set as callers set them, since ShowError works with the context's values.
    lib->gRet = LIB_DB_Select(*lib, lib->gSQL, r);
    QCOMPARE(lib->gRet, qint16(-1));
    // A later statement on the lost session may be reported as either number.
    QVERIFY(lib->gErr.ErrNo == 3113 || lib->gErr.ErrNo == 3114);

    // The first box is answered with OK or Cancel according to the row.
    presenter.answers = {reconnect ? 1 : 2};
    LIB_DB_ShowError(*lib);
    QCOMPARE(presenter.shown.first().text, u"网络非正常中断，重新连接数据库？"_s);
    // OK, not Cancel, is the default button of the reconnect question.
    QCOMPARE(presenter.shown.first().cancelIsDefault, false);
    if (reconnect) {
        QCOMPARE(presenter.shown.size(), 2);
        QCOMPARE(presenter.shown.last().text, u"数据库连接成功！"_s);
        // A successful reconnect sets gRet back to 0.
        QCOMPARE(lib->gRet, qint16(0));
        // The reconnect's probes have replaced gSQL; the caller runs its own statement again.
        QCOMPARE(LIB_DB_Select(*lib, u"SELECT id FROM vals"_s, r), qint16(0));
        QCOMPARE(r.recordCount(), 3);
        // The new session prepares the statement again.
        QCOMPARE(LIB_DB_Select(*lib, bound, r), qint16(0));
        QCOMPARE(r.text(0, 0), u"AB"_s);
        // The new session ran the session's set-up again (dates as the programs read them).
        QCOMPARE(LIB_DB_Select(*lib, u"SHOW DateStyle"_s, r), qint16(0));
        QCOMPARE(r.text(0, 0), u"ISO, YMD"_s);
    } else {
        QCOMPARE(presenter.shown.size(), 1);
        // After Cancel the session stays lost, so running gSQL again fails.
        QCOMPARE(LIB_DB_Select(*lib, lib->gSQL, r), qint16(-1));
        // Through ODBC the session still looks open, and only SQLSTATE 08S01 says it is gone.
        if (backend == TestDatabase::ODBC)
            QCOMPARE(lib->gErr.ErrNo, 3113);
        else
            QVERIFY(lib->gErr.ErrNo == 3113 || lib->gErr.ErrNo == 3114);
    }
    // In both branches the last failure logged is the plain SELECT, so the log ends with its line.
    QVERIFY(logText(db).endsWith(u";SELECT id FROM vals\r\n"_s));
}

void TestDatabaseLayer::unreachableDatabase()
{
    // No TestDatabase here; the context's config file lies in an empty temporary folder.
    QTemporaryDir dir;
    lib = std::make_unique<LibContext>(presenter, clock);
    lib->configFile = dir.filePath(u"corvex.ini"_s);
    reconfigure(*lib, [](LibConfig &c) {
        c.gDBDriver = u"QSQLITE"_s;
        c.gDBName = u"missing.db"_s;
    });
    QCOMPARE(LIB_DB_Connect(*lib), qint16(-1));
    QCOMPARE(lib->gErr.ErrCode, 1001);
    QVERIFY(lib->gErr.ErrDesc.contains(u"missing.db"_s));
    // The failed connect must not leave an SQLite file behind.
    QVERIFY(!QFile::exists(dir.filePath(u"missing.db"_s))); // nothing created

    // An unknown driver name fails the connect and appears in the description.
    reconfigure(*lib, [](LibConfig &c) { c.gDBDriver = u"QNOSUCH"_s; });
    QCOMPARE(LIB_DB_Connect(*lib), qint16(-1));
    QVERIFY(lib->gErr.ErrDesc.contains(u"QNOSUCH"_s));

    // No session at all: statements fail cleanly.
    SelectResult r;
    QCOMPARE(LIB_DB_Select(*lib, u"SELECT 1"_s, r), qint16(-1));
    // A select without a session fails with 1003 and an execute with 1005, the code of each
    // function.
    QCOMPARE(lib->gErr.ErrCode, 1003);
    QCOMPARE(LIB_DB_Execute(*lib, u"DELETE FROM x"_s, 0), qint16(-1));
    QCOMPARE(lib->gErr.ErrCode, 1005);
}

// The database is connected first and then its file renamed, so every reconnect the error box
// starts must fail.
void TestDatabaseLayer::unattendedReconnectGivesUp()
{
    TestDatabase db(TestDatabase::SQLite);
    QVERIFY(connectTo(db));
    // The database file goes away: every reconnect fails.
    QVERIFY(QFile::rename(db.name(), db.name() + u".gone"_s));

    // Both modes run on the same context; the presenter is reset for each so the shown boxes are
    // counted per mode.
    for (const bool interactive : {true, false}) {
        presenter = {};
        presenter.interactive = interactive;
        // Interactive: OK, OK, then Cancel. Unattended: always the default, OK.
        presenter.answers = interactive ? QList<int>{1, 1, 2} : QList<int>{};
        // The error record is set by hand to a lost-session number from LIB_DB_Select, so
        // ShowError takes the reconnect path without a real failure.
        lib->gErr = {1003, 3113, {}, u"lost"_s, u"LIB_DB_Select"_s};
        LIB_DB_ShowError(*lib);
        QStringList texts;
        for (const MsgBoxRequest &box : presenter.shown)
            texts.append(box.text);
        const QString again = u"数据库连接失败，重新连接数据库？"_s;
        // Both modes expect the lost-session question and then two repeats of the connect-failed
        // question, and no successful reconnect, so gRet stays negative.
        const QStringList expected =
            interactive ? QStringList{u"网络非正常中断，重新连接数据库？"_s, again, again}
                        : QStringList{u"网络非正常中断，重新连接数据库？"_s, again, again};
        QCOMPARE(texts, expected);
        QVERIFY(lib->gRet < 0);
    }
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "tst_database.moc"
