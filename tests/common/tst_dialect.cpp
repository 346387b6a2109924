#include "common/dialect.h"
#include "testdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(TestDatabase::Backend)

namespace {

// The upload-error table in Oracle's words, as the parameter tool runs it.
const QString ErrorTable = u"create table lt_up_error(ERROR_ID    char(2),ERROR_STRING    "_s
                           u"varchar2(2000),ERROR_DATE varchar2(18) )"_s;

} // namespace

class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    void adapt_data();
    void adapt();
    void oracleRunsStatementsAsWritten();
    void oracleTableDefinitionRuns_data();
    void oracleTableDefinitionRuns();
};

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
}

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
    QCOMPARE(oracle->adapt(ErrorTable), ErrorTable);
}

void TestDialect::oracleTableDefinitionRuns_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("sqlite") << TestDatabase::SQLite;
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
}

void TestDialect::oracleTableDefinitionRuns()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    TestDatabase database(backend);
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    const Dialect *dialect = dialectForDriver(database.driver());
    QVERIFY(dialect);

    const QString name = u"dialect-"_s + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = database.connect(name);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(dialect->adapt(ErrorTable)), qPrintable(query.lastError().text()));
        QVERIFY2(query.exec(dialect->adapt(u"create table dated (n number(6), d date)"_s)),
                 qPrintable(query.lastError().text()));
        QCOMPARE(dialect->declaredSize(db, u"lt_up_error"_s, u"error_string"_s), 2000);
        QCOMPARE(dialect->declaredSize(db, u"lt_up_error"_s, u"error_date"_s), 18);
        QVERIFY(query.exec(u"insert into dated values (12, '2017-03-05 09:30:15')"_s));
        QVERIFY(query.exec(u"select n, d from dated"_s) && query.next());
        QCOMPARE(query.value(0).toInt(), 12);
        QVERIFY(query.value(1).toString().startsWith(u"2017-03-05"_s));
    }
    QSqlDatabase::removeDatabase(name);
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
