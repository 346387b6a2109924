/*
 * Runs the built cardsetup binary as a child process and checks its `--help` text, its `--version`
 * line, a clash of two actions, and `--create-error-table` on a fresh SQLite demo library. The
 * exit codes checked are 0 for success, 64 for wrong options and 3 when there is nothing to do.
 * Output is compared on stdout and stderr separately.
 */
#include "programrun.h"
#include "setuplibrary.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

ProgramRun cardsetup(const QStringList &arguments)
{
    // `BINARY_DIR` is a compile-time string that is joined to the relative path by literal
    // concatenation.
    return runProgram(QStringLiteral(BINARY_DIR "/apps/cardsetup/cardsetup"), arguments);
}

QStringList lines(const QString &text)
{
    // `SkipEmptyParts` drops the empty piece after the final newline, and any blank lines.
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// The cardsetup program from a terminal: its help, and that its exit codes and output are the
// command's. What each action prints and returns is tested in process (tst_cardsetupcommand).
class TestCardsetupCli : public QObject
{
    Q_OBJECT

private slots:
    void help();
    void version();
    void wrongOptions();
    void createErrorTable();
};

void TestCardsetupCli::help()
{
    const ProgramRun result = cardsetup({u"--help"_s});
    QCOMPARE(result.exitCode, 0);
    for (const QString &word :
         {u"--show"_s, u"--repair-params"_s, u"--create-error-table"_s, u"--check-centre"_s,
          u"--timeout"_s, u"--config"_s, u"Exit codes"_s, u"5 --check-centre"_s})
        QVERIFY2(result.out.contains(word), qPrintable(word));
}

// --version prints the version and opens no window, in either build.
void TestCardsetupCli::version()
{
    const ProgramRun result = cardsetup({u"--version"_s});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(
        QRegularExpression(u"^cardsetup \\d+\\.\\d+(\\.\\d+)?\n$"_s).match(result.out).hasMatch(),
        qPrintable(result.out));
    QCOMPARE(result.err, QString());
}

void TestCardsetupCli::wrongOptions()
{
    const ProgramRun result = cardsetup({u"--show"_s, u"--create-error-table"_s});
    QCOMPARE(result.exitCode, 64);
    QCOMPARE(result.err, u"cardsetup: --show, --repair-params, --create-error-table and "
                         u"--check-centre exclude each other (see --help)\n"_s);
    QVERIFY(result.out.isEmpty());
}

void TestCardsetupCli::createErrorTable()
{
    SetupLibrary setup(TestDatabase::SQLite);
    // The centre address only fills the parameter; this test makes no centre check.
    QCOMPARE(setup.create(SetupLibrary::smallDemo(u"http://127.0.0.1:9/"_s), {}), u""_s);
    const QStringList create{u"--create-error-table"_s, u"--config"_s, setup.configFile()};

    const ProgramRun created = cardsetup(create);
    QCOMPARE(created.exitCode, 0);
    QCOMPARE(
        lines(created.out),
        QStringList{u"成功：已创建上载日志表 lt_up_error 及其索引 error_id_idx（所有者 main）"_s});
    QVERIFY(setup.errorIndexExists());

    // The second run finds the table present, exits 3 and reports on stderr.
    const ProgramRun again = cardsetup(create);
    QCOMPARE(again.exitCode, 3);
    QCOMPARE(again.err, u"cardsetup: 上载日志表 lt_up_error 已存在，无需创建\n"_s);
}

QTEST_GUILESS_MAIN(TestCardsetupCli)
#include "tst_cardsetupcli.moc"
