/*
 * Runs cardsetup's `SetupCommand` inside this process and checks its printed lines, its stderr and
 * its exit code. Each test builds a demo library in a fresh SQLite or PostgreSQL database, changes
 * it with SQL and passes its configuration with `--config`. One fake centre, started in
 * `initTestCase`, serves every test. `CentreVerdicts` sets its fault plan and clears its request
 * log before a run, and the log afterwards shows whether the command contacted it. The exit codes
 * checked are 0, 1 (start-up failed), 2 (update failed), 3 (nothing to do), 4 (a failed check), 5
 * (centre check abnormal) and 64 (wrong options).
 */
#include "apps/cardsetup/cli/setupcommand.h"
#include "centreprocess.h"
#include "centreverdicts.h"
#include "programrun.h"
#include "setuplibrary.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Registers the enum so it can be a `QTest` column and be read with `QFETCH`.
Q_DECLARE_METATYPE(TestDatabase::Backend)

namespace {

// cardsetup's terminal command in this process, its output and errors kept.
ProgramRun cardsetup(const QStringList &arguments)
{
    ProgramRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    SetupCommandLine commandLine;
    // The program name is prepended because the parser treats the first argument as the program.
    commandLine.parse(QStringList{u"cardsetup"_s} + arguments);
    run.exitCode = SetupCommand(commandLine).execute(out, err);
    // `QTextStream` buffers its writes, so flushing is what puts the text into `run.out` and
    // `run.err` before they are returned.
    out.flush();
    err.flush();
    return run;
}

QStringList lines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// cardsetup's terminal command called in this process: what it prints and the exit codes
// scripts rely on.
class TestCardsetupCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrongOptions_data();
    void wrongOptions();
    void show_data();
    void show();
    void showNamesWhatTheDatabaseLacks_data();
    void showNamesWhatTheDatabaseLacks();
    void checkCentre_data() { CentreVerdicts::addRows(); }
    void checkCentre();
    void checkCentreWithoutAnAddress();
    void repairParams();
    void createErrorTable();
    void failedRepair();
    void startUpFailure();

private:
    std::unique_ptr<SetupLibrary> library(TestDatabase::Backend backend, const QString &changes,
                                          const QString &address = {});
    // cardsetup with one action (and its options) on the library's configuration.
    static ProgramRun run(const SetupLibrary &setup, const QString &action,
                          const QStringList &options = {});

    CentreProcess m_centre;
};

void TestCardsetupCommand::initTestCase()
{
    // Without the centre, the address-dependent tests could not run, so a failure here aborts the
    // whole test case.
    QVERIFY(m_centre.start());
}

std::unique_ptr<SetupLibrary> TestCardsetupCommand::library(TestDatabase::Backend backend,
                                                            const QString &changes,
                                                            const QString &address)
{
    auto setup = std::make_unique<SetupLibrary>(backend);
    const QString error = setup->create(
        SetupLibrary::smallDemo(address.isEmpty() ? m_centre.url() : address), changes);
    if (!error.isEmpty()) {
        qWarning() << error;
        // Returning null makes the caller's `QVERIFY` fail, while the warning shows why.
        return nullptr;
    }
    return setup;
}

void TestCardsetupCommand::wrongOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("two actions") << QStringList{u"--show"_s, u"--create-error-table"_s}
                                 << u"exclude each other"_s;
    QTest::newRow("unknown option") << QStringList{u"--repair"_s} << u"Unknown option"_s;
    QTest::newRow("stray argument") << QStringList{u"--show"_s, u"now"_s} << u"now"_s;
    QTest::newRow("config without file") << QStringList{u"--config"_s} << u"config"_s;
    QTest::newRow("check and show")
        << QStringList{u"--check-centre"_s, u"--show"_s} << u"exclude each other"_s;
    QTest::newRow("timeout alone")
        << QStringList{u"--timeout"_s, u"5"_s} << u"--timeout goes with --check-centre"_s;
    QTest::newRow("timeout with show") << QStringList{u"--show"_s, u"--timeout"_s, u"5"_s}
                                       << u"--timeout goes with --check-centre"_s;
    const QString seconds = u"--timeout takes whole seconds from 1 to 600"_s;
    // The values are non-numeric, below and above the range, negative, fractional, empty and
    // beyond 64 bits; all get the same message.
    for (const QString &value :
         {u"soon"_s, u"0"_s, u"601"_s, u"-3"_s, u"2.5"_s, u""_s, u"99999999999999999999"_s}) {
        QTest::addRow("timeout \"%s\"", qPrintable(value))
            << QStringList{u"--check-centre"_s, u"--timeout"_s, value} << seconds;
    }
    // With no value at all, the parser's own complaint about the option is expected instead.
    QTest::newRow("timeout without value")
        << QStringList{u"--check-centre"_s, u"--timeout"_s} << u"timeout"_s;
}

void TestCardsetupCommand::wrongOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const ProgramRun result = cardsetup(arguments);
    // Every usage error exits 64 and prints nothing on stdout.
    QCOMPARE(result.exitCode, 64);
    QVERIFY2(result.err.contains(error), qPrintable(result.err));
    QVERIFY(result.out.isEmpty());
}

void TestCardsetupCommand::show_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("rowsCheck");
    QTest::addColumn<QString>("tableCheck");
    QTest::addColumn<QString>("writeCheck"); // "" when the table is missing
    const QString rowsRight = u"参数位置：正确"_s;
    const QString rowsShifted =
        u"参数位置：通用证参数读取有误，请更新（cardsetup --repair-params）"_s;
    const QString tableThere = u"上载日志表：存在"_s;
    const QString tableMissing =
        u"上载日志表：上载日志表不存在，请创建（cardsetup --create-error-table）"_s;
    const QString writable = u"上载日志表写入：可以（插入一行后已回滚）"_s;
    for (const auto backend : {TestDatabase::SQLite, TestDatabase::PostgreSQL}) {
        const QByteArray name = TestDatabase::backendName(backend).toLatin1();
        QTest::addRow("%s both pass", name.constData())
            << backend << LibraryChange::ErrorTable << 0 << rowsRight << tableThere << writable;
        QTest::addRow("%s rows shifted", name.constData())
            << backend << LibraryChange::DropRow24 + u";\n"_s + LibraryChange::ErrorTable << 4
            << rowsShifted << tableThere << writable;
        QTest::addRow("%s table missing", name.constData())
            << backend << QString() << 4 << rowsRight << tableMissing << QString();
    }
    // A table the account may read but not write (as without tablespace quota): a failed check.
    QTest::addRow("sqlite table refuses writes")
        << TestDatabase::SQLite
        << LibraryChange::ErrorTable +
               u";\nCREATE TRIGGER no_quota BEFORE INSERT ON lt_up_error "_s
               u"BEGIN SELECT RAISE(ABORT, 'no quota for tablespace USERS'); END"_s
        << 4 << rowsRight << tableThere << u"上载日志表写入：失败：no quota for tablespace USERS"_s;
}

void TestCardsetupCommand::show()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(QString, changes);
    QFETCH(int, exitCode);
    QFETCH(QString, rowsCheck);
    QFETCH(QString, tableCheck);
    QFETCH(QString, writeCheck);
    REQUIRE_BACKEND(backend);
    const auto setup = library(backend, changes);
    QVERIFY(setup);
    // A default `Case` has an empty fault plan. This call clears the centre's log, so the later
    // check can show that `--show` sent no request.
    QVERIFY(!CentreVerdicts::prepare(m_centre, {}).isEmpty());

    const ProgramRun result = run(*setup, u"--show"_s);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.err, QString());
    const QStringList out = lines(result.out);
    const bool tablePresent = !writeCheck.isEmpty();
    // 16 lines when the table exists (with the write-check line), 15 when it does not.
    QCOMPARE(out.size(), tablePresent ? 16 : 15);
    // How the programs reach the database.
    const QString schema = backend == TestDatabase::SQLite ? u"main"_s : u"public"_s;
    const QString marc03Type =
        backend == TestDatabase::SQLite ? u"VARCHAR(2000)"_s : u"character varying"_s;
    QCOMPARE(out.at(11), u"编目记录存储形式：窄：marc_data.marc03 为 "_s + marc03Type +
                             u" 2000 字符，属 "_s + schema);
    static const QRegularExpression dateLine(
        u"^服务器时间：\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d（读自 .+）$"_s);
    // Only the format of the server time is checked, since the time and its source vary.
    QVERIFY2(dateLine.match(out.at(12)).hasMatch(), qPrintable(out.at(12)));
    if (tablePresent)
        QVERIFY2(out.at(13).startsWith(writeCheck), qPrintable(out.at(13)));
    // The penultimate line is the heading; the last line lists the owner schema's tables and ends
    // in lt_up_error only when the table exists.
    QCOMPARE(out.at(out.size() - 2), u"表的所有者："_s);
    QVERIFY(out.last().startsWith(u"  "_s + schema + u"：reader、reader_cert、lend_lst、"_s));
    QCOMPARE(out.last().endsWith(u"、lt_up_error"_s), tablePresent);
    // The write check leaves nothing behind.
    if (tablePresent)
        QCOMPARE(setup->count(u"select count(*) from lt_up_error"_s), 0);
    QCOMPARE(out.at(9), u"中心应答：未检测（cardsetup --check-centre）"_s);
    QCOMPARE(out.mid(5, 3), (QStringList{rowsCheck, tableCheck, u"数据库结构：完整"_s}));
    QCOMPARE(CentreVerdicts::requestsReceived(m_centre), QJsonArray());
    // The self-test reads the address as cardsync would, so shifted rows fail it.
    if (rowsCheck.endsWith(u"正确"_s)) {
        QCOMPARE(out.at(8), u"中心地址：格式正确"_s);
        QCOMPARE(out.mid(0, 5),
                 (QStringList{u"中心服务器地址："_s + m_centre.url(), u"通用证标识：TYZ0750"_s,
                              u"本地标识：10001"_s, u"通用证读者类型：05"_s,
                              u"网络不通是否外借：True"_s}));
        // The expected count of readers comes from the summary the demo data filled.
        QCOMPARE(out.at(10), u"通用证读者：类型为 05 的读者 "_s +
                                 QString::number(setup->summary.cardReaders) + u" 名"_s);
    }
}

void TestCardsetupCommand::showNamesWhatTheDatabaseLacks_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("schemaLine");
    QTest::addColumn<bool>("startsUp");
    for (const auto backend : {TestDatabase::SQLite, TestDatabase::PostgreSQL}) {
        const QByteArray name = TestDatabase::backendName(backend).toLatin1();
        QTest::addRow("%s a loan column", name.constData())
            << backend << u"ALTER TABLE lend_hist DROP COLUMN excd_days"_s
            << u"数据库结构：缺少 lend_hist.excd_days"_s << true;
        QTest::addRow("%s two reader columns", name.constData())
            << backend
            << u"ALTER TABLE reader DROP COLUMN email;\nALTER TABLE reader DROP COLUMN tele"_s
            << u"数据库结构：缺少 reader.tele、reader.email"_s << true;
        QTest::addRow("%s a code table read at start-up", name.constData())
            << backend << u"DROP TABLE violate_code"_s << u"数据库结构：缺少 violate_code"_s
            << false;
    }
}

// A library's own database that lacks a table or column the programs read: --show names it
// and exits 4, also when the start-up itself cannot read it.
void TestCardsetupCommand::showNamesWhatTheDatabaseLacks()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(QString, changes);
    QFETCH(QString, schemaLine);
    QFETCH(bool, startsUp);
    REQUIRE_BACKEND(backend);
    const auto setup = library(backend, LibraryChange::ErrorTable + u";\n"_s + changes);
    QVERIFY(setup);
    const ProgramRun result = run(*setup, u"--show"_s);
    QCOMPARE(result.exitCode, 4);
    const QStringList out = lines(result.out);
    if (startsUp) {
        QCOMPARE(out.size(), 16);
        QCOMPARE(out.at(7), schemaLine);
    } else {
        QCOMPARE(out, QStringList{schemaLine});
    }
}

ProgramRun TestCardsetupCommand::run(const SetupLibrary &setup, const QString &action,
                                     const QStringList &options)
{
    // The action comes first, then its options, then the configuration file.
    return cardsetup(QStringList{action} + options +
                     QStringList{u"--config"_s, setup.configFile()});
}

void TestCardsetupCommand::checkCentre()
{
    const CentreVerdicts::Case row = CentreVerdicts::fetch();
    // "" means the centre refused the plan or the log reset, or no closed address could be had.
    const QString address = CentreVerdicts::prepare(m_centre, row);
    QVERIFY(!address.isEmpty());
    const auto setup = library(TestDatabase::SQLite, LibraryChange::ErrorTable, address);
    QVERIFY(setup);

    const ProgramRun result =
        run(*setup, u"--check-centre"_s,
            {u"--timeout"_s, QString::number(qint64(CentreVerdicts::Deadline.count()))});
    // Abnormal answers exit 5 but still print nothing on stderr; the verdict goes to stdout.
    QCOMPARE(result.exitCode, row.normal ? 0 : 5);
    QCOMPARE(result.err, QString());
    const QStringList out = lines(result.out);
    QCOMPARE(out.size(), 3);
    QCOMPARE(out.mid(0, 2),
             (QStringList{u"中心服务器地址："_s + address, u"中心地址：格式正确"_s}));
    QVERIFY2(row.answer.match(out.at(2)).hasMatch(), qPrintable(out.at(2)));
    QVERIFY(CentreVerdicts::receivedAsExpected(m_centre, row));
}

void TestCardsetupCommand::checkCentreWithoutAnAddress()
{
    // Blanks parameter 25, the centre address row, as a quoted empty SQL string.
    const auto setup = library(TestDatabase::SQLite, LibraryChange::setParameter(u"25"_s, u"''"_s));
    QVERIFY(setup);
    const ProgramRun result = run(*setup, u"--check-centre"_s);
    QCOMPARE(result.exitCode, 5);
    // With no address, the check reports it as unset and sends no request, still exiting 5.
    QCOMPARE(lines(result.out), (QStringList{u"中心服务器地址："_s, u"中心地址：未设置"_s,
                                             u"中心应答：异常（中心地址未设置，未发出请求）"_s}));
}

void TestCardsetupCommand::repairParams()
{
    const auto setup = library(TestDatabase::SQLite,
                               LibraryChange::DropRow24 + u";\n"_s + LibraryChange::ErrorTable);
    QVERIFY(setup);

    // `DropRow24` shifts the rows, and the repair inserts row 24 back.
    const ProgramRun repaired = run(*setup, u"--repair-params"_s);
    QCOMPARE(repaired.exitCode, 0);
    QCOMPARE(lines(repaired.out), QStringList{u"成功：已插入代码为 24 的参数行"_s});
    const ProgramRun shown = run(*setup, u"--show"_s);
    QCOMPARE(shown.exitCode, 0);
    QCOMPARE(lines(shown.out).mid(0, 6),
             (QStringList{u"中心服务器地址："_s + m_centre.url(), u"通用证标识：TYZ0750"_s,
                          u"本地标识：10001"_s, u"通用证读者类型：05"_s,
                          u"网络不通是否外借：True"_s, u"参数位置：正确"_s}));

    const ProgramRun again = run(*setup, u"--repair-params"_s);
    QCOMPARE(again.exitCode, 3);
    QCOMPARE(again.err, u"cardsetup: 通用证参数位置正确，无需更新\n"_s);
    // The demo table holds 29 rows after the repair, so 29 shows that the refused second run
    // inserted nothing.
    QCOMPARE(setup->count(u"SELECT count(*) FROM sys_comm_para"_s), 29);
}

void TestCardsetupCommand::createErrorTable()
{
    const auto setup = library(TestDatabase::SQLite, {});
    QVERIFY(setup);

    const ProgramRun created = run(*setup, u"--create-error-table"_s);
    QCOMPARE(created.exitCode, 0);
    QCOMPARE(
        lines(created.out),
        QStringList{u"成功：已创建上载日志表 lt_up_error 及其索引 error_id_idx（所有者 main）"_s});
    QVERIFY(setup->errorIndexExists());

    const ProgramRun again = run(*setup, u"--create-error-table"_s);
    QCOMPARE(again.exitCode, 3);
    QCOMPARE(again.err, u"cardsetup: 上载日志表 lt_up_error 已存在，无需创建\n"_s);
}

void TestCardsetupCommand::failedRepair()
{
    // Row 3 is missing, so the rows look shifted, but row 24 is there already.
    const auto setup =
        library(TestDatabase::SQLite, u"DELETE FROM sys_comm_para WHERE sys_para_code = '03'"_s);
    QVERIFY(setup);

    const ProgramRun result = run(*setup, u"--repair-params"_s);
    // Exit 2: row 24 already exists, so the insert breaks the unique constraint, and both messages
    // go to stderr.
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.out.isEmpty());
    QCOMPARE(lines(result.err), (QStringList{u"error: 数据重复：该记录已经存在，违反唯一性约束！"_s,
                                             u"cardsetup: 更新参数失败"_s}));
    // The command logs under today's date, not the fixed clock's default day, so the current day's
    // log is read.
    const QString log = setup->logText(QDate::currentDate());
    // Log lines end in CRLF, and the failed insert is recorded before the closing message.
    QVERIFY(log.contains(u"; insert into sys_comm_para values('24','无线外采','') \r\n"_s));
    QVERIFY(log.endsWith(u";cardsetup：更新参数失败\r\n"_s));
}

void TestCardsetupCommand::startUpFailure()
{
    // A configuration whose database file does not exist.
    SetupLibrary setup(TestDatabase::SQLite);
    // `create` is never called, so the LOG folder must be made here and no database file exists.
    QVERIFY(QDir(setup.database.folder()).mkpath(u"LOG"_s));
    const QString config = setup.database.writeConfig();

    const ProgramRun result = cardsetup({u"--show"_s, u"--config"_s, config});
    // Start-up failure exits 1 with nothing on stdout; the reason is written to the log.
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QCOMPARE(lines(result.err),
             (QStringList{u"error: 与数据库连接失败，启动失败！"_s, u"cardsetup: 启动失败"_s}));
    const QString log = setup.logText(QDate::currentDate());
    QVERIFY2(log.contains(u"database file not found"_s), qPrintable(log));
    QVERIFY(log.endsWith(u";cardsetup：启动失败\r\n"_s));
}

QTEST_GUILESS_MAIN(TestCardsetupCommand)
#include "tst_cardsetupcommand.moc"
