/*
 * Runs scripts/demo with a fake iconv placed first in PATH. The fake prints 200,000 numbered
 * lines, so the demo must still finish within five minutes, exit 0 and print only the first lines
 * of each log.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestDemoScript : public QObject
{
    Q_OBJECT

private slots:
    void showsLogExcerptsOfAnyLength();
};

// scripts/demo prints the first lines of both logs. Logs far longer than a pipe holds (here
// from an iconv that turns every log into 200,000 lines) still give a demo that succeeds and
// shows just those lines.
void TestDemoScript::showsLogExcerptsOfAnyLength()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bin = dir.filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    QFile iconv(bin + u"/iconv"_s);
    QVERIFY(iconv.open(QIODevice::WriteOnly));
    // The fake ignores its input and arguments and always prints 1 to 200000.
    iconv.write("#!/bin/sh\nexec seq 1 200000\n");
    iconv.close();
    // Without the owner-execute bit, the fake could not be run from PATH.
    QVERIFY(iconv.setPermissions(iconv.permissions() | QFile::ExeOwner));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Putting the folder first makes the fake shadow any real iconv.
    environment.insert(u"PATH"_s, bin + u':' + environment.value(u"PATH"_s));
    environment.insert(u"SKIP_BUILD"_s, u"1"_s);
    // BINARY_DIR and SOURCE_DIR come from the build, so the demo uses the built programs.
    environment.insert(u"BUILD_DIR"_s, QStringLiteral(BINARY_DIR));
    environment.insert(u"DEMO_DIR"_s, dir.filePath(u"demo"_s));
    environment.insert(u"READERS"_s, u"5"_s);
    QProcess demo;
    demo.setProcessEnvironment(environment);
    demo.start(QStringLiteral(SOURCE_DIR "/scripts/demo"), {});
    // The wait allows 300,000 ms. A demo that hangs fails here with a timeout instead of stalling
    // the test run.
    QVERIFY(demo.waitForFinished(300000));
    const QString out = QString::fromUtf8(demo.readAllStandardOutput());
    const QString failure = out + QString::fromUtf8(demo.readAllStandardError());
    QVERIFY2(demo.exitStatus() == QProcess::NormalExit && demo.exitCode() == 0,
             qPrintable(u"exit %1\n"_s.arg(demo.exitCode()) + failure));
    // The excerpts must be 6 lines of the general log and 8 of the detail log, each followed by
    // the next heading.
    QVERIFY2(out.contains(u"== general log (first lines)\n1\n2\n3\n4\n5\n6\n== detail log"_s),
             qPrintable(out));
    QVERIFY2(
        out.contains(u"== detail log (first lines)\n1\n2\n3\n4\n5\n6\n7\n8\n\n== second run"_s),
        qPrintable(out));
}

QTEST_GUILESS_MAIN(TestDemoScript)
#include "tst_demoscript.moc"
