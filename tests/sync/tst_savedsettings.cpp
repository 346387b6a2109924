/*
 * Checks the four saved settings against an INI file in a temporary directory: how
 * SavedSettings::load reads stored text, which keys each save writes, and how saveLastSync reports
 * a store it cannot write. init() gives every test, and every data row, a removed file at the same
 * path, so no values carry over, and store() opens a new QSettings on that file each time it is
 * called.
 */
#include "sync/savedsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The four saved settings over a store of the test's own: how stored text reads, and what each
// save writes.
class TestSavedSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void userStoreIsCardsyncs();
    void load_data();
    void load();
    void savesWriteTheirKeys();
    void lastSyncThatCannotBeWritten();

private:
    QSettings store() const { return QSettings(m_file, QSettings::IniFormat); }

    // One directory serves the whole test object and goes away with it.
    QTemporaryDir m_dir;
    QString m_file;
};

void TestSavedSettings::init()
{
    // QTest calls init() before each data row as well, so each load row starts with no stored
    // keys.
    m_file = m_dir.filePath(u"cardsync.conf"_s);
    QFile::remove(m_file);
}

// The window, the headless run and the tests share one per-user store.
void TestSavedSettings::userStoreIsCardsyncs()
{
    // Both formats are pointed at the temporary directory, so whichever format savedSettingsStore
    // uses, it cannot reach the user's real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    const QSettings user = savedSettingsStore();
    QCOMPARE(user.organizationName(), u"Tessaly"_s);
    QCOMPARE(user.applicationName(), u"cardsync"_s);
    QVERIFY2(user.fileName().startsWith(m_dir.path()), qPrintable(user.fileName()));
}

void TestSavedSettings::load_data()
{
    QTest::addColumn<QString>("GAuto");
    QTest::addColumn<QString>("GAutoTime");
    QTest::addColumn<QString>("GOut");
    QTest::addColumn<int>("timedRun");
    QTest::addColumn<int>("includeCancelled");
    // A value equal to this marker means its key is never written.
    const QString absent = u"<absent>"_s;
    QTest::newRow("nothing stored") << absent << absent << absent << 0 << 0;
    // GAuto and GOut read as integers after trimming blanks; text that is not a number, or falls
    // outside qint16, reads as 0. A time of midnight reads as no timed run even when GAuto is 1,
    // while GAutoTime keeps the stored text and defaults to midnight when absent.
    QTest::newRow("timed run at 06:30") << u"1"_s << u"06:30:00"_s << u"1"_s << 1 << 1;
    QTest::newRow("midnight switches it off") << u"1"_s << u"00:00:00"_s << u"0"_s << 0 << 0;
    QTest::newRow("blanks around numbers") << u" 1 "_s << u"06:30:00"_s << u" 1"_s << 1 << 1;
    QTest::newRow("no numbers") << u"yes"_s << u"06:30:00"_s << u"x"_s << 0 << 0;
    QTest::newRow("out of range") << u"40000"_s << u"06:30:00"_s << u"-40000"_s << 0 << 0;
}

void TestSavedSettings::load()
{
    QFETCH(QString, GAuto);
    QFETCH(QString, GAutoTime);
    QFETCH(QString, GOut);
    QFETCH(int, timedRun);
    QFETCH(int, includeCancelled);
    {
        QSettings written = store();
        const QList<std::pair<QString, QString>> keys{
            {u"GAuto"_s, GAuto}, {u"GAutoTime"_s, GAutoTime}, {u"GOut"_s, GOut}};
        for (const auto &[key, value] : keys) {
            if (value != u"<absent>"_s)
                written.setValue(u"Settings/"_s + key, value);
        }
    }
    QSettings read = store();
    const SavedSettings saved = SavedSettings::load(read);
    QCOMPARE(int(saved.GAuto), timedRun);
    QCOMPARE(int(saved.GOut), includeCancelled);
    QCOMPARE(saved.GAutoTime, GAutoTime == u"<absent>"_s ? u"00:00:00"_s : GAutoTime);
    // These rows never write GAutoLast, so it reads back empty.
    QCOMPARE(saved.GAutoLast, QString());
}

// Closing the window keeps all but GOut; 保存 keeps all four; a run moves GAutoLast alone.
void TestSavedSettings::savesWriteTheirKeys()
{
    SavedSettings settings;
    settings.GAuto = 1;
    settings.GAutoTime = u"06:30:00"_s;
    settings.GAutoLast = u"2026-01-02"_s;
    settings.GOut = 1;
    QSettings written = store();
    settings.saveOnClose(written);
    QSettings closed(m_file, QSettings::IniFormat);
    closed.beginGroup(u"Settings"_s);
    // Closing writes three keys and leaves GOut out.
    QCOMPARE(closed.childKeys(), (QStringList{u"GAuto"_s, u"GAutoLast"_s, u"GAutoTime"_s}));
    settings.saveAll(written);
    QString why;
    // On success saveLastSync leaves why empty, and its date replaces the one saveAll just wrote,
    // as the load below shows.
    QVERIFY(SavedSettings::saveLastSync(written, u"2026-01-03"_s, &why));
    QCOMPARE(why, QString());

    QSettings read = store();
    const SavedSettings saved = SavedSettings::load(read);
    QCOMPARE(saved.GAuto, qint16(1));
    QCOMPARE(saved.GAutoTime, u"06:30:00"_s);
    QCOMPARE(saved.GAutoLast, u"2026-01-03"_s);
    QCOMPARE(saved.GOut, qint16(1));
}

// A store under a plain file cannot be written: the run learns why.
void TestSavedSettings::lastSyncThatCannotBeWritten()
{
    QFile notAFolder(m_dir.filePath(u"file"_s));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    // The store's folder would have to be created where a plain file already sits, so the write
    // cannot succeed; saveLastSync then returns false and reports a fixed prefix followed by the
    // store's file name.
    QSettings blocked(notAFolder.fileName() + u"/cardsync.conf"_s, QSettings::IniFormat);
    QString why;
    QVERIFY(!SavedSettings::saveLastSync(blocked, u"2026-01-03"_s, &why));
    QCOMPARE(why, u"无法写入设置 "_s + blocked.fileName());
}

QTEST_GUILESS_MAIN(TestSavedSettings)
#include "tst_savedsettings.moc"
