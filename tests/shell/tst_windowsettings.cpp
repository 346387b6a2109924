/*
 * Checks how the window loads its four saved settings into its controls and writes them back on
 * cmdSave or on close, each test in a fresh sandbox made by init. Shown holds the two check boxes,
 * the dtpAuto time and the txtLastSyn text; shown reads these from a window and edit sets them, so
 * a test handles all four in one step. Rows store raw strings under GAuto, GAutoTime, GAutoLast
 * and GOut, then compare the store and the timer state. The tests show that close writes only the
 * first three, as shown, while save writes all four and turns a slash date into dashes, and
 * neither puts an earlier date over a later one written elsewhere after the window loaded.
 */
#include "shellfixture.h"
#include "sync/savedsettings.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

using Stored = QMap<QString, QString>;

namespace {

// The time is held as HH:mm:ss text, so rows can give it as a plain string and compare it with
// GAutoTime.
struct Shown
{
    bool chkAuto;
    QString dtpAuto;
    QString txtLastSyn;
    bool chkOut;
};

Shown shown(const QWidget &window)
{
    return {control<QCheckBox>(window, u"chkAuto"_s)->isChecked(),
            control<QTimeEdit>(window, u"dtpAuto"_s)->time().toString(u"HH:mm:ss"_s),
            control<QLineEdit>(window, u"txtLastSyn"_s)->text(),
            control<QCheckBox>(window, u"chkOut"_s)->isChecked()};
}

void edit(const QWidget &window, const Shown &values)
{
    control<QCheckBox>(window, u"chkAuto"_s)->setChecked(values.chkAuto);
    // The time string must be in the HH:mm:ss form that shown produces.
    control<QTimeEdit>(window, u"dtpAuto"_s)
        ->setTime(QTime::fromString(values.dtpAuto, u"HH:mm:ss"_s));
    control<QLineEdit>(window, u"txtLastSyn"_s)->setText(values.txtLastSyn);
    control<QCheckBox>(window, u"chkOut"_s)->setChecked(values.chkOut);
}

bool timerActive(const QWidget &window)
{
    // Whether tmrAuto is running; the rows expect this only when a timed run is on at a time other
    // than midnight.
    return window.findChild<QTimer *>(u"tmrAuto"_s)->isActive();
}

} // namespace

class TestWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loadsTheStore_data();
    void loadsTheStore();
    void saveWritesAllFour_data();
    void saveWritesAllFour();
    void closeWritesThreeAsShown_data();
    void closeWritesThreeAsShown();
    void roundTrip();
    void unsavedIncludeCancelledIsLost();
    void storeStaysInTheSandbox();
    void laterDateSavedElsewhereIsKept_data();
    void laterDateSavedElsewhereIsKept();

private:
    std::unique_ptr<SettingsSandbox> m_settings;
};

void TestWindowSettings::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
    QVERIFY(m_settings->isValid());
}

void TestWindowSettings::loadsTheStore_data()
{
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<bool>("chkAuto");
    QTest::addColumn<QString>("dtpAuto");
    QTest::addColumn<QString>("txtLastSyn");
    QTest::addColumn<bool>("chkOut");
    QTest::addColumn<bool>("timer");

    // With every setting stored, each control shows its stored value and the timer runs.
    QTest::newRow("all set") << Stored{{u"GAuto"_s, u"1"_s},
                                       {u"GAutoTime"_s, u"08:00:00"_s},
                                       {u"GAutoLast"_s, u"2017-03-05"_s},
                                       {u"GOut"_s, u"1"_s}}
                             << true << u"08:00:00"_s << u"2017-03-05"_s << true << true;
    // An empty store shows the defaults: both boxes off, the time at midnight, an empty date and
    // no timer.
    QTest::newRow("nothing stored")
        << Stored{} << false << u"00:00:00"_s << u""_s << false << false;
    // GAuto 1 with a midnight time still shows chkAuto off and starts no timer, so midnight means
    // no timed run.
    QTest::newRow("midnight switches the timed run off")
        << Stored{{u"GAuto"_s, u"1"_s}, {u"GAutoTime"_s, u"00:00:00"_s}} << false << u"00:00:00"_s
        << u""_s << false << false;
    // 'yes' and '1x' are not numbers and read as 0, so both boxes show off, even though GOut
    // starts with 1.
    QTest::newRow("not numbers read as 0")
        << Stored{{u"GAuto"_s, u"yes"_s}, {u"GAutoTime"_s, u"08:00:00"_s}, {u"GOut"_s, u"1x"_s}}
        << false << u"08:00:00"_s << u""_s << false << false;
    // The date goes into the box as it was stored, with no reformatting, unlike on save.
    QTest::newRow("date shown as stored") << Stored{{u"GAutoLast"_s, u"2017/3/5"_s}} << false
                                          << u"00:00:00"_s << u"2017/3/5"_s << false << false;
}

void TestWindowSettings::loadsTheStore()
{
    QFETCH(Stored, stored);
    QFETCH(bool, chkAuto);
    QFETCH(QString, dtpAuto);
    QFETCH(QString, txtLastSyn);
    QFETCH(bool, chkOut);
    QFETCH(bool, timer);
    m_settings->store(stored);
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    const Shown s = shown(*window);
    QCOMPARE(s.chkAuto, chkAuto);
    QCOMPARE(s.dtpAuto, dtpAuto);
    QCOMPARE(s.txtLastSyn, txtLastSyn);
    QCOMPARE(s.chkOut, chkOut);
    QCOMPARE(timerActive(*window), timer);
}

void TestWindowSettings::saveWritesAllFour_data()
{
    QTest::addColumn<bool>("chkAuto");
    QTest::addColumn<QString>("dtpAuto");
    QTest::addColumn<QString>("txtLastSyn");
    QTest::addColumn<bool>("chkOut");
    QTest::addColumn<QStringList>("stored"); // GAuto, GAutoTime, GAutoLast, GOut
    QTest::addColumn<bool>("timer");

    // Save stores 2017/3/5 as 2017-03-05, while the box keeps the text as typed, as checked below.
    QTest::newRow("timed run, date rewritten")
        << true << u"07:45:00"_s << u"2017/3/5"_s << true
        << QStringList{u"1"_s, u"07:45:00"_s, u"2017-03-05"_s, u"1"_s} << true;
    // Midnight with chkAuto checked stores GAuto 0 and leaves the timer off, yet the box stays
    // checked.
    QTest::newRow("midnight stores no timed run")
        << true << u"00:00:00"_s << u""_s << false
        << QStringList{u"0"_s, u"00:00:00"_s, u""_s, u"0"_s} << false;
    QTest::newRow("timed run off")
        << false << u"07:45:00"_s << u"2017-03-05"_s << false
        << QStringList{u"0"_s, u"07:45:00"_s, u"2017-03-05"_s, u"0"_s} << false;
    // Text that does not read as a date is stored unchanged.
    QTest::newRow("text that is no date kept")
        << false << u"07:45:00"_s << u"last week"_s << false
        << QStringList{u"0"_s, u"07:45:00"_s, u"last week"_s, u"0"_s} << false;
}

void TestWindowSettings::saveWritesAllFour()
{
    QFETCH(bool, chkAuto);
    QFETCH(QString, dtpAuto);
    QFETCH(QString, txtLastSyn);
    QFETCH(bool, chkOut);
    QFETCH(QStringList, stored);
    QFETCH(bool, timer);
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    edit(*window, {chkAuto, dtpAuto, txtLastSyn, chkOut});
    QTest::mouseClick(control<QPushButton>(*window, u"cmdSave"_s), Qt::LeftButton);

    QCOMPARE(m_settings->stored(u"GAuto"_s), stored[0]);
    QCOMPARE(m_settings->stored(u"GAutoTime"_s), stored[1]);
    QCOMPARE(m_settings->stored(u"GAutoLast"_s), stored[2]);
    QCOMPARE(m_settings->stored(u"GOut"_s), stored[3]);
    QCOMPARE(timerActive(*window), timer);
    // The check box keeps what the user set, also at midnight.
    QCOMPARE(shown(*window).chkAuto, chkAuto);
    QCOMPARE(shown(*window).txtLastSyn, txtLastSyn);
}

void TestWindowSettings::closeWritesThreeAsShown_data()
{
    QTest::addColumn<bool>("chkAuto");
    QTest::addColumn<QString>("dtpAuto");
    QTest::addColumn<QString>("txtLastSyn");
    QTest::addColumn<QStringList>("stored"); // GAuto, GAutoTime, GAutoLast

    QTest::newRow("date not rewritten") << true << u"07:45:00"_s << u"2017/3/5"_s
                                        << QStringList{u"1"_s, u"07:45:00"_s, u"2017/3/5"_s};
    // Close stores the date text exactly, leading space included, and also turns GAuto to 0 at
    // midnight.
    QTest::newRow("midnight") << true << u"00:00:00"_s << u" 2017-03-05"_s
                              << QStringList{u"0"_s, u"00:00:00"_s, u" 2017-03-05"_s};
}

void TestWindowSettings::closeWritesThreeAsShown()
{
    QFETCH(bool, chkAuto);
    QFETCH(QString, dtpAuto);
    QFETCH(QString, txtLastSyn);
    QFETCH(QStringList, stored);
    // GOut is stored as 1 and the box is then cleared before the close, yet the store keeps 1:
    // close does not write GOut.
    m_settings->store({{u"GOut"_s, u"1"_s}});
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    edit(*window, {chkAuto, dtpAuto, txtLastSyn, false});
    window->close();

    QCOMPARE(m_settings->stored(u"GAuto"_s), stored[0]);
    QCOMPARE(m_settings->stored(u"GAutoTime"_s), stored[1]);
    QCOMPARE(m_settings->stored(u"GAutoLast"_s), stored[2]);
    QCOMPARE(m_settings->stored(u"GOut"_s), u"1"_s);
}

// Saving and closing one window, then opening a new one over the same library, shows the same four
// values; the timer runs because 21:05:30 is not midnight.
void TestWindowSettings::roundTrip()
{
    BareLibrary b;
    const Shown saved{true, u"21:05:30"_s, u"2017-03-05"_s, true};
    {
        const auto window = openWindow(b.lib, b.marc);
        edit(*window, saved);
        QTest::mouseClick(control<QPushButton>(*window, u"cmdSave"_s), Qt::LeftButton);
        window->close();
    }
    const auto window = openWindow(b.lib, b.marc);
    const Shown s = shown(*window);
    QCOMPARE(s.chkAuto, saved.chkAuto);
    QCOMPARE(s.dtpAuto, saved.dtpAuto);
    QCOMPARE(s.txtLastSyn, saved.txtLastSyn);
    QCOMPARE(s.chkOut, saved.chkOut);
    QVERIFY(timerActive(*window));
}

// Unchecking chkOut and closing without a save leaves GOut at 1, and the next window shows the box
// checked again.
void TestWindowSettings::unsavedIncludeCancelledIsLost()
{
    m_settings->store({{u"GOut"_s, u"1"_s}});
    BareLibrary b;
    {
        const auto window = openWindow(b.lib, b.marc);
        QVERIFY(shown(*window).chkOut);
        control<QCheckBox>(*window, u"chkOut"_s)->setChecked(false);
        window->close();
    }
    QCOMPARE(m_settings->stored(u"GOut"_s), u"1"_s);
    const auto window = openWindow(b.lib, b.marc);
    QVERIFY(shown(*window).chkOut);
}

void TestWindowSettings::storeStaysInTheSandbox()
{
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    QTest::mouseClick(control<QPushButton>(*window, u"cmdSave"_s), Qt::LeftButton);
    // After a save the sandbox folder holds at least one file, and the first one listed has
    // cardsync in its path, so the store was written inside the sandbox.
    QDirIterator files(m_settings->folder(), QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(files.hasNext());
    QVERIFY(files.next().contains(u"cardsync"_s));
}

void TestWindowSettings::laterDateSavedElsewhereIsKept_data()
{
    QTest::addColumn<bool>("byClosing"); // else 保存参数
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("savedElsewhere"); // after the window loaded; null: nothing
    QTest::addColumn<QString>("typed");          // null: the box left as loaded
    QTest::addColumn<QString>("stored");

    // The two rows that leave the box as loaded run for both close and save; the rows with typed
    // dates run only for save.
    for (const bool byClosing : {false, true}) {
        const char *how = byClosing ? "close" : "save";
        // Loaded empty, with a later date written elsewhere after loading: the untouched box does
        // not overwrite it.
        QTest::addRow("%s: a later date saved elsewhere", how)
            << byClosing << u""_s << u"2026-03-05"_s << QString() << u"2026-03-05"_s;
        // Loaded 03-05, with the earlier 03-01 written elsewhere: the window's 03-05 is written
        // back over it.
        QTest::addRow("%s: an earlier date saved elsewhere", how)
            << byClosing << u"2026-03-05"_s << u"2026-03-01"_s << QString() << u"2026-03-05"_s;
    }
    // A typed date later than the date written elsewhere wins.
    QTest::newRow("save: a later date typed")
        << false << u"2026-03-01"_s << u"2026-03-05"_s << u"2026-03-09"_s << u"2026-03-09"_s;
    // With no other writer, an earlier typed date replaces the loaded one.
    QTest::newRow("save: an earlier date typed, nothing saved elsewhere")
        << false << u"2026-03-05"_s << QString() << u"2026-02-01"_s << u"2026-02-01"_s;
    // Clearing the box stores an empty date.
    QTest::newRow("save: the date cleared, nothing saved elsewhere")
        << false << u"2026-03-05"_s << QString() << u""_s << u""_s;
}

// A headless run or another copy may save the shared date while the window is open: saving
// the window never puts an older date over it.
void TestWindowSettings::laterDateSavedElsewhereIsKept()
{
    QFETCH(bool, byClosing);
    QFETCH(QString, loaded);
    QFETCH(QString, savedElsewhere);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    m_settings->store({{u"GAutoLast"_s, loaded}});
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    // A null savedElsewhere skips the other writer; otherwise saveLastSync writes through a
    // separate QSettings object from savedSettingsStore while the window is open.
    if (!savedElsewhere.isNull()) {
        QSettings elsewhere = savedSettingsStore();
        QString why;
        QVERIFY(SavedSettings::saveLastSync(elsewhere, savedElsewhere, &why));
    }
    if (!typed.isNull())
        control<QLineEdit>(*window, u"txtLastSyn"_s)->setText(typed);
    if (byClosing)
        window->close();
    else
        QTest::mouseClick(control<QPushButton>(*window, u"cmdSave"_s), Qt::LeftButton);

    QCOMPARE(m_settings->stored(u"GAutoLast"_s), stored);
    // The box then shows the date that ended up stored, so a later date that was kept also
    // replaces what the window showed.
    QCOMPARE(shown(*window).txtLastSyn, stored);
}

QTEST_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
