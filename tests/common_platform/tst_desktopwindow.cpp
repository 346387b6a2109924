#include "common/platform/desktopwindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

class TestDesktopWindow : public QObject
{
    Q_OBJECT

private slots:
    void launcherReplacesTheProcess();
    void withoutALauncherNothingHappens_data();
    void withoutALauncherNothingHappens();
};

// The launcher gets the program's name and every argument as it was, in a process that is
// no longer the caller (here a child, as exec does not come back).
void TestDesktopWindow::launcherReplacesTheProcess()
{
    QTemporaryDir dir;
    const QString launcher = dir.filePath(u"desktop-launch"_s);
    const QString seen = dir.filePath(u"arguments"_s);
    QFile script(launcher);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                 seen.toLocal8Bit() + "\"\nexit 7\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        openInstalledWindow(launcher, u"cardsync"_s, {u"--config"_s, u"图书馆 a.ini"_s});
        _exit(99); // only when the launcher did not start
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 7);
    QFile arguments(seen);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(arguments.readAll()), u"cardsync\n--config\n图书馆 a.ini\n"_s);
}

void TestDesktopWindow::withoutALauncherNothingHappens_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::newRow("no launcher installed") << false;
    QTest::newRow("a launcher that may not run") << true;
}

// A server without the window builds: the call comes back and the program says what to do.
void TestDesktopWindow::withoutALauncherNothingHappens()
{
    QFETCH(bool, fileThere);
    QTemporaryDir dir;
    const QString launcher = dir.filePath(u"desktop-launch"_s);
    if (fileThere) {
        QFile file(launcher);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    QVERIFY(!openInstalledWindow(launcher, u"cardsetup"_s, {}));
}

QTEST_GUILESS_MAIN(TestDesktopWindow)
#include "tst_desktopwindow.moc"
