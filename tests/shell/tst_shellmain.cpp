/*
 * Drives the program's start-up through cardsync::Main against a throwaway SQLite library and
 * checks what it reports. Each failing row breaks one step, either with a hand-written
 * configuration file or by dropping a table from an otherwise good demo library. For each such
 * row, Main must return no window, leave no frmMarcData open and report a critical message naming
 * the step. A good demo library must instead yield a visible window and no message, and
 * reportUnexpectedStartUpError must report the given error text and make an open wait message go
 * away. init makes a fresh SettingsSandbox for every test.
 */
#include "common/ui/frmwaitmsg.h"
#include "db/demodata.h"
#include "libraryfixture.h"
#include "shell/shellmain.h"
#include "shellfixture.h"

#include <QApplication>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// Looks at all top-level widgets, hidden ones included, so a main window that was built but never
// shown still counts.
bool hasMainWindow()
{
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<const cardsync::frmMarcData *>(window))
            return true;
    }
    return false;
}

// Returns an empty string on success and a message otherwise, so callers can compare it with ""
// like the other error values.
QString writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return u"cannot write "_s + path;
    file.write(text.toUtf8());
    return {};
}

// A demo library with the statement applied ("" for none); its configuration file path.
QString demoLibrary(OpenTestDatabase &database, const QString &statement, QString *error)
{
    DemoOptions options;
    options.readers = 0;
    if (!createLibrarySchema(database.db(), options.storage, error) ||
        !fillDemoData(database.db(), options, nullptr, error))
        return {};
    // The statement's result replaces error, so a failed statement surfaces as a non-empty error
    // even though the configuration file is still written afterwards.
    if (!statement.isEmpty())
        *error = database.database().execute(statement);
    return database.database().writeConfig();
}

} // namespace

class TestShellMain : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void failedStepShowsItsMessageAndNoWindow_data();
    void failedStepShowsItsMessageAndNoWindow();
    void startsWithTheWindow();
    void unexpectedErrorSaysWhatWentWrong();

private:
    std::unique_ptr<SettingsSandbox> m_settings;
};

void TestShellMain::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
    QVERIFY(m_settings->isValid());
}

void TestShellMain::failedStepShowsItsMessageAndNoWindow_data()
{
    QTest::addColumn<QString>("configuration"); // "" for a demo library's own
    QTest::addColumn<QString>("statement");     // applied to the demo library
    QTest::addColumn<QString>("message");

    // Names TEST as the server and opens its section; each row below appends its own keys to it.
    const QString section = u"[LIB-DATA]\r\nLIB_SERVER=TEST\r\n[TEST]\r\n"_s;
    QTest::newRow("configuration file")
        << section + u"DRIVER=QSQLITE\r\nDSN=library.db\r\nPWD=口令\r\n"_s << u""_s
        << u"系统环境出错，启动失败！"_s;
    QTest::newRow("database session") << section + u"DRIVER=QSQLITE\r\nDSN=missing.db\r\n"_s
                                      << u""_s << u"与数据库连接失败，启动失败！"_s;
    // These rows start from a working demo library and drop one table each, so configuration and
    // connection succeed and start-up fails later, always with the same message.
    QTest::newRow("message catalogue")
        << u""_s << u"DROP TABLE msg_mst"_s << u"系统初始化出错，启动失败！"_s;
    QTest::newRow("code tables") << u""_s << u"DROP TABLE lib_worker"_s
                                 << u"系统初始化出错，启动失败！"_s;
    QTest::newRow("MARC index parameters")
        << u""_s << u"DROP TABLE stopword"_s << u"系统初始化出错，启动失败！"_s;
}

void TestShellMain::failedStepShowsItsMessageAndNoWindow()
{
    QFETCH(QString, configuration);
    QFETCH(QString, statement);
    QFETCH(QString, message);
    OpenTestDatabase database(TestDatabase::SQLite);
    QCOMPARE(database.error(), u""_s);
    QString configFile;
    QString error;
    if (configuration.isEmpty()) {
        configFile = demoLibrary(database, statement, &error);
    } else {
        configFile = database.database().folder() + u"/corvex.ini"_s;
        error = writeFile(configFile, configuration);
    }
    QCOMPARE(error, u""_s);

    // b.presenter.shown collects what Main reports, in order; last() is the final message, checked
    // for both its text and its icon.
    BareLibrary b;
    b.lib.configFile = configFile;
    const auto window = cardsync::Main(b.lib, b.marc);
    QVERIFY(!window);
    QVERIFY(!hasMainWindow());
    QVERIFY(!b.presenter.shown.isEmpty());
    QCOMPARE(b.presenter.shown.last().text, message);
    QCOMPARE(b.presenter.shown.last().icon, MsgIcon::Critical);
}

void TestShellMain::startsWithTheWindow()
{
    OpenTestDatabase database(TestDatabase::SQLite);
    QCOMPARE(database.error(), u""_s);
    QString error;
    const QString configFile = demoLibrary(database, u""_s, &error);
    QCOMPARE(error, u""_s);

    BareLibrary b;
    b.lib.configFile = configFile;
    const auto window = cardsync::Main(b.lib, b.marc);
    QVERIFY(window);
    QVERIFY(b.presenter.shown.isEmpty());
    // No notification area here: the window shows.
    QVERIFY(window->isVisible());
    QVERIFY(hasMainWindow());
}

void TestShellMain::unexpectedErrorSaysWhatWentWrong()
{
    // The QPointer turns null once the wait message is deleted, which QTRY_VERIFY at the end polls
    // for, so reporting the error has to get rid of it.
    QPointer<frmWaitMsg> waitMsg = new frmWaitMsg;
    waitMsg->show();
    BareLibrary b;
    cardsync::reportUnexpectedStartUpError(b.lib, u"std::bad_alloc"_s);
    QCOMPARE(b.presenter.shown.size(), 1);
    QCOMPARE(b.presenter.shown.first().icon, MsgIcon::Critical);
    QVERIFY(b.presenter.shown.first().text.contains(u"std::bad_alloc"_s));
    // The text reported is also the one left in gErr.ErrMsg.
    QCOMPARE(b.presenter.shown.first().text, b.lib.gErr.ErrMsg);
    QTRY_VERIFY(waitMsg.isNull());
}

QTEST_MAIN(TestShellMain)
#include "tst_shellmain.moc"
