/*
 * Checks the dialect layer that lets Oracle-style statements and errors work across Qt's drivers.
 * dialectForDriver picks a Dialect by driver name; its adapt rewrites statements for SQLite and
 * PostgreSQL, while the Oracle one reads error numbers, lost sessions and server-date ways. Free
 * helpers cover session settings, OCI database names, ODBC value quoting, Oracle name resolution
 * through a lookup function, the wide-column rule and the ServerClock fallback. Most tests are
 * pure; the two that reach a database open a uniquely named connection and remove it after its
 * objects are gone.
 */
#include "common/db/dialect.h"
#include "common/db/dialect_oracle.h"
#include "common/db/serverclock.h"
#include "testdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

// Lets the backend enum travel through QTest data columns.
Q_DECLARE_METATYPE(TestDatabase::Backend)

// Recorded dictionary rows, keyed "SCHEMA.NAME" (the rows a lookup of that name in that schema
// returns, public synonyms among them only where the lookup asks for them).
using RecordedDictionary = QMap<QString, QList<DictionaryRow>>;
// The alias keeps the comma in QMap's template arguments out of the macro, which would otherwise
// split it into two arguments.
Q_DECLARE_METATYPE(RecordedDictionary)

namespace {

// The upload-error table in Oracle's words, as the parameter tool runs it.
const QString ErrorTable = u"create table lt_up_error(ERROR_ID    char(2),ERROR_STRING    "_s
                           u"varchar2(2000),ERROR_DATE varchar2(18) )"_s;

// A statement's failure as a driver reports it: the database's text and the native code.
QSqlError failedStatement(const QString &text, const QString &native)
{
    // The database's text and native code are put where a driver puts them, for the functions
    // under test to read.
    return QSqlError(u"QOCI: Unable to execute statement"_s, text, QSqlError::StatementError,
                     native);
}

} // namespace

class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    void adapt_data();
    void adapt();
    void oracleRunsStatementsAsWritten();
    void oracleErrorNumbers_data();
    void oracleErrorNumbers();
    void lostSessions_data();
    void lostSessions();
    void oracleSessionSettingsText();
    void ociDatabaseNames_data();
    void ociDatabaseNames();
    void serverDateOutput_data();
    void serverDateOutput();
    void odbcAttributeValues_data();
    void odbcAttributeValues();
    void oracleTableDefinitionRuns_data();
    void oracleTableDefinitionRuns();
    void oracleNameResolution_data();
    void oracleNameResolution();
    void storageFormFromDictionary_data();
    void storageFormFromDictionary();
    void serverDateSecondWay();
    void odbcCredentials_data();
    void odbcCredentials();
    void tableFoundThroughSearchPath();
    void oracleSysdateText();
};

// Each loop row runs for both QSQLITE and QPSQL; Oracle types become native ones whatever their
// case ("Number" too, and "NVARCHAR2 (8)" with its blank), words inside string literals stay, and
// rownum=1 becomes LIMIT 1. The rows after the loop hold for one driver only.
void TestDialect::adapt_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("adapted");

    for (const QString &driver : {u"QSQLITE"_s, u"QPSQL"_s}) {
        const QByteArray on = driver.toLatin1();
        QTest::addRow("error table on %s", on.constData())
            << driver << ErrorTable
            << u"create table lt_up_error(ERROR_ID    char(2),ERROR_STRING    varchar(2000),"_s
               u"ERROR_DATE varchar(18) )"_s;
        QTest::addRow("number and date on %s", on.constData())
            << driver
            << u"CREATE TABLE t (n NUMBER(10,2), m Number, d DATE, upt_date NVARCHAR2 (8))"_s
            << u"CREATE TABLE t (n numeric(10,2), m numeric, d timestamp(0), upt_date "_s
               u"varchar(8))"_s;
        QTest::addRow("added column on %s", on.constData())
            << driver << u"alter table t add (x varchar2(4))"_s
            << u"alter table t add (x varchar(4))"_s;
        QTest::addRow("select keeps its words on %s", on.constData())
            << driver << u"select 'varchar2(1) number date' from msg_mst"_s
            << u"select 'varchar2(1) number date' from msg_mst"_s;
        QTest::addRow("index unchanged on %s", on.constData())
            << driver << u"create index error_id_idx on lt_up_error(error_id)"_s
            << u"create index error_id_idx on lt_up_error(error_id)"_s;
        QTest::addRow("one-row probe on %s", on.constData())
            << driver << u"select * from marc where rownum=1"_s << u"select * from marc LIMIT 1"_s;
    }
    // Wide catalogue columns are read as their text, without a server function.
    QTest::newRow("wide slices on QSQLITE")
        << u"QSQLITE"_s << u"SELECT dump(substr(marc01,1,500),16),dump(marc02, 16) FROM m"_s
        << u"SELECT substr(marc01,1,500),marc02 FROM m"_s;
    QTest::newRow("wide slices on QPSQL")
        << u"QPSQL"_s << u"SELECT dump(substr(marc01,1501),16) FROM m"_s
        << u"SELECT substr(CAST(marc01 AS text),1501) FROM m"_s;
    // A date column given to substr is read as its text on PostgreSQL.
    QTest::newRow("substr of a date column on QPSQL")
        << u"QPSQL"_s << u"select 1 where substr(b.lend_date,1,10)>='2026-12-13'"_s
        << u"select 1 where substr(CAST(b.lend_date AS text),1,10)>='2026-12-13'"_s;
    QTest::newRow("substr of a literal stays on QPSQL")
        << u"QPSQL"_s << u"select substr('abc',1,2)"_s << u"select substr('abc',1,2)"_s;
    QTest::newRow("Oracle dumps on the server")
        << u"QOCI"_s << u"SELECT dump(substr(marc01,1,500),16) FROM m"_s
        << u"SELECT dump(substr(marc01,1,500),16) FROM m"_s;
}

// Every driver in the rows must have a dialect.
void TestDialect::adapt()
{
    QFETCH(QString, driver);
    QFETCH(QString, oracle);
    QFETCH(QString, adapted);
    const Dialect *dialect = dialectForDriver(driver);
    QVERIFY(dialect);
    QCOMPARE(dialect->adapt(oracle), adapted);
}

void TestDialect::oracleRunsStatementsAsWritten()
{
    const Dialect *oracle = dialectForDriver(u"QOCI"_s);
    QVERIFY(oracle);
    // The Oracle dialect hands statements back unchanged.
    QCOMPARE(oracle->adapt(ErrorTable), ErrorTable);
    // Its values are written in too: bound, a card would not equal its CHAR column.
    QVERIFY(!oracle->bindsValues());
    // QODBC gets the Oracle dialect's choice of writing values in.
    QVERIFY(!dialectForDriver(u"QODBC"_s)->bindsValues());
}

void TestDialect::oracleTableDefinitionRuns_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("sqlite") << TestDatabase::SQLite;
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
}

// The adapted Oracle DDL must run on a real database, and columnFacts must read sizes back from
// it.
void TestDialect::oracleTableDefinitionRuns()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    TestDatabase database(backend);
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    const Dialect *dialect = dialectForDriver(database.driver());
    QVERIFY(dialect);

    // A fresh connection name keeps this connection apart from any other in Qt's registry; the
    // block makes db and query go out of scope before removeDatabase.
    const QString name = u"dialect-"_s + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = database.connect(name);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(dialect->adapt(ErrorTable)), qPrintable(query.lastError().text()));
        QVERIFY2(query.exec(dialect->adapt(u"create table dated (n number(6), d date)"_s)),
                 qPrintable(query.lastError().text()));
        const std::optional<ColumnFacts> text =
            dialect->columnFacts(db, u"lt_up_error"_s, u"error_string"_s);
        QVERIFY(text);
        QCOMPARE(text->size, 2000);
        // Upper-case names find the same column as lower-case ones.
        QCOMPARE(dialect->columnFacts(db, u"LT_UP_ERROR"_s, u"ERROR_DATE"_s)->size, 18);
        // A missing column or table gives no facts, not an error.
        QVERIFY(!dialect->columnFacts(db, u"lt_up_error"_s, u"no_such_column"_s));
        QVERIFY(!dialect->columnFacts(db, u"no_such_table"_s, u"error_date"_s));
        // The adapted DATE column takes a date and time literal and reads back starting with its
        // date.
        QVERIFY(query.exec(u"insert into dated values (12, '2017-03-05 09:30:15')"_s));
        QVERIFY(query.exec(u"select n, d from dated"_s) && query.next());
        QCOMPARE(query.value(0).toInt(), 12);
        QVERIFY(query.value(1).toString().startsWith(u"2017-03-05"_s));
    }
    QSqlDatabase::removeDatabase(name);
}

// Errors as the drivers reported them: QOCI gives Oracle's text and number, Oracle's ODBC
// driver its text and (as the native code here) the SQLSTATE.
void TestDialect::oracleErrorNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("native");
    QTest::addColumn<int>("number");
    // The number comes from the text's ORA- code, else from a numeric native code; "ODBC link
    // failure" with 08S01 and no number counts as 3113, and a text without an ORA- code and with a
    // non-numeric SQLSTATE gives -1.
    QTest::newRow("OCI lost") << u"ORA-03113: end-of-file on communication channel"_s << u"3113"_s
                              << 3113;
    QTest::newRow("OCI unique") << u"ORA-00001: unique constraint (LIB.PK_VALS) violated"_s
                                << u"1"_s << 1;
    QTest::newRow("OCI child record")
        << u"ORA-02292: integrity constraint (LIB.FK) violated - child record found"_s << u"2292"_s
        << 2292;
    QTest::newRow("OCI number only") << u""_s << u"3114"_s << 3114;
    // The run's lock row held by another session.
    QTest::newRow("OCI resource busy")
        << u"ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"_s
        << u"54"_s << 54;
    QTest::newRow("ODBC resource busy")
        << u"[Oracle][ODBC][Ora]ORA-00054: resource busy and acquire with NOWAIT specified"_s
        << u"HY000"_s << 54;
    QTest::newRow("ODBC text wins over SQLSTATE")
        << u"[Oracle][ODBC][Ora]ORA-12541: TNS:no listener"_s << u"08001"_s << 12541;
    QTest::newRow("ODBC link failure without a number")
        << u"[Oracle][ODBC]Communication link failure."_s << u"08S01"_s << 3113;
    QTest::newRow("ODBC unique as SQLSTATE 23000")
        << u"[Oracle][ODBC][Ora]ORA-00001: unique constraint (LIB.PK) violated"_s << u"23000"_s
        << 1;
    QTest::newRow("ODBC driver manager")
        << u"[unixODBC][Driver Manager]Data source name not found"_s << u"IM002"_s << -1;
    QTest::newRow("nothing") << u""_s << u""_s << -1;
}

// Every row is read through the Oracle dialect.
void TestDialect::oracleErrorNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, native);
    QFETCH(int, number);
    const Dialect *oracle = dialectForDriver(u"QOCI"_s);
    const QSqlError error = failedStatement(text, native);
    QCOMPARE(oracle->oracleErrorNumber(error), number);
    // A found number must appear in the server text as ORA- with five zero-padded digits, so 54
    // becomes ORA-00054.
    if (number > 0)
        QVERIFY(
            oracle->serverErrorText(error).contains(u"ORA-%1"_s.arg(number, 5, 10, QChar(u'0'))));
}

// The Oracle errors after which only a new connection goes on, as QOCI and Oracle's ODBC driver
// report them; other errors leave the session usable.
void TestDialect::lostSessions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("native");
    QTest::addColumn<bool>("lost");
    const QList<std::pair<int, QString>> gone = {
        {28, u"your session has been killed"_s},
        {1012, u"not logged on"_s},
        {1041, u"internal error. hostdef extension doesn't exist"_s},
        {1089, u"immediate shutdown or close in progress"_s},
        {1092, u"ORACLE instance terminated. Disconnection forced"_s},
        {2396, u"exceeded maximum idle time, please connect again"_s},
        {2399, u"exceeded maximum connect time, you are being logged off"_s},
        {3113, u"end-of-file on communication channel"_s},
        {3114, u"not connected to ORACLE"_s},
        {3135, u"connection lost contact"_s},
        {12537, u"TNS:connection closed"_s},
        {12547, u"TNS:lost contact"_s},
        {12560, u"TNS:protocol adapter error"_s},
        {12571, u"TNS:packet writer failure"_s},
        {25408, u"can not safely replay call"_s},
    };
    // Each lost-session number gets a QOCI row with the number as native code and an ODBC row with
    // the driver prefix and HY000; arg pads 28 to "ORA-00028".
    for (const auto &[number, words] : gone) {
        const QString text = u"ORA-%1: "_s.arg(number, 5, 10, QChar(u'0')) + words;
        QTest::addRow("OCI %d", number) << text << QString::number(number) << true;
        QTest::addRow("ODBC %d", number) << u"[Oracle][ODBC][Ora]"_s + text << u"HY000"_s << true;
    }
    QTest::newRow("ODBC ORA-03135 with 08S01")
        << u"[Oracle][ODBC][Ora]ORA-03135: connection lost contact"_s << u"08S01"_s << true;
    QTest::newRow("ODBC link failure without a number")
        << u"[Oracle][ODBC]Communication link failure."_s << u"08S01"_s << true;
    // The SQLSTATE decides before the text's number.
    QTest::newRow("ODBC ORA-12152 with 08S01")
        << u"[Oracle][ODBC][Ora]ORA-12152: TNS:unable to send break message"_s << u"08S01"_s
        << true;
    // A cancelled call (HY008, ORA-01013) leaves the session usable.
    QTest::newRow("ODBC cancelled, no connection class")
        << u"[Oracle][ODBC][Ora]ORA-01013: user requested cancel of current operation"_s
        << u"HY008"_s << false;
    QTest::newRow("unique") << u"ORA-00001: unique constraint (LIB.PK) violated"_s << u"1"_s
                            << false;
    QTest::newRow("no table") << u"ORA-00942: table or view does not exist"_s << u"942"_s << false;
    QTest::newRow("child record") << u"ORA-02292: integrity constraint violated"_s << u"2292"_s
                                  << false;
    QTest::newRow("nothing") << u""_s << u""_s << false;
}

// endsSession decides from the text and native code alone.
void TestDialect::lostSessions()
{
    QFETCH(QString, text);
    QFETCH(QString, native);
    QFETCH(bool, lost);
    const Dialect *oracle = dialectForDriver(u"QOCI"_s);
    const QSqlError error = failedStatement(text, native);
    QCOMPARE(oracle->endsSession(error), lost);
}

// What every Oracle session sets at its start, letter for letter.
void TestDialect::oracleSessionSettingsText()
{
    QCOMPARE(
        oracleSessionSettings(),
        u"ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS' "
        u"NLS_TIMESTAMP_FORMAT = 'YYYY-MM-DD HH24:MI:SS' "
        u"NLS_TIMESTAMP_TZ_FORMAT = 'YYYY-MM-DD HH24:MI:SS' NLS_COMP = BINARY NLS_SORT = BINARY"_s);
}

// With a server the name is an easy-connect "//server/service"; with no server the name stays as
// given, as a TNS alias.
void TestDialect::ociDatabaseNames_data()
{
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("name");
    QTest::newRow("service on host and port")
        << u"ORCLPDB1"_s << u"db.lib.example:1521"_s << u"//db.lib.example:1521/ORCLPDB1"_s;
    QTest::newRow("service on host") << u"LIBSVC"_s << u"dbhost"_s << u"//dbhost/LIBSVC"_s;
    QTest::newRow("TNS alias") << u"LIBDB"_s << u""_s << u"LIBDB"_s;
}

void TestDialect::ociDatabaseNames()
{
    QFETCH(QString, dsn);
    QFETCH(QString, server);
    QFETCH(QString, name);
    QCOMPARE(ociDatabaseName(dsn, server), name);
}

void TestDialect::serverDateOutput_data()
{
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QString>("date");
    QTest::newRow("as OCI gives it") << u"2026-12-13 09:05:07"_s << u"2026-12-13 09:05:07"_s;
    QTest::newRow("padded") << u"2026-12-13 09:05:07             "_s << u"2026-12-13 09:05:07"_s;
    QTest::newRow("NUL and what the buffer held")
        << QString(u"2026-12-13 09:05:07"_s + QChar(0) + u"       0:00"_s)
        << u"2026-12-13 09:05:07"_s;
}

// outputText drops trailing blanks and stops at the first NUL, so whatever the buffer held after
// it is lost.
void TestDialect::serverDateOutput()
{
    QFETCH(QString, bound);
    QFETCH(QString, date);
    QCOMPARE(outputText(bound), date);
}

// A value with ";", a leading brace or a leading blank is wrapped in braces, with each "}"
// doubled, so "a}b" becomes "{a}}b}"; a plain or empty value stays as it is.
void TestDialect::odbcAttributeValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("attribute");
    QTest::newRow("plain") << u"secret"_s << u"secret"_s;
    QTest::newRow("semicolon") << u"x;DATABASE=other"_s << u"{x;DATABASE=other}"_s;
    QTest::newRow("closing brace doubled") << u"a}b"_s << u"{a}}b}"_s;
    QTest::newRow("opening brace") << u"{ab"_s << u"{{ab}"_s;
    QTest::newRow("leading blank") << u" pw"_s << u"{ pw}"_s;
    QTest::newRow("empty") << u""_s << u""_s;
}

void TestDialect::odbcAttributeValues()
{
    QFETCH(QString, value);
    QFETCH(QString, attribute);
    QCOMPARE(odbcAttributeValue(value), attribute);
}

// The lookup is keyed "SCHEMA.NAME", and resolution starts at CIRC.MARC_DATA. The rows show an own
// table winning over a private synonym and a private over a public one, and chains being followed,
// where the route reported is the first step's and the owner and table are the final ones. A
// target not visible, a circle of synonyms or no row at all give nothing; route is then 0 and not
// checked.
void TestDialect::oracleNameResolution_data()
{
    QTest::addColumn<RecordedDictionary>("dictionary");
    QTest::addColumn<QString>("owner"); // "" when nothing is found
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("route");

    const DictionaryRow ownTable{NameRoute::Own, u"CIRC"_s, u"MARC_DATA"_s};
    const DictionaryRow libTable{NameRoute::Own, u"LIBADMIN"_s, u"MARC_DATA"_s};
    const DictionaryRow privateToLib{NameRoute::PrivateSynonym, u"LIBADMIN"_s, u"MARC_DATA"_s};
    const DictionaryRow publicToLib{NameRoute::PublicSynonym, u"LIBADMIN"_s, u"MARC_DATA"_s};
    const DictionaryRow publicToOld{NameRoute::PublicSynonym, u"OLDLIB"_s, u"MARC_DATA"_s};

    QTest::newRow("own table") << RecordedDictionary{{u"CIRC.MARC_DATA"_s, {ownTable}}} << u"CIRC"_s
                               << u"MARC_DATA"_s << int(NameRoute::Own);
    QTest::newRow("own table before the public synonym")
        << RecordedDictionary{{u"CIRC.MARC_DATA"_s, {publicToLib, ownTable}},
                              {u"LIBADMIN.MARC_DATA"_s, {libTable}}}
        << u"CIRC"_s << u"MARC_DATA"_s << int(NameRoute::Own);
    QTest::newRow("private synonym")
        << RecordedDictionary{{u"CIRC.MARC_DATA"_s, {privateToLib}},
                              {u"LIBADMIN.MARC_DATA"_s, {libTable}}}
        << u"LIBADMIN"_s << u"MARC_DATA"_s << int(NameRoute::PrivateSynonym);
    QTest::newRow("private synonym before the public one")
        << RecordedDictionary{{u"CIRC.MARC_DATA"_s, {publicToOld, privateToLib}},
                              {u"LIBADMIN.MARC_DATA"_s, {libTable}},
                              {u"OLDLIB.MARC_DATA"_s,
                               {{NameRoute::Own, u"OLDLIB"_s, u"MARC_DATA"_s}}}}
        << u"LIBADMIN"_s << u"MARC_DATA"_s << int(NameRoute::PrivateSynonym);
    QTest::newRow("public synonym")
        << RecordedDictionary{{u"CIRC.MARC_DATA"_s, {publicToLib}},
                              {u"LIBADMIN.MARC_DATA"_s, {libTable}}}
        << u"LIBADMIN"_s << u"MARC_DATA"_s << int(NameRoute::PublicSynonym);
    QTest::newRow("public synonym of a synonym of another name")
        << RecordedDictionary{{u"CIRC.MARC_DATA"_s, {publicToLib}},
                              {u"LIBADMIN.MARC_DATA"_s,
                               {{NameRoute::PrivateSynonym, u"CATALOG"_s, u"MARC_TEXT"_s}}},
                              {u"CATALOG.MARC_TEXT"_s,
                               {{NameRoute::Own, u"CATALOG"_s, u"MARC_TEXT"_s}}}}
        << u"CATALOG"_s << u"MARC_TEXT"_s << int(NameRoute::PublicSynonym);
    QTest::newRow("synonym of a table the account cannot see")
        << RecordedDictionary{{u"CIRC.MARC_DATA"_s, {publicToLib}}} << QString() << QString() << 0;
    QTest::newRow("synonyms in a circle")
        << RecordedDictionary{{u"CIRC.MARC_DATA"_s, {privateToLib}},
                              {u"LIBADMIN.MARC_DATA"_s,
                               {{NameRoute::PrivateSynonym, u"CIRC"_s, u"MARC_DATA"_s}}}}
        << QString() << QString() << 0;
    QTest::newRow("no such name") << RecordedDictionary{} << QString() << QString() << 0;
}

void TestDialect::oracleNameResolution()
{
    QFETCH(RecordedDictionary, dictionary);
    QFETCH(QString, owner);
    QFETCH(QString, table);
    QFETCH(int, route);

    // Stands in for the dictionary query, leaving public synonyms out unless the call asks for
    // them.
    const DictionaryLookup lookup = [&dictionary](const QString &schema, const QString &name,
                                                  bool publicToo) {
        QList<DictionaryRow> rows;
        for (const DictionaryRow &row : dictionary.value(schema + u'.' + name)) {
            if (publicToo || row.route != NameRoute::PublicSynonym)
                rows.append(row);
        }
        return rows;
    };
    const std::optional<TableLocation> found = resolveOracleName(u"CIRC"_s, u"MARC_DATA"_s, lookup);
    // A result is expected exactly when the row names an owner.
    QCOMPARE(found.has_value(), !owner.isEmpty());
    if (!found)
        return;
    QCOMPARE(found->owner, owner);
    QCOMPARE(found->name, table);
    QCOMPARE(int(found->route), route);
}

void TestDialect::storageFormFromDictionary_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("dataLength"); // ALL_TAB_COLUMNS.DATA_LENGTH: bytes
    QTest::addColumn<bool>("wide");

    // The wide rule takes DATA_LENGTH in bytes: VARCHAR2 and CHAR are wide only above 2000 bytes,
    // while NVARCHAR2 is wide at 4000 bytes and narrow at 2000.
    QTest::newRow("VARCHAR2(2000) in GBK") << u"VARCHAR2"_s << 2000 << false;
    QTest::newRow("CHAR(2000)") << u"CHAR"_s << 2000 << false;
    // What ODBC's SQLColumns reports as 2000 characters.
    QTest::newRow("NVARCHAR2(2000) in AL16UTF16") << u"NVARCHAR2"_s << 4000 << true;
    QTest::newRow("NVARCHAR2(1000) in AL16UTF16") << u"NVARCHAR2"_s << 2000 << false;
    QTest::newRow("NVARCHAR2(2000) in UTF8") << u"NVARCHAR2"_s << 4000 << true;
    QTest::newRow("VARCHAR2(2001)") << u"VARCHAR2"_s << 2001 << true;
}

void TestDialect::storageFormFromDictionary()
{
    QFETCH(QString, type);
    QFETCH(int, dataLength);
    QFETCH(bool, wide);
    // A column found through a public synonym, to show that the route does not change the answer.
    const ColumnFacts marc03{
        {u"LIBADMIN"_s, u"MARC_DATA"_s, NameRoute::PublicSynonym}, type, dataLength, true};
    QCOMPARE(wideMarcColumn(marc03), wide);
    // With no column facts at all the column counts as narrow.
    QVERIFY(!wideMarcColumn(std::nullopt));
}

// The procedure refused to a reading account (PLS-00201), or a driver that cannot size the
// output bind (ORA-06502): the date is read from SYSDATE from then on, said once.
void TestDialect::serverDateSecondWay()
{
    int usualCalls = 0;
    QString usualAnswer;
    QString secondAnswer = u"2026-12-13 08:00:00"_s;
    // The usual reading counts its calls and fails with a PLS-00201 text while usualAnswer is
    // empty; the second fails while secondAnswer is empty. Both lambdas share these answers, so
    // each section below sets them before its reads.
    const ServerClock::Reading usual = [&](QString *error) {
        ++usualCalls;
        if (usualAnswer.isEmpty())
            *error = u"ORA-06550: PLS-00201: identifier 'SYS_GETSERVERDATE' must be declared"_s;
        return usualAnswer;
    };
    const ServerClock::Reading second = [&](QString *error) {
        if (secondAnswer.isEmpty())
            *error = u"ORA-03113: end-of-file on communication channel"_s;
        return secondAnswer;
    };

    // Both fail (a lost connection): no switch, the usual way's reason.
    ServerClock lost;
    secondAnswer.clear();
    QString error;
    QString note;
    // When both ways fail, the empty result keeps the usual way's reason, no note is given, and
    // the clock stays on the usual way.
    QCOMPARE(lost.read(usual, second, &error, &note), QString());
    QVERIFY(error.contains(u"PLS-00201"_s));
    QVERIFY(note.isEmpty());
    QCOMPARE(lost.way(u"SYS_GetServerDate"_s, u"SYSDATE"_s), u"SYS_GetServerDate"_s);

    // The usual way fails, the second works: switched, said by this call only.
    ServerClock clock;
    secondAnswer = u"2026-12-13 08:00:00"_s;
    QCOMPARE(clock.read(usual, second, &error, &note), u"2026-12-13 08:00:00"_s);
    QVERIFY(note.contains(u"PLS-00201"_s));
    // After the switch, way names the second way and holds, in full-width brackets, the usual
    // way's name and its failure.
    QCOMPARE(clock.way(u"SYS_GetServerDate"_s, u"SYSDATE"_s),
             u"SYSDATE（SYS_GetServerDate 调用失败：ORA-06550: PLS-00201: identifier "_s
             u"'SYS_GETSERVERDATE' must be declared）"_s);
    const int callsBefore = usualCalls;
    QString laterNote;
    secondAnswer = u"2026-12-13 08:00:05"_s;
    QCOMPARE(clock.read(usual, second, &error, &laterNote), u"2026-12-13 08:00:05"_s);
    QVERIFY(laterNote.isEmpty());
    // A switched clock asks only the second way, and the note is not given again.
    QCOMPARE(usualCalls, callsBefore);

    // The usual way works: the second is never asked.
    ServerClock working;
    usualAnswer = u"2026-12-13 09:00:00"_s;
    QString untouched;
    // When the usual way answers, the note is left untouched.
    QCOMPARE(working.read(usual, second, &error, &untouched), u"2026-12-13 09:00:00"_s);
    QVERIFY(untouched.isEmpty());
    // A backend without a second way keeps the usual one's failure.
    usualAnswer.clear();
    // With an empty second Reading there is nothing to switch to, so the usual way's failure is
    // returned.
    QCOMPARE(working.read(usual, ServerClock::Reading(), &error, &untouched), QString());
    QVERIFY(error.contains(u"PLS-00201"_s));
}

void TestDialect::oracleSysdateText()
{
    QCOMPARE(oracleSysdateSelect(),
             u"select to_char(sysdate, 'YYYY-MM-DD HH24:MI:SS') from dual"_s);
    // QODBC gets the Oracle dialect, so its ways are the procedure first and SYSDATE second.
    const Dialect *oracle = dialectForDriver(u"QODBC"_s);
    QCOMPARE(oracle->serverDateWay(), u"SYS_GetServerDate"_s);
    QCOMPARE(oracle->secondServerDateWay(), u"SYSDATE"_s);
    QVERIFY(dialectForDriver(u"QPSQL"_s)->secondServerDateWay().isEmpty());
}

// A library whose tables lie in a schema of their own, found through the search path: the
// schema is told as the tables' owner, and the column read from there.
void TestDialect::tableFoundThroughSearchPath()
{
    REQUIRE_BACKEND(TestDatabase::PostgreSQL);
    TestDatabase database(TestDatabase::PostgreSQL);
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    const Dialect *dialect = dialectForDriver(database.driver());
    const QString name = u"dialect-"_s + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = database.connect(name);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The search path is set on this connection only, and columnFacts must use it to find
        // marc_data in libadmin.
        for (const QString &sql : {u"create schema libadmin"_s,
                                   u"create table libadmin.marc_data (marc03 varchar(4000))"_s,
                                   u"set search_path = libadmin, public"_s}) {
            QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
        }
        const std::optional<ColumnFacts> marc03 =
            dialect->columnFacts(db, u"marc_data"_s, u"marc03"_s);
        QVERIFY(marc03);
        QCOMPARE(marc03->table.owner, u"libadmin"_s);
        // 4000 characters is above the 2000 limit, so the column reads as wide.
        QCOMPARE(marc03->size, 4000);
        QVERIFY(wideMarcColumn(marc03));
        // With libadmin off the search path the same table is not found.
        QVERIFY(query.exec(u"set search_path = public"_s));
        QVERIFY(!dialect->locateTable(db, u"marc_data"_s));
    }
    QSqlDatabase::removeDatabase(name);
}

// What Qt's driver is given for a user name or password, in each form of the driver, so that
// the connection string it builds carries the value unchanged.
void TestDialect::odbcCredentials_data()
{
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("given");
    const QString asGiven = u"6.4.2"_s; // appends UID and PWD as they are
    const QString quoting = u"6.8.2"_s; // quotes a value with ";" or a leading quote itself
    // Before 6.8 a value with ";" or "}" is braced here and a leading quote left alone; from 6.8.2
    // Qt quotes ";" and a leading quote itself, so those are passed as they are, while "}", "="
    // and an outer blank are still braced.
    QTest::newRow("6.4 plain") << asGiven << u"secret"_s << u"secret"_s;
    QTest::newRow("6.4 semicolon") << asGiven << u"a;b"_s << u"{a;b}"_s;
    QTest::newRow("6.4 brace") << asGiven << u"a}b"_s << u"{a}}b}"_s;
    QTest::newRow("6.4 leading quote") << asGiven << u"\"pw"_s << u"\"pw"_s;
    QTest::newRow("6.5 still as given") << u"6.5.3"_s << u"a;b"_s << u"{a;b}"_s;
    QTest::newRow("6.8 plain") << quoting << u"secret"_s << u"secret"_s;
    QTest::newRow("6.8 semicolon left to Qt") << quoting << u"a;b"_s << u"a;b"_s;
    QTest::newRow("6.8 semicolon and brace left to Qt") << quoting << u"a;}b"_s << u"a;}b"_s;
    QTest::newRow("6.8 leading quote left to Qt") << quoting << u"'pw"_s << u"'pw"_s;
    QTest::newRow("6.8 brace braced") << quoting << u"a}b"_s << u"{a}}b}"_s;
    QTest::newRow("6.8 equals braced") << quoting << u"a=b"_s << u"{a=b}"_s;
    QTest::newRow("6.8 outer blank braced") << quoting << u" pw"_s << u"{ pw}"_s;
}

void TestDialect::odbcCredentials()
{
    QFETCH(QString, qt);
    QFETCH(QString, value);
    QFETCH(QString, given);
    // The form is chosen from the Qt version in the row, parsed with QVersionNumber.
    QCOMPARE(odbcCredential(value, odbcCredentialForm(QVersionNumber::fromString(qt))), given);
}

// Runs the tests without a GUI application; the moc include is needed for the Q_OBJECT class in
// this .cpp.
QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
