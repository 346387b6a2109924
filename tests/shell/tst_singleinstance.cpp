/*
 * Checks SingleInstance, where only the first claimant of a key gets Claim::First; a later
 * claimant gets Activated, and the first is sent activationRequested. Most tests run in this
 * process with random keys. One test starts the built program with --config, and that copy's key
 * comes from instanceKey of the configuration path. The stored GAutoLast value is checked to stay
 * unchanged, so a second start must leave that setting alone.
 */
#include "shell/singleinstance.h"
#include "shell/trayicon.h"
#include "shellfixture.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Program = QStringLiteral(BINARY_DIR "/apps/cardsync/cardsync");

QString uniqueKey()
{
    // Sixteen characters of a fresh UUID without braces or dashes, so tests and runs do not share
    // a key.
    return u"cardsync-test-"_s + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

} // namespace

// One window copy per user and configuration file: a second start brings the first copy's
// window forward and ends, changing nothing.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void secondCopyBringsTheFirstForward();
    void secondProgramEndsAtOnce();
    void copyAfterTheFirstEndedIsFirst();
    void keyFollowsTheConfigurationFile();

private:
    std::unique_ptr<SettingsSandbox> m_settings;
};

void TestSingleInstance::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
    QVERIFY(m_settings->isValid());
}

void TestSingleInstance::secondCopyBringsTheFirstForward()
{
    m_settings->store(
        {{u"GAuto"_s, u"1"_s}, {u"GAutoTime"_s, u"08:00:00"_s}, {u"GAutoLast"_s, u"2026-03-05"_s}});
    const QString key = uniqueKey();
    SingleInstance first(key);
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    BareLibrary b;
    // true gives the window a notification area; with GAuto 1 and 08:00 stored, showAtStart keeps
    // it hidden, which is what the check below relies on.
    const auto window = openWindow(b.lib, b.marc, true);
    window->showAtStart();
    QVERIFY(!window->isVisible()); // waiting in the notification area
    connect(&first, &SingleInstance::activationRequested, window.get(),
            &cardsync::frmMarcData::popShow_Click);

    SingleInstance second(key);
    // The second claim finds the first holding the key; its request reaches popShow_Click through
    // the connect above, and QTRY_VERIFY lets events run until the window shows.
    QCOMPARE(second.claim(), SingleInstance::Claim::Activated);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(m_settings->stored(u"GAutoLast"_s), u"2026-03-05"_s);
}

// The program itself: started while a copy of the same configuration runs, it ends with
// nothing shown. (The configuration does not exist: a copy that went on would stop at its
// start-up message, which nobody answers here.)
void TestSingleInstance::secondProgramEndsAtOnce()
{
    m_settings->store({{u"GAutoLast"_s, u"2026-03-05"_s}});
    const QString config = QDir(m_settings->folder()).filePath(u"corvex.ini"_s);
    SingleInstance first(instanceKey(config));
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the child's settings at the sandbox folder, so it reads and could write the same
    // GAutoLast that is checked at the end.
    environment.insert(u"XDG_CONFIG_HOME"_s, m_settings->folder());
    second.setProcessEnvironment(environment);
    second.start(Program, {u"--config"_s, config});
    QVERIFY(second.waitForStarted());
    // Thirty seconds at most; a copy still running after that is killed so it does not outlive the
    // test before the failure is reported.
    const bool ended = second.waitForFinished(30'000);
    if (!ended)
        second.kill();
    QVERIFY2(ended, "the second copy did not end");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The activation reaches first only when this process handles its events, hence the QTRY.
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(m_settings->stored(u"GAutoLast"_s), u"2026-03-05"_s);
}

void TestSingleInstance::copyAfterTheFirstEndedIsFirst()
{
    const QString key = uniqueKey();
    {
        // The inner block destroys first, which must free the key so that the next claim is First
        // again; a third claim then finds later holding it.
        SingleInstance first(key);
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
    }
    SingleInstance later(key);
    QCOMPARE(later.claim(), SingleInstance::Claim::First);
    SingleInstance another(key);
    QCOMPARE(another.claim(), SingleInstance::Claim::Activated);
}

void TestSingleInstance::keyFollowsTheConfigurationFile()
{
    const QDir folder(m_settings->folder());
    const QString config = folder.filePath(u"corvex.ini"_s);
    // The key follows the cleaned path: sub/.. collapses to the same file, while another file name
    // gives another key.
    QCOMPARE(instanceKey(folder.filePath(u"sub/../corvex.ini"_s)), instanceKey(config));
    QVERIFY(instanceKey(folder.filePath(u"other.ini"_s)) != instanceKey(config));
    QVERIFY(instanceKey(config).startsWith(u"cardsync-"_s));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
