/*
 * Checks ParameterTool against a small demo library that SetupLibrary builds, once per backend,
 * with REQUIRE_BACKEND deciding whether a backend's row runs. Each test calls library() with SQL
 * changes, wraps the started library's lib in a ParameterTool, and drives rows(),
 * parametersShifted(), repairParameters(), reload(), errorTableExists() and createErrorTable().
 * The results are checked through the qint16 return code (0 on success, -1 on failure), the last
 * statement kept in gSQL, the messages the presenter showed, the gErr record, the log text and
 * counts read back from the database.
 */
#include "params/parametertool.h"
#include "setuplibrary.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// QTest data columns and QFETCH can carry a Backend value only once it is a declared metatype.
Q_DECLARE_METATYPE(TestDatabase::Backend)

namespace {

// The demo's centre address; the first expected row in Aligned is this address without its closing
// slash.
const QString Centre = u"http://centre.example:8080/card/"_s;

// The rows of the demo library as they should show.
const ParameterRows Aligned{u"http://centre.example:8080/card"_s, u"TYZ0750"_s, u"10001"_s, u"05"_s,
                            u"True"_s};

// The shared _data function for tests that vary only by backend: one row per backend, named after
// it.
void addBackendRows()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("sqlite") << TestDatabase::SQLite;
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
}

// Copies the rows into a QStringList, which QCOMPARE can compare and print as a whole when they
// differ.
QStringList listed(const ParameterRows &rows)
{
    return QStringList(rows.cbegin(), rows.cend());
}

} // namespace

// What cardsetup reads, checks and changes in a real library database.
class TestParameterTool : public QObject
{
    Q_OBJECT

private slots:
    void completeTable_data() { addBackendRows(); }
    void completeTable();
    void shiftedTableIsRepaired_data() { addBackendRows(); }
    void shiftedTableIsRepaired();
    void failedRepairIsReported_data() { addBackendRows(); }
    void failedRepairIsReported();
    void emptyValues_data();
    void emptyValues();
    void errorTableIsCreated_data() { addBackendRows(); }
    void errorTableIsCreated();
    void secondCreationReportsTheDatabaseError_data() { addBackendRows(); }
    void secondCreationReportsTheDatabaseError();
    void failedIndexIsReported_data() { addBackendRows(); }
    void failedIndexIsReported();
    // Has no _data function because it only compares generated statements and opens no database.
    void errorTableInTheOwnersSchema();

private:
    // A started library of the row's backend with the changes applied.
    std::unique_ptr<SetupLibrary> library(const QString &changes);
};

// Reads the backend column of the current data row, so it may only be called from a test whose
// _data has that column. Creation runs first, and startUp runs only when creation gave no error.
// The first error is logged as a warning, and the caller's QVERIFY(setup) turns the null result
// into a failure.
std::unique_ptr<SetupLibrary> TestParameterTool::library(const QString &changes)
{
    QFETCH(TestDatabase::Backend, backend);
    auto setup = std::make_unique<SetupLibrary>(backend);
    QString error = setup->create(SetupLibrary::smallDemo(Centre), changes);
    if (error.isEmpty())
        error = setup->startUp();
    if (!error.isEmpty()) {
        qWarning() << error;
        return nullptr;
    }
    return setup;
}

// With the error table added, every row matches Aligned, nothing counts as shifted, and the
// existence probe is the last statement run, with nothing shown to the user.
void TestParameterTool::completeTable()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    const auto setup = library(LibraryChange::ErrorTable);
    QVERIFY(setup);
    ParameterTool tool(*setup->lib);

    QCOMPARE(listed(tool.rows()), listed(Aligned));
    QVERIFY(!tool.parametersShifted());
    QVERIFY(tool.errorTableExists());
    QCOMPARE(setup->lib->gSQL, u" select * from lt_up_error "_s);
    QVERIFY(setup->presenter.shown.isEmpty());
}

void TestParameterTool::shiftedTableIsRepaired()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    // DropRow24 deletes parameter row 24, so every row read from there on is one place off.
    const auto setup = library(LibraryChange::DropRow24);
    QVERIFY(setup);
    ParameterTool tool(*setup->lib);

    // Each parameter reads the row before its own; the last reads past the end.
    QVERIFY(tool.parametersShifted());
    QCOMPARE(listed(tool.rows()),
             (QStringList{u"TYZ0750"_s, u"10001"_s, u"05"_s, u"01"_s, u"False"_s}));

    // Repair inserts row 24 with an empty value and reports nothing. The table then holds 29 rows,
    // one more than the shifted library's 28.
    QCOMPARE(tool.repairParameters(), qint16(0));
    QCOMPARE(setup->lib->gSQL, u" insert into sys_comm_para values('24','无线外采','') "_s);
    QVERIFY(setup->presenter.shown.isEmpty());
    QCOMPARE(setup->count(u"SELECT count(*) FROM sys_comm_para"_s), 29);
    QCOMPARE(setup->count(u"SELECT count(*) FROM sys_comm_para WHERE sys_para_code = '24' AND "_s
                          u"sys_para_name = '无线外采'"_s),
             1);
    // The shown values change only with the next reload.
    QVERIFY(tool.parametersShifted());
    // reload() re-reads the table, so the rows now match Aligned again.
    QCOMPARE(tool.reload(), qint16(0));
    QVERIFY(!tool.parametersShifted());
    QCOMPARE(listed(tool.rows()), listed(Aligned));
}

void TestParameterTool::failedRepairIsReported()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    // Row 3 is missing, so the table looks shifted, but row 24 is there already.
    const auto setup = library(u"DELETE FROM sys_comm_para WHERE sys_para_code = '03'"_s);
    QVERIFY(setup);
    ParameterTool tool(*setup->lib);
    QVERIFY(tool.parametersShifted());

    // The insert of row 24 hits the existing row, so repair returns -1 and shows exactly one
    // message. The gErr code is back at 0, the row count stays at 28, and the log holds the failed
    // statement in the form "; <statement> \r\n".
    QCOMPARE(tool.repairParameters(), qint16(-1));
    QCOMPARE(setup->presenter.shown.size(), 1);
    QCOMPARE(setup->presenter.shown.first().text, u"数据重复：该记录已经存在，违反唯一性约束！"_s);
    QCOMPARE(setup->lib->gErr.ErrCode, 0); // reported and cleared
    QCOMPARE(setup->count(u"SELECT count(*) FROM sys_comm_para"_s), 28);
    QVERIFY(setup->logText().contains(
        u"; insert into sys_comm_para values('24','无线外采','') \r\n"_s));
}

// Two backends times three empty forms gives six rows, named "<backend> empty text", "<backend>
// blanks" and "<backend> null".
void TestParameterTool::emptyValues_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<QString>("literal");
    for (const auto backend : {TestDatabase::SQLite, TestDatabase::PostgreSQL}) {
        const QByteArray name = TestDatabase::backendName(backend).toLatin1();
        QTest::addRow("%s empty text", name.constData()) << backend << u"''"_s;
        QTest::addRow("%s blanks", name.constData()) << backend << u"'   '"_s;
        QTest::addRow("%s null", name.constData()) << backend << u"NULL"_s;
    }
}

void TestParameterTool::emptyValues()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(QString, literal);
    REQUIRE_BACKEND(backend);
    // Both parameters get the same literal; the two changes are joined with ";\n" so they run as
    // separate statements.
    const auto setup = library(LibraryChange::setParameter(u"28"_s, literal) + u";\n"_s +
                               LibraryChange::setParameter(u"29"_s, literal));
    QVERIFY(setup);
    ParameterTool tool(*setup->lib);

    const ParameterRows rows = tool.rows();
    // Empty text, blanks and NULL all read the same: the fourth row shows -01 and the fifth shows
    // False.
    QCOMPARE(rows[3], u"-01"_s);
    QCOMPARE(rows[4], u"False"_s);
}

void TestParameterTool::errorTableIsCreated()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    // No changes, so the demo library has no error table yet.
    const auto setup = library({});
    QVERIFY(setup);
    ParameterTool tool(*setup->lib);

    QVERIFY(!tool.errorTableExists());
    // The probe's failure is not reported; the last-error record keeps it.
    QVERIFY(setup->presenter.shown.isEmpty());
    // The failed probe leaves error code 1003 in gErr.
    QCOMPARE(setup->lib->gErr.ErrCode, 1003);

    // The circulation tables are the account's own: the table goes beside them, unqualified.
    QCOMPARE(tool.errorTableOwner(), QString());
    // The empty owner makes createErrorTable use the unqualified statements. It returns 0 after
    // the index statement, which runs after the table, and leaves no transaction open.
    QCOMPARE(tool.createErrorTable(), qint16(0));
    QCOMPARE(setup->lib->gSQL, u" create index error_id_idx on lt_up_error(error_id) "_s);
    QVERIFY(!setup->lib->session.inTransaction());
    QVERIFY(setup->presenter.shown.isEmpty());
    QVERIFY(tool.errorTableExists());
    QVERIFY(setup->errorIndexExists());
    // The columns take what the rest of the suite writes.
    QCOMPARE(setup->execute(u"INSERT INTO lt_up_error VALUES ('01', '"_s + QString(2000, u'错') +
                            u"', '2017-03-05 09:30')"_s),
             QString());
    QCOMPARE(setup->count(u"SELECT count(*) FROM lt_up_error WHERE error_id = '01'"_s), 1);
}

void TestParameterTool::secondCreationReportsTheDatabaseError()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    const auto setup = library({});
    QVERIFY(setup);
    ParameterTool tool(*setup->lib);
    QCOMPARE(tool.createErrorTable(), qint16(0));

    // The second create-table statement fails because the table exists. The user sees only the
    // generic message, and the database's own "already exists" text goes to the log together with
    // the statement.
    QCOMPARE(tool.createErrorTable(), qint16(-1));
    QCOMPARE(setup->presenter.shown.size(), 1);
    QCOMPARE(setup->presenter.shown.first().text,
             u"数据库操作出错！\r详细信息已记入日志文件，请与系统管理员联系。"_s);
    // A failed creation must not leave a transaction open on the session.
    QVERIFY(!setup->lib->session.inTransaction());
    const QString log = setup->logText();
    QVERIFY2(log.contains(u"already exists"_s), qPrintable(log));
    QVERIFY(log.contains(u"; create table lt_up_error(ERROR_ID    char(2),ERROR_STRING    "_s
                         u"varchar2(2000),ERROR_DATE varchar2(18) ) \r\n"_s));
    // The table made the first time is still there.
    QVERIFY(tool.errorTableExists());
}

void TestParameterTool::failedIndexIsReported()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    // Another table holds an index of the same name.
    const auto setup = library(u"CREATE TABLE other (x INTEGER);\nCREATE INDEX error_id_idx ON "_s
                               u"other(x)"_s);
    QVERIFY(setup);
    ParameterTool tool(*setup->lib);

    // -1 and one shown message. The log names the index statement as the one that failed, and no
    // error index exists afterwards.
    QCOMPARE(tool.createErrorTable(), qint16(-1));
    QCOMPARE(setup->presenter.shown.size(), 1);
    QVERIFY(!setup->lib->session.inTransaction());
    QVERIFY(
        setup->logText().contains(u"; create index error_id_idx on lt_up_error(error_id) \r\n"_s));
    QVERIFY(!setup->errorIndexExists());
}

// An account that reads the circulation tables through synonyms: the table goes into their
// owner's schema, and the account gets a synonym to name it unqualified as every statement does.
void TestParameterTool::errorTableInTheOwnersSchema()
{
    // Without an owner, the two constant statements come back unchanged. With an owner, the table
    // and index names are quoted and schema-qualified, and a third statement adds a synonym for
    // the unqualified name.
    QCOMPARE(ParameterSql::errorTableStatements(QString()),
             (QStringList{ParameterSql::CreateErrorTable, ParameterSql::CreateErrorIndex}));
    QCOMPARE(ParameterSql::errorTableStatements(u"LIBADMIN"_s),
             (QStringList{u" create table \"LIBADMIN\".lt_up_error(ERROR_ID    char(2),"_s
                          u"ERROR_STRING    varchar2(2000),ERROR_DATE varchar2(18) ) "_s,
                          u" create index \"LIBADMIN\".error_id_idx on "_s
                          u"\"LIBADMIN\".lt_up_error(error_id) "_s,
                          u" create synonym lt_up_error for \"LIBADMIN\".lt_up_error "_s}));
}

// A test main that needs no GUI application.
QTEST_GUILESS_MAIN(TestParameterTool)
#include "tst_parametertool.moc"
