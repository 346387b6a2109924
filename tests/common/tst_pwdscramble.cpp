#include "common/report/config.h"
#include "common/report/libcontext.h"
#include "common/text/profilefile.h"
#include "fixedclock.h"
#include "programrun.h"
#include "recordingpresenter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestPwdScramble : public QObject
{
    Q_OBJECT

private slots:
    void warnsWhenTheReaderWouldCutTheValue_data();
    void warnsWhenTheReaderWouldCutTheValue();
};

namespace {

ProgramRun runPwdScramble(const QString &password)
{
    return runProgram(QStringLiteral(BINARY_DIR "/apps/pwdscramble/pwdscramble"), {password});
}

// The password the programs read from a corvex.ini whose PWD line holds value.
QString passwordReadBack(const QString &value)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"corvex.ini"_s));
    if (!file.open(QIODevice::WriteOnly))
        return u"(cannot write)"_s;
    file.write("[LIB-DATA]\r\nLIB_SERVER=DB\r\n[DB]\r\nPWD=" + value.toLatin1() + "\r\n");
    file.close();
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    lib.configFile = file.fileName();
    LIB_InitIniFile(lib);
    return lib.config->gDBPassword;
}

} // namespace

void TestPwdScramble::warnsWhenTheReaderWouldCutTheValue_data()
{
    // Each "a" scrambles to two characters (itself and a check), each "Z" here to one.
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("valueBytes");
    QTest::addColumn<bool>("fits");
    QTest::newRow("short") << u"s3cret"_s << 9 << true;
    QTest::newRow("exactly 255 bytes") << QString(127, u'a') + u'Z' << 255 << true;
    QTest::newRow("256 bytes") << QString(127, u'a') + u"ZZ"_s << 256 << false;
}

void TestPwdScramble::warnsWhenTheReaderWouldCutTheValue()
{
    QFETCH(QString, password);
    QFETCH(int, valueBytes);
    QFETCH(bool, fits);
    const ProgramRun run = runPwdScramble(password);
    const QString value = run.out.trimmed();
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(value, ProfileFile::valueText(LIB_ScramblePassword(password)));
    QCOMPARE(value.size(), valueBytes);
    QCOMPARE(run.err.contains(u"warning"_s), !fits);
    if (!fits)
        QVERIFY2(run.err.contains(u"255"_s), qPrintable(run.err));
    // The warning tells the truth: the value comes back as the password only when it fits.
    QCOMPARE(passwordReadBack(value) == password, fits);
}

QTEST_GUILESS_MAIN(TestPwdScramble)
#include "tst_pwdscramble.moc"
