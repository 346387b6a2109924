/*
 * Tests SharedFileLock, which claims a lock file at a path through tryLock and answers Taken,
 * HeldElsewhere or Unavailable. The tests expect a second object on the same path to be refused
 * even within one process. They expect the claim to end when the holding object is destroyed, and
 * a file left behind with content in it not to block a new holder. A path where no file can be
 * made should give Unavailable, with a non-empty error() and the path kept as it was given.
 */
#include "common/platform/sharedfilelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class TestSharedFileLock : public QObject
{
    Q_OBJECT

private slots:
    void oneHolderAtATime();
    void aFileLeftBehindBlocksNobody();
    void unavailableWhereNoFileCanBeMade_data();
    void unavailableWhereNoFileCanBeMade();
};

// A second holder, even in the same process, is kept out until the first one goes.
void TestSharedFileLock::oneHolderAtATime()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"library.db.cardsync-lock"_s);
    auto first = std::make_unique<SharedFileLock>(path);
    QCOMPARE(first->tryLock(), SharedFileLock::Result::Taken);
    SharedFileLock second(path);
    // Being refused is not an error: error() stays empty here, unlike the Unavailable case tested
    // below.
    QCOMPARE(second.tryLock(), SharedFileLock::Result::HeldElsewhere);
    QCOMPARE(second.error(), QString());
    // Destroying the first holder is what frees the claim, so a new object on the same path can
    // take it.
    first.reset();
    SharedFileLock third(path);
    QCOMPARE(third.tryLock(), SharedFileLock::Result::Taken);
    QVERIFY(QFile::exists(path));
}

void TestSharedFileLock::aFileLeftBehindBlocksNobody()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"left.lock"_s);
    QFile leftBehind(path);
    QVERIFY(leftBehind.open(QIODevice::WriteOnly));
    // Content such as this, left by an earlier run, is expected not to count as a holder.
    leftBehind.write("12345\n");
    leftBehind.close();
    SharedFileLock lock(path);
    QCOMPARE(lock.tryLock(), SharedFileLock::Result::Taken);
}

void TestSharedFileLock::unavailableWhereNoFileCanBeMade_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder") << u"missing/x.lock"_s;
    QTest::newRow("a folder in place of the file") << u"folder"_s;
}

void TestSharedFileLock::unavailableWhereNoFileCanBeMade()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    // The folder is made for every row. In the second row the lock path is that folder itself; in
    // the first row the parent folder "missing" does not exist. Either way no lock file can be
    // created.
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    SharedFileLock lock(dir.filePath(relative));
    QCOMPARE(lock.tryLock(), SharedFileLock::Result::Unavailable);
    QVERIFY(!lock.error().isEmpty());
    QCOMPARE(lock.path(), dir.filePath(relative));
}

QTEST_GUILESS_MAIN(TestSharedFileLock)
#include "tst_sharedfilelock.moc"
