/*
 * Tests two auxiliary windows. frmWaitMsg is a centred notice with a shadow label that a
 * one-second timer blinks, and LIB_CloseWaitMsg closes it. frmFileSel lets the user pick a file or
 * a directory and writes the choice into a FileSelResult passed to its constructor. The helpers
 * find child widgets by object name, move the directory tree through its QFileSystemModel and read
 * back the file list, so the tests act on the window the way a user would. File-selection windows
 * are created with new and watched through QPointer, because OK and Cancel are expected to delete
 * the window later.
 */
#include "common/ui/frmfilesel.h"
#include "common/ui/frmwaitmsg.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives nullptr when no child of that type has that name, so callers that dereference the result
// depend on the forms naming their controls exactly so.
template <typename Control>
Control *child(const QWidget *window, const QString &name)
{
    return window->findChild<Control *>(name);
}

// Looks at every top-level widget, shown or not, so a frmWaitMsg counts as loaded for as long as
// it exists.
bool hasWaitMsg()
{
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<const frmWaitMsg *>(window))
            return true;
    }
    return false;
}

// A folder with two files and a sub-folder.
struct Folder
{
    QTemporaryDir dir;
    Folder()
    {
        // Created as b before a, so the a.iso, b.mrc order checked later has to come from the
        // window and not from creation order.
        for (const QString &name : {u"b.mrc"_s, u"a.iso"_s}) {
            QFile file(dir.filePath(name));
            // Opening for writing creates the file empty; the result is not checked.
            file.open(QIODevice::WriteOnly);
        }
        // The sub-folder gives the directory tests a second place to move to; it is not expected
        // in the file list.
        QDir(dir.path()).mkdir(u"sub"_s);
    }
    // txtPath is expected to show native separators, so comparisons use this form of the path.
    QString native() const { return QDir::toNativeSeparators(dir.path()); }
};

// Setting the tree's current index is what the window reacts to: txtPath and the file list are
// expected to follow it.
void chooseDirectory(frmFileSel *window, const QString &path)
{
    auto *tree = child<QTreeView>(window, u"Dir1"_s);
    auto *model = qobject_cast<QFileSystemModel *>(tree->model());
    tree->setCurrentIndex(model->index(path));
}

QStringList listed(const frmFileSel *window)
{
    QStringList names;
    const auto *files = child<QListWidget>(window, u"File1"_s);
    for (int row = 0; row < files->count(); ++row)
        names << files->item(row)->text();
    return names;
}

} // namespace

class TestAuxWindows : public QObject
{
    Q_OBJECT

private slots:
    void waitMsgLooksAsItShould();
    void waitMsgBlinks();
    void closeWaitMsg();

    void fileSelLooksAsItShould();
    void selectedFilePath_data();
    void selectedFilePath();
    void fileSelChoosesAFile();
    void fileSelChoosesADirectory_data();
    void fileSelChoosesADirectory();
    void fileSelDriveChange();
    void fileSelCancel();
};

// Created with new and deleted at the end, so the test does not depend on the window deleting
// itself.
void TestAuxWindows::waitMsgLooksAsItShould()
{
    frmWaitMsg *window = new frmWaitMsg;
    QCOMPARE(window->windowTitle(), u" "_s);
    const auto *notice = child<QLabel>(window, u"lblMsg_0"_s);
    const auto *shadow = child<QLabel>(window, u"lblMsg_1"_s);
    QVERIFY(notice && shadow);
    QCOMPARE(notice->text(), u"strWaitMsg"_s);
    QCOMPARE(shadow->text(), u"strwaitMsg"_s);
    QCOMPARE(notice->font().family(), u"黑体"_s);
    // The shadow label sits at an offset from the notice, so the two must not share a position.
    QVERIFY(notice->pos() != shadow->pos());
    const auto *timer = window->findChild<QTimer *>(u"tmrBlink"_s);
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // Placed centred across the screen.
    const QRect screen = window->screen()->geometry();
    // Only the horizontal centre is checked. For example, a 1920-pixel screen and a 400-pixel
    // window give x = 760.
    QCOMPARE(window->x(), screen.x() + qRound((screen.width() - window->width()) / 2.0));
    delete window;
}

void TestAuxWindows::waitMsgBlinks()
{
    frmWaitMsg window;
    // setNotice is expected to put the same text in both labels.
    window.setNotice(u"正在处理，请稍候……"_s);
    const auto *notice = child<QLabel>(&window, u"lblMsg_0"_s);
    const auto *shadow = child<QLabel>(&window, u"lblMsg_1"_s);
    QCOMPARE(notice->text(), u"正在处理，请稍候……"_s);
    QCOMPARE(shadow->text(), u"正在处理，请稍候……"_s);
    // The labels start out shown, and each tick flips both of them: hidden, shown, hidden. The
    // slot is called directly, so the test does not wait out the 1000 ms interval.
    const QList<bool> expected{false, true, false};
    for (bool shown : expected) {
        window.tmrBlink_Timer();
        QCOMPARE(!notice->isHidden(), shown);
        QCOMPARE(!shadow->isHidden(), shown);
    }
}

void TestAuxWindows::closeWaitMsg()
{
    LIB_CloseWaitMsg(); // none loaded: nothing happens
    QPointer<frmWaitMsg> window = new frmWaitMsg;
    window->show();
    QVERIFY(hasWaitMsg());
    LIB_CloseWaitMsg();
    // The window is deleted later rather than at once, so QTRY_VERIFY runs the event loop until
    // the QPointer clears.
    QTRY_VERIFY(window.isNull());
    QVERIFY(!hasWaitMsg());
}

void TestAuxWindows::fileSelLooksAsItShould()
{
    // Preset to true, so the check below shows the constructor resets it to false.
    FileSelResult results;
    results.gFileSelOK = true;
    frmFileSel *window = new frmFileSel(results);
    QVERIFY(!results.gFileSelOK);
    QCOMPARE(window->windowTitle(), u"选择需要转换的单个文件或目录"_s);
    QCOMPARE(child<QLabel>(window, u"lblTitle"_s)->text(), u"已经选择的目标"_s);
    QCOMPARE(child<QPushButton>(window, u"cmdOK"_s)->text(), u"确定(&O)"_s);
    QCOMPARE(child<QPushButton>(window, u"cmdCancel"_s)->text(), u"取消(&C)"_s);
    QVERIFY(child<QComboBox>(window, u"Drive1"_s)->count() > 0);
    QVERIFY(child<QLineEdit>(window, u"txtPath"_s)->text().isEmpty());
    delete window;
}

void TestAuxWindows::selectedFilePath_data()
{
    const QString s = QDir::separator();
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("expected");
    // Directory and file are joined with exactly one separator, whether or not the directory
    // already ends in one. The result is in native separators; on Unix, "/data/marc/" and "a.iso"
    // give "/data/marc/a.iso".
    QTest::newRow("root") << u"/"_s << s + u"a.iso"_s;
    QTest::newRow("folder") << u"/data/marc"_s << s + u"data"_s + s + u"marc"_s + s + u"a.iso"_s;
    QTest::newRow("folder with separator")
        << u"/data/marc/"_s << s + u"data"_s + s + u"marc"_s + s + u"a.iso"_s;
}

void TestAuxWindows::selectedFilePath()
{
    QFETCH(QString, directory);
    QFETCH(QString, expected);
    QCOMPARE(::selectedFilePath(directory, u"a.iso"_s), expected);
}

void TestAuxWindows::fileSelChoosesAFile()
{
    Folder folder;
    FileSelResult results;
    QPointer<frmFileSel> window = new frmFileSel(results);
    chooseDirectory(window, folder.dir.path());
    QCOMPARE(child<QLineEdit>(window, u"txtPath"_s)->text(), folder.native());
    QCOMPARE(listed(window), QStringList({u"a.iso"_s, u"b.mrc"_s}));

    // Row 1 is b.mrc once the list is sorted. Choosing it puts the file's full native path in
    // txtPath.
    child<QListWidget>(window, u"File1"_s)->setCurrentRow(1);
    const QString file = folder.native() + QDir::separator() + u"b.mrc"_s;
    QCOMPARE(child<QLineEdit>(window, u"txtPath"_s)->text(), file);
    QTest::mouseClick(child<QPushButton>(window, u"cmdOK"_s), Qt::LeftButton);
    // A chosen file fills gSelFile and leaves gSelDir empty.
    QVERIFY(results.gFileSelOK);
    QCOMPARE(results.gSelFile, file);
    QCOMPARE(results.gSelDir, u""_s);
    QTRY_VERIFY(window.isNull());
}

void TestAuxWindows::fileSelChoosesADirectory_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("browsed") << false;
    QTest::newRow("typed") << true;
}

void TestAuxWindows::fileSelChoosesADirectory()
{
    QFETCH(bool, typed);
    Folder folder;
    FileSelResult results;
    // Preset so that the later check shows that choosing a directory clears an earlier file
    // result.
    results.gSelFile = u"old"_s;
    QPointer<frmFileSel> window = new frmFileSel(results);
    chooseDirectory(window, folder.dir.path());
    // A file is chosen in the first folder before moving to sub, so the test also proves that the
    // earlier choice is not carried along.
    child<QListWidget>(window, u"File1"_s)->setCurrentRow(0);
    // Another directory: the file list is new and nothing in it is chosen.
    const QString sub = folder.dir.filePath(u"sub"_s);
    chooseDirectory(window, sub);
    QString expected = QDir::toNativeSeparators(sub);
    // In the typed row, the text in txtPath is expected to win over the directory shown in the
    // tree; the test does not create that path.
    if (typed) {
        expected = u"/srv/marc/incoming"_s;
        child<QLineEdit>(window, u"txtPath"_s)->setText(expected);
    }
    QTest::mouseClick(child<QPushButton>(window, u"cmdOK"_s), Qt::LeftButton);
    QVERIFY(results.gFileSelOK);
    QCOMPARE(results.gSelDir, expected);
    QCOMPARE(results.gSelFile, u""_s);
    QTRY_VERIFY(window.isNull());
}

void TestAuxWindows::fileSelDriveChange()
{
    FileSelResult results;
    frmFileSel window(results);
    auto *drives = child<QComboBox>(&window, u"Drive1"_s);
    // Emits the combo's signal by name with index 0, in place of a user picking the first drive.
    // The window is expected to put that drive, taken from the item's data, in txtPath and in the
    // tree.
    QVERIFY(QMetaObject::invokeMethod(drives, "currentIndexChanged", Q_ARG(int, 0)));
    const QString drive = drives->itemData(0).toString();
    QCOMPARE(child<QLineEdit>(&window, u"txtPath"_s)->text(), QDir::toNativeSeparators(drive));
    auto *tree = child<QTreeView>(&window, u"Dir1"_s);
    QCOMPARE(qobject_cast<QFileSystemModel *>(tree->model())->filePath(tree->currentIndex()),
             drive);
}

void TestAuxWindows::fileSelCancel()
{
    Folder folder;
    FileSelResult results;
    // Preset so that the check after Cancel shows that earlier results are left untouched.
    results.gSelDir = u"kept"_s;
    QPointer<frmFileSel> window = new frmFileSel(results);
    chooseDirectory(window, folder.dir.path());
    QTest::mouseClick(child<QPushButton>(window, u"cmdCancel"_s), Qt::LeftButton);
    QVERIFY(!results.gFileSelOK);
    QCOMPARE(results.gSelDir, u"kept"_s);
    QTRY_VERIFY(window.isNull());
}

QTEST_MAIN(TestAuxWindows)
#include "tst_auxwindows.moc"
