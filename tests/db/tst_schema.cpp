/*
 * Tests createLibrarySchema on SQLite and PostgreSQL databases opened by the test fixture. Each
 * test creates the schema and then inspects it with SQL. The checks cover the tables that must
 * exist and lt_up_error, which must not. They cover the width of marc_data.marc03 for each storage
 * kind and whether a failed statement leaves any table behind. The remaining checks are that a
 * QODBC connection is refused, that both backends declare identical column types, and that no
 * server functions are made. Tests that need a backend begin with REQUIRE_BACKEND.
 */
#include "db/schema.h"
#include "libraryfixture.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Both enums are QTest data columns below.
Q_DECLARE_METATYPE(TestDatabase::Backend)
Q_DECLARE_METATYPE(MarcStorage)

namespace {

// Every table the programs read; lt_up_error is left to the parameter tool.
const QStringList LibraryTables{
    u"reader"_s,         u"reader_cert"_s,    u"lend_lst"_s,         u"lend_hist"_s,
    u"item"_s,           u"marc"_s,           u"marc_data"_s,        u"marc_idx"_s,
    u"marc_idx_para"_s,  u"stopword"_s,       u"max_class_serial"_s, u"msg_mst"_s,
    u"sys_comm_para"_s,  u"circ_rule"_s,      u"rule_comp"_s,        u"location_lst"_s,
    u"stat_type_code"_s, u"circ_type_code"_s, u"circ_type_sort"_s,   u"classifica_code"_s,
    u"doc_type_code"_s,  u"carrier_code"_s,   u"get_mode_code"_s,    u"language_code"_s,
    u"country_code"_s,   u"reader_type"_s,    u"lend_grd"_s,         u"violate_code"_s,
    u"lib_worker"_s,     u"CLOSE_DAY"_s,      u"open_time"_s};

// table.column -> declared type, normalised to the DDL's spelling ("VARCHAR(20)", "NUMERIC(8,2)").
using ColumnTypes = QMap<QString, QString>;

ColumnTypes sqliteColumns(const QSqlDatabase &db, QString *error)
{
    ColumnTypes types;
    for (const QString &table : LibraryTables) {
        const QList<QStringList> rows = selectRows(
            db, u"SELECT name, type FROM pragma_table_info('"_s + table.toLower() + u"')"_s, error);
        for (const QStringList &row : rows)
            types.insert(table.toLower() + u'.' + row[0], row[1].toUpper().remove(u' '));
    }
    return types;
}

// Rebuilds each column's DDL spelling from information_schema for every table in the current
// schema, not just LibraryTables. An extra table on PostgreSQL therefore makes the two maps
// differ.
ColumnTypes postgresColumns(const QSqlDatabase &db, QString *error)
{
    ColumnTypes types;
    const QList<QStringList> rows = selectRows(
        db,
        u"SELECT table_name, column_name, data_type, character_maximum_length, numeric_precision, "
        u"numeric_scale FROM information_schema.columns WHERE table_schema = current_schema()"_s,
        error);
    for (const QStringList &row : rows) {
        QString type;
        // Any type other than character varying is spelled as NUMERIC. A scale of "0" drops the
        // scale: precision 20 and scale 0 give NUMERIC(20), while 8 and 2 give NUMERIC(8,2).
        if (row[2] == u"character varying"_s)
            type = u"VARCHAR("_s + row[3] + u')';
        else if (row[5] == u"0"_s)
            type = u"NUMERIC("_s + row[4] + u')';
        else
            type = u"NUMERIC("_s + row[4] + u',' + row[5] + u')';
        types.insert(row[0] + u'.' + row[1], type);
    }
    return types;
}

// The declared size of marc_data.marc03 as each backend reports it.
int marc03DeclaredSize(const QSqlDatabase &db)
{
    // SQLite keeps the declared type as text, so the number in brackets is parsed: "VARCHAR(2000)"
    // gives 2000. No row gives -1, and a type without brackets gives 0.
    if (db.driverName() == u"QSQLITE"_s) {
        QString error;
        const QList<QStringList> rows = selectRows(
            db, u"SELECT type FROM pragma_table_info('marc_data') WHERE name = 'marc03'"_s, &error);
        static const QRegularExpression size(u"\\((\\d+)\\)"_s);
        return rows.isEmpty() ? -1 : size.match(rows[0][0]).captured(1).toInt();
    }
    // Other drivers report the width through the record of a query. An empty table still yields
    // the field metadata; a failed query gives -1.
    QSqlQuery query(db);
    if (!query.exec(u"SELECT marc03 FROM marc_data LIMIT 1"_s))
        return -1;
    return query.record().field(0).length();
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void createsEveryTable_data();
    void createsEveryTable();
    void failureLeavesNothingBehind_data();
    void failureLeavesNothingBehind();
    void refusesOtherDrivers();
    void bothBackendsDeclareTheSameColumns();

    void needsNoServerRoutines();
};

void TestSchema::createsEveryTable_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<MarcStorage>("storage");
    QTest::addColumn<int>("marcWidth");

    // Both backends must declare marc03 as 2000 wide for Narrow storage and 4000 wide for Wide.
    QTest::newRow("sqlite narrow") << TestDatabase::SQLite << MarcStorage::Narrow << 2000;
    QTest::newRow("sqlite wide") << TestDatabase::SQLite << MarcStorage::Wide << 4000;
    QTest::newRow("postgresql narrow") << TestDatabase::PostgreSQL << MarcStorage::Narrow << 2000;
    QTest::newRow("postgresql wide") << TestDatabase::PostgreSQL << MarcStorage::Wide << 4000;
}

void TestSchema::createsEveryTable()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(MarcStorage, storage);
    QFETCH(int, marcWidth);
    REQUIRE_BACKEND(backend);
    OpenTestDatabase fixture(backend);
    QVERIFY2(fixture.error().isEmpty(), qPrintable(fixture.error()));

    QString error;
    QVERIFY2(createLibrarySchema(fixture.db(), storage, &error), qPrintable(error));

    QSqlQuery query(fixture.db());
    for (const QString &table : LibraryTables)
        QVERIFY2(query.exec(u"SELECT * FROM "_s + table + u" WHERE 1 = 0"_s),
                 qPrintable(table + u": "_s + query.lastError().text()));
    QVERIFY2(!query.exec(u"SELECT * FROM lt_up_error"_s), "lt_up_error is the parameter tool's");
    QCOMPARE(marc03DeclaredSize(fixture.db()), marcWidth);

    // The connection probes read more than 10 columns of marc and more than 5 of max_class_serial.
    QVERIFY(query.exec(u"SELECT * FROM marc LIMIT 1"_s));
    QVERIFY(query.record().count() > 10);
    QVERIFY(query.exec(u"SELECT * FROM max_class_serial LIMIT 1"_s));
    QVERIFY(query.record().count() > 5);
    // Only the column's existence matters; the table is empty.
    QVERIFY(query.exec(u"SELECT marc_idx_cont FROM marc_idx LIMIT 1"_s));

    // The parameter tool's repair insert names no columns: code, name, value in this order.
    QVERIFY2(query.exec(u" insert into sys_comm_para values('24','无线外采','') "_s),
             qPrintable(query.lastError().text()));
    // Reading back by name checks that the positional insert put the name and value into the right
    // columns.
    QCOMPARE(selectRows(fixture.db(), u"SELECT sys_para_name, sys_para_value FROM sys_comm_para"_s,
                        &error),
             (QList<QStringList>{{u"无线外采"_s, u""_s}}));
}

void TestSchema::failureLeavesNothingBehind_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("sqlite") << TestDatabase::SQLite;
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
}

void TestSchema::failureLeavesNothingBehind()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    OpenTestDatabase fixture(backend);
    QVERIFY2(fixture.error().isEmpty(), qPrintable(fixture.error()));
    QSqlQuery query(fixture.db());
    // A table the schema also creates makes its CREATE fail partway through.
    QVERIFY(query.exec(u"CREATE TABLE open_time (x INTEGER)"_s));

    QString error;
    QVERIFY(!createLibrarySchema(fixture.db(), MarcStorage::Narrow, &error));
    // The reported error names the statement that failed.
    QVERIFY2(error.contains(u"CREATE TABLE open_time"_s), qPrintable(error));
    // reader must be gone, so the tables made before the failure were undone, while the table that
    // was already there survives.
    QVERIFY2(!query.exec(u"SELECT * FROM reader"_s), "the tables before the failure were kept");
    QVERIFY(query.exec(u"SELECT x FROM open_time"_s));
}

void TestSchema::refusesOtherDrivers()
{
    const QString name = u"odbc-schema"_s;
    {
        // The connection is never opened; the refusal must name the driver.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, name);
        QString error;
        QVERIFY(!createLibrarySchema(db, MarcStorage::Narrow, &error));
        QVERIFY2(error.contains(u"QODBC"_s), qPrintable(error));
    }
    QSqlDatabase::removeDatabase(name);
}

void TestSchema::bothBackendsDeclareTheSameColumns()
{
    REQUIRE_BACKEND(TestDatabase::SQLite);
    REQUIRE_BACKEND(TestDatabase::PostgreSQL);
    OpenTestDatabase sqlite(TestDatabase::SQLite);
    OpenTestDatabase postgres(TestDatabase::PostgreSQL);
    QVERIFY2(sqlite.error().isEmpty() && postgres.error().isEmpty(),
             qPrintable(sqlite.error() + postgres.error()));
    QString error;
    QVERIFY2(createLibrarySchema(sqlite.db(), MarcStorage::Narrow, &error), qPrintable(error));
    QVERIFY2(createLibrarySchema(postgres.db(), MarcStorage::Narrow, &error), qPrintable(error));

    const ColumnTypes sqliteTypes = sqliteColumns(sqlite.db(), &error);
    const ColumnTypes postgresTypes = postgresColumns(postgres.db(), &error);
    // One error string serves both reads, so a failure in either shows here.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The lower bound keeps two empty or truncated maps from comparing equal.
    QVERIFY(sqliteTypes.size() > 150);
    QCOMPARE(postgresTypes, sqliteTypes);
}

// A library's own database holds no routines of ours: the programs need none.
void TestSchema::needsNoServerRoutines()
{
    REQUIRE_BACKEND(TestDatabase::PostgreSQL);
    OpenTestDatabase fixture(TestDatabase::PostgreSQL);
    QVERIFY2(fixture.error().isEmpty(), qPrintable(fixture.error()));
    QString error;
    QVERIFY2(createLibrarySchema(fixture.db(), MarcStorage::Wide, &error), qPrintable(error));
    // Counts functions in the public namespace after a Wide schema is made.
    const QList<QStringList> rows = selectRows(
        fixture.db(), u"SELECT count(*) FROM pg_proc WHERE pronamespace = 'public'::regnamespace"_s,
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // value() yields an empty string when no row comes back, so a missing count fails the compare
    // instead of crashing.
    QCOMPARE(rows.value(0).value(0), u"0"_s);
}

// Runs the tests under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
