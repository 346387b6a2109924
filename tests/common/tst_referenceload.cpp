/*
 * Loads the parameter grid, message catalogue and code tables from a demo library database on
 * SQLite and on PostgreSQL, then drops tables to see how each loader fails. The test reads the
 * config file, connects, loads base data and then code tables, in that order. The code-table
 * loader leaves error reporting to its caller, while the base-data loader shows a box itself.
 */
#include "common/report/config.h"
#include "common/report/database.h"
#include "common/report/messages.h"
#include "common/report/referencedata.h"
#include "db/demodata.h"
#include "fixedclock.h"
#include "libraryfixture.h"
#include "recordingpresenter.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Registers the backend enum so it can be a column type.
Q_DECLARE_METATYPE(TestDatabase::Backend)

// The reference data loaded from a library database, and what a missing table does.
class TestReferenceLoad : public QObject
{
    Q_OBJECT

private slots:
    void loads_data();
    void loads();
};

void TestReferenceLoad::loads_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("sqlite") << TestDatabase::SQLite;
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
}

void TestReferenceLoad::loads()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    OpenTestDatabase fixture(backend);
    QCOMPARE(fixture.error(), u""_s);
    QString error;
    // Creates the schema and then fills demo data with no readers.
    QVERIFY(createLibrarySchema(fixture.db(), MarcStorage::Narrow, &error));
    DemoOptions options;
    options.readers = 0;
    QVERIFY2(fillDemoData(fixture.db(), options, nullptr, &error), qPrintable(error));

    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    lib.configFile = fixture.database().writeConfig();
    QCOMPARE(LIB_InitIniFile(lib), qint16(0));
    QCOMPARE(LIB_DB_Connect(lib), qint16(0));
    QCOMPARE(LIB_LoadBaseData(lib), qint16(0));
    // The demo data gives 29 parameter rows. A loaded catalogue turns QCM300 into text that no
    // longer starts with the code.
    QCOMPARE(lib.reference->gSysParaTable.recordCount(), 29);
    QVERIFY(!LIB_GetMsg(lib, u"QCM300"_s).startsWith(u"QCM300"_s));
    QCOMPARE(GetSysPara(lib, 28), QVariant(u"10001"_s));
    QCOMPARE(LIB_LoadCodeTables(lib), qint16(0));
    QVERIFY(lib.reference->gCodeTables[4].recordCount() > 0);
    const QString location = lib.reference->gCodeTables[4].text(0, 0);
    QCOMPARE(LocationName(lib, location), lib.reference->gCodeTables[4].text(1, 0));

    // A missing code table stops the loading there, with its statement and error on record.
    QCOMPARE(fixture.database().execute(u"DROP TABLE language_code"_s), u""_s);
    // The tables are cleared first, so the checks below see only what this second load filled.
    lib.reference->gCodeTables = {};
    QCOMPARE(LIB_LoadCodeTables(lib), qint16(-1));
    // Loading stops at statement 11, which is left in gSQL. Table 10 is already filled and table
    // 12 is never reached.
    QCOMPARE(lib.gSQL, codeTableStatements(u""_s)[11]);
    QCOMPARE(lib.gErr.ErrCode, 1003);
    QVERIFY(lib.reference->gCodeTables[10].fieldCount() > 0);
    QCOMPARE(lib.reference->gCodeTables[12].fieldCount(), 0);
    QVERIFY(presenter.shown.isEmpty()); // the caller reports it

    // A missing catalogue is reported at once.
    QCOMPARE(fixture.database().execute(u"DROP TABLE msg_mst"_s), u""_s);
    // A failed base-data load shows one box itself.
    QCOMPARE(LIB_LoadBaseData(lib), qint16(-1));
    QCOMPARE(presenter.shown.size(), 1);
}

QTEST_GUILESS_MAIN(TestReferenceLoad)
#include "tst_referenceload.moc"
