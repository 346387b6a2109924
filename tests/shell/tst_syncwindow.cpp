/*
 * Checks the main window frmMarcData and its notification-area icon as built by openWindow from a
 * BareLibrary: each named control's kind and caption, the timers and menu, the icon, the parameter
 * summary text and the trimming of txtLib. The remaining tests follow showing and hiding.
 * showAtStart hides the window only when timed runs are set and an icon is added, and hiding
 * without an icon minimizes instead. Losing the tray shows the window again, and every exit path
 * emits unloaded once, stores chkAuto and dtpAuto and removes the icon. Settings live in a fresh
 * sandbox from init, so values stored before openWindow are the ones the window reads.
 */
#include "shell/parametersummary.h"
#include "shell/trayicon.h"
#include "shellfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

class TestSyncWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void controlsAndCaptions_data();
    void controlsAndCaptions();
    void nonVisualControls();
    void iconOfItsOwn();

    void parameterSummary_data();
    void parameterSummary();

    void txtLibKeepsNoOuterBlanks_data();
    void txtLibKeepsNoOuterBlanks();

    void hideAndShow_data();
    void hideAndShow();
    void hiddenWindowComesBackWhenTheTrayGoes_data();
    void hiddenWindowComesBackWhenTheTrayGoes();
    void rightButtonOpensTheMenu_data();
    void rightButtonOpensTheMenu();
    void exitSavesAndRemovesTheIcon_data();
    void exitSavesAndRemovesTheIcon();
    void startsInTheNotificationArea_data();
    void startsInTheNotificationArea();

private:
    std::unique_ptr<SettingsSandbox> m_settings;
};

void TestSyncWindow::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
    QVERIFY(m_settings->isValid());
}

void TestSyncWindow::controlsAndCaptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("caption");

    // Each row is named after its control, so a failure names the control; the type is kept as
    // text for QObject::inherits.
    const auto row = [](const QString &name, const char *type, const QString &caption) {
        QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(type) << caption;
    };
    row(u"chkOut"_s, "QCheckBox", u"包含已注销读者"_s);
    row(u"txtLastSyn"_s, "QLineEdit", u""_s);
    row(u"cmdSave"_s, "QPushButton", u"保存参数(&H)"_s);
    row(u"cmdHide"_s, "QPushButton", u"隐藏(&H)"_s);
    // A fresh window's time box shows midnight.
    row(u"dtpAuto"_s, "QTimeEdit", u"00:00:00"_s);
    row(u"chkAuto"_s, "QCheckBox", u"定时同步"_s);
    row(u"txtLib"_s, "QLineEdit", u""_s);
    row(u"picStatus"_s, "QGroupBox", u"运行状态"_s);
    row(u"lblHist"_s, "QLabel", u"0"_s);
    row(u"lblInfo_2"_s, "QLabel", u"上载历史记录数"_s);
    row(u"lblOverInfo"_s, "QLabel", u""_s);
    row(u"lblErrNum"_s, "QLabel", u"0"_s);
    row(u"lblInfo_4"_s, "QLabel", u"目前处理读者"_s);
    row(u"lblInfo_0"_s, "QLabel", u"上载借阅记录数"_s);
    row(u"lblInfo_1"_s, "QLabel", u"实际处理读者数"_s);
    row(u"lblInfo_3"_s, "QLabel", u"清理还书记录数"_s);
    row(u"lblFileName"_s, "QLabel", u""_s);
    row(u"lblTimeUsePerMarc"_s, "QLabel", u"0"_s);
    row(u"lblTimeUseTotal"_s, "QLabel", u"0"_s);
    row(u"lblTotalNum"_s, "QLabel", u"0"_s);
    row(u"lblStartTime"_s, "QLabel", u"00:00:00"_s);
    row(u"lblNowTime"_s, "QLabel", u"00:00:00"_s);
    row(u"cmdExit"_s, "QPushButton", u"退出(&X)"_s);
    row(u"cmdImport"_s, "QPushButton", u"导入(&T)"_s);
    row(u"Label2"_s, "QLabel", u"最后同步时间："_s);
    row(u"Label1_1"_s, "QLabel", u"同步定时时间："_s);
    row(u"lblStat"_s, "QLabel", u""_s);
    row(u"Label1_0"_s, "QLabel", u"限定某馆（8位馆代码，空即不限)："_s);
    row(u"lblTitle"_s, "QLabel", u"转换状态："_s);
    row(u"prgReaders"_s, "QProgressBar", u"0/0"_s);
}

// The text a control shows, whatever its kind.
static QString shownText(const QWidget *widget)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    if (auto *time = qobject_cast<const QTimeEdit *>(widget))
        return time->time().toString(u"HH:mm:ss"_s);
    if (auto *bar = qobject_cast<const QProgressBar *>(widget))
        return bar->text();
    return u"<unknown kind>"_s;
}

void TestSyncWindow::controlsAndCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, caption);
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    const auto *widget = control<QWidget>(*window, name);
    QVERIFY(widget);
    // inherits also accepts subclasses, so a control derived from the listed class passes.
    QVERIFY(widget->inherits(qPrintable(type)));
    QCOMPARE(shownText(widget), caption);
}

void TestSyncWindow::nonVisualControls()
{
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    QCOMPARE(window->windowTitle(), u"MaroviaVeltana通用证流通数据上载工具"_s);
    const auto *timer = window->findChild<QTimer *>(u"tmrAuto"_s);
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 500);
    // inetGeneral only has to exist as some child object; its class is not checked.
    QVERIFY(window->findChild<QObject *>(u"inetGeneral"_s));
    QVERIFY(control<QPushButton>(*window, u"cmdImport"_s)->isEnabled());

    const auto *tray = window->findChild<TrayIcon *>();
    QVERIFY(tray);
    QCOMPARE(tray->toolTip(), u"Tessaly管理系统数据检查更新"_s);
    QMenu *menu = tray->popMenu();
    QCOMPARE(menu->objectName(), u"popMenu"_s);
    QCOMPARE(menu->title(), u"弹出菜单"_s);
    QStringList items;
    for (const QAction *action : menu->actions())
        items << action->objectName() + u'=' + action->text();
    QCOMPARE(items, QStringList({u"popShow=显示主窗口"_s, u"popHide=隐藏"_s, u"popExit=退出"_s}));
}

void TestSyncWindow::iconOfItsOwn()
{
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    // The window icon must hold both 16 and 32 pixel sizes; imgOn shows the 32 pixel one, and the
    // two are compared pixel by pixel as images.
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(32, 32)));
    const QLabel *imgOn = control<QLabel>(*window, u"imgOn"_s);
    QVERIFY(imgOn);
    QCOMPARE(imgOn->pixmap().size(), QSize(32, 32));
    QCOMPARE(imgOn->pixmap().toImage(), window->windowIcon().pixmap(32, 32).toImage());
}

void TestSyncWindow::parameterSummary_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("readerType");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all set")
        << u"http://centre.example:8080"_s << 5
        << u"\r\n    通用证中心地址：http://centre.example:8080\r\n    通用证标识    ：TYZ0750"
           u"\r\n    本馆标识      ：10001\r\n    通用证读者类型：5\r\n    本馆名称      ："
           u"临江市图书馆\r\n"_s;
    QTest::newRow("no reader type")
        << u""_s << -1
        << u"\r\n    通用证中心地址：\r\n    通用证标识    ：TYZ0750\r\n    本馆标识      ："
           u"10001\r\n    通用证读者类型：-1\r\n    本馆名称      ：临江市图书馆\r\n"_s;
}

void TestSyncWindow::parameterSummary()
{
    QFETCH(QString, address);
    QFETCH(int, readerType);
    QFETCH(QString, expected);
    CentreParams params;
    params.gCentreAddr = address;
    params.gCardId = u"TYZ0750"_s;
    params.gLocalId = u"10001"_s;
    // readerType travels as int in the table and is narrowed here to the qint16 field.
    params.gCardReaderType = qint16(readerType);
    QCOMPARE(::parameterSummary(params, u"临江市图书馆"_s), expected);
}

void TestSyncWindow::txtLibKeepsNoOuterBlanks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("blank first") << u" 1000102"_s << u"1000102"_s;
    QTest::newRow("blank last") << u"1000102 "_s << u"1000102"_s;
    QTest::newRow("blanks only") << u"   "_s << u""_s;
    QTest::newRow("plain") << u"10001021"_s << u"10001021"_s;
}

void TestSyncWindow::txtLibKeepsNoOuterBlanks()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    window->show();
    QLineEdit *txtLib = control<QLineEdit>(*window, u"txtLib"_s);
    QVERIFY(txtLib);
    QTest::keyClicks(txtLib, typed);
    // Typing is trimmed as it goes: in "blanks only" none of the three blanks stays.
    QCOMPARE(txtLib->text(), shown);
    // Text put in by other means is trimmed too.
    txtLib->setText(u" "_s + typed + u" "_s);
    QCOMPARE(txtLib->text(), shown);
}

void TestSyncWindow::hideAndShow_data()
{
    QTest::addColumn<QString>("hideWith");
    QTest::addColumn<bool>("tray");
    // Every hide path runs twice, once with and once without an icon in the notification area.
    for (const bool tray : {true, false}) {
        const char *where = tray ? "tray" : "no tray";
        QTest::addRow("cmdHide, %s", where) << u"cmdHide"_s << tray;
        QTest::addRow("lblStat, %s", where) << u"lblStat"_s << tray;
        QTest::addRow("popHide, %s", where) << u"popHide"_s << tray;
    }
}

// With an icon in the notification area, hiding takes the window off the screen; without
// one it goes to the task bar, so that the running program can always be found.
void TestSyncWindow::hideAndShow()
{
    QFETCH(QString, hideWith);
    QFETCH(bool, tray);
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc, tray);
    window->showAtStart();
    QVERIFY(window->isVisible());
    const auto *icon = window->findChild<TrayIcon *>();
    if (hideWith == u"popHide"_s) {
        // popHide lives on the icon's menu rather than in the window, so it is triggered instead
        // of clicked.
        icon->popMenu()->findChild<QAction *>(hideWith)->trigger();
    } else {
        QWidget *widget = control<QWidget>(*window, hideWith);
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // With an icon, the window ends up hidden and not minimized; without one, it stays visible but
    // minimized. In both cases popShow brings it back to normal.
    QCOMPARE(window->isVisible(), !tray);
    QCOMPARE(window->isMinimized(), !tray);
    // Hiding must not unload the window: tmrAuto is still among its children.
    QVERIFY(window->findChild<QTimer *>(u"tmrAuto"_s)); // still loaded

    icon->popMenu()->findChild<QAction *>(u"popShow"_s)->trigger();
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
}

void TestSyncWindow::hiddenWindowComesBackWhenTheTrayGoes_data()
{
    QTest::addColumn<bool>("startedHidden");
    QTest::newRow("started in the notification area") << true;
    QTest::newRow("hidden with cmdHide") << false;
}

// A panel that dies takes the icon with it: the hidden window shows again, and the icon
// returns with the next notification area.
void TestSyncWindow::hiddenWindowComesBackWhenTheTrayGoes()
{
    QFETCH(bool, startedHidden);
    // GAuto 1 at 08:00 makes showAtStart start hidden; the other row shows the window first and
    // then hides it with cmdHide.
    if (startedHidden)
        m_settings->store({{u"GAuto"_s, u"1"_s}, {u"GAutoTime"_s, u"08:00:00"_s}});
    bool trayThere = true;
    BareLibrary b;
    // The window asks this lambda whether a tray is there; trayThere is flipped below to take the
    // tray away and bring it back.
    const auto window = openWindow(b.lib, b.marc, [&trayThere] { return trayThere; });
    window->showAtStart();
    if (!startedHidden)
        QTest::mouseClick(control<QPushButton>(*window, u"cmdHide"_s), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    auto *tray = window->findChild<TrayIcon *>();
    // trayWatch is running while the window is hidden; the test calls watchTray directly instead
    // of waiting for the timer.
    QVERIFY(window->findChild<QTimer *>(u"trayWatch"_s)->isActive());

    trayThere = false;
    // With no tray, one call removes the icon and shows the window normally, not minimized.
    tray->watchTray();
    QVERIFY(!tray->isAdded());
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());

    trayThere = true;
    tray->watchTray();
    QVERIFY(tray->isAdded());
    QVERIFY(window->isVisible());
    // With the icon back, hiding takes the window off the screen again.
    QTest::mouseClick(control<QPushButton>(*window, u"cmdHide"_s), Qt::LeftButton);
    QVERIFY(!window->isVisible());
}

void TestSyncWindow::rightButtonOpensTheMenu_data()
{
    QTest::addColumn<bool>("byMove");
    QTest::newRow("pressed") << false;
    QTest::newRow("held while moving") << true;
}

void TestSyncWindow::rightButtonOpensTheMenu()
{
    QFETCH(bool, byMove);
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QMenu *menu = window->findChild<TrayIcon *>()->popMenu();
    const QPoint at(5, 5);
    if (byMove) {
        // A move with the right button held, where buttons is set and button is NoButton, must
        // open the menu just as a press does.
        QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton,
                         Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &move);
    } else {
        QTest::mousePress(window.get(), Qt::RightButton, Qt::NoModifier, at);
    }
    // QTRY lets events run until the menu appears; the menu is closed before the left-button check
    // so that an already open menu cannot pass for one the left press opened.
    QTRY_VERIFY(menu->isVisible());
    menu->close();

    // The left button opens nothing.
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(!menu->isVisible());
}

void TestSyncWindow::exitSavesAndRemovesTheIcon_data()
{
    QTest::addColumn<QString>("exitWith");
    QTest::newRow("cmdExit") << u"cmdExit"_s;
    QTest::newRow("popExit") << u"popExit"_s;
    // Hides the window first, then uses the menu, since its buttons cannot be clicked once it is
    // hidden.
    QTest::newRow("popExit while hidden") << u"hidden popExit"_s;
    QTest::newRow("close box") << u"close"_s;
}

void TestSyncWindow::exitSavesAndRemovesTheIcon()
{
    QFETCH(QString, exitWith);
    // These stored values differ from what the test sets below, so finding 1 and 06:15:00 after
    // exit shows that exit saved the controls.
    m_settings->store({{u"GAuto"_s, u"0"_s}, {u"GAutoTime"_s, u"00:00:00"_s}});
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc, true);
    window->showAtStart();
    auto *tray = window->findChild<TrayIcon *>();
    QVERIFY(tray->isAdded());
    control<QCheckBox>(*window, u"chkAuto"_s)->setChecked(true);
    control<QTimeEdit>(*window, u"dtpAuto"_s)->setTime(QTime(6, 15, 0));

    QSignalSpy unloaded(window.get(), &cardsync::frmMarcData::unloaded);
    if (exitWith == u"hidden popExit"_s)
        window->hide();
    // "hidden popExit" also ends with popExit, so after hiding it takes the same menu branch.
    if (exitWith.endsWith(u"popExit"_s))
        tray->popMenu()->findChild<QAction *>(u"popExit"_s)->trigger();
    else if (exitWith == u"cmdExit"_s)
        QTest::mouseClick(control<QPushButton>(*window, exitWith), Qt::LeftButton);
    else
        window->close();
    // Each path emits unloaded exactly once, hides the window, removes the icon and stops tmrAuto.
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(!window->isVisible());
    QVERIFY(!tray->isAdded());
    QCOMPARE(m_settings->stored(u"GAuto"_s), u"1"_s);
    QCOMPARE(m_settings->stored(u"GAutoTime"_s), u"06:15:00"_s);
    QVERIFY(!window->findChild<QTimer *>(u"tmrAuto"_s)->isActive());
}

void TestSyncWindow::startsInTheNotificationArea_data()
{
    QTest::addColumn<QString>("gAuto");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("visible");
    // The window starts hidden only when timed runs are on, a tray exists and the time is not
    // midnight; 00:00:00 counts as timed runs off.
    QTest::newRow("timed runs, tray") << u"1"_s << u"08:00:00"_s << true << false;
    QTest::newRow("timed runs, no tray: stays reachable")
        << u"1"_s << u"08:00:00"_s << false << true;
    QTest::newRow("no timed runs") << u"0"_s << u"08:00:00"_s << true << true;
    QTest::newRow("timed runs at midnight are off") << u"1"_s << u"00:00:00"_s << true << true;
}

void TestSyncWindow::startsInTheNotificationArea()
{
    QFETCH(QString, gAuto);
    QFETCH(QString, time);
    QFETCH(bool, tray);
    QFETCH(bool, visible);
    m_settings->store({{u"GAuto"_s, gAuto}, {u"GAutoTime"_s, time}});
    BareLibrary b;
    const auto window = openWindow(b.lib, b.marc, tray);
    window->showAtStart();
    QCOMPARE(window->isVisible(), visible);
    // isAdded follows the tray flag whatever the settings say.
    QCOMPARE(window->findChild<TrayIcon *>()->isAdded(), tray);
}

QTEST_MAIN(TestSyncWindow)
#include "tst_syncwindow.moc"
