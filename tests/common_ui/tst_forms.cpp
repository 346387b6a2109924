/*
 * Tests LIB_CenterForm, which places a window on the primary screen, and LIB_UnloadForm, which
 * closes a window held in a QPointer, schedules its deletion and clears the pointer. The data rows
 * pin the vertical offset that mode 0 applies. StubbornWindow ignores its close event, to show
 * that a window which refuses to close is kept.
 */
#include "common/ui/forms.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A window that will not close.
class StubbornWindow : public QWidget
{
protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

class TestForms : public QObject
{
    Q_OBJECT

private slots:
    void centerForm_data();
    void centerForm();
    void centerFormOtherModeSetsOnlyTheLeft();
    void unloadDeletesAndClears();
    void unloadOfARefusingWindowKeepsIt();
    void unloadOfNothing();
};

void TestForms::centerForm_data()
{
    // Free space around the window in pixels (15 twips each) and the top it gets.
    QTest::addColumn<int>("freeHeight");
    QTest::addColumn<int>("top");
    // The top is half the free height at 20 and 36 pixels (10 and 18). At 38 pixels it is 1, which
    // is 18 pixels above the centre of 19. At 200 it is 100 - 18 = 82.
    QTest::newRow("small free space: centred") << 20 << 10;
    QTest::newRow("540 twips free: centred exactly") << 36 << 18;
    QTest::newRow("570 twips free: 270 twips above the centre") << 38 << 1;
    QTest::newRow("large free space: 18 pixels above the centre") << 200 << 82;
}

void TestForms::centerForm()
{
    QFETCH(int, freeHeight);
    QFETCH(int, top);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget window;
    // Leaving 100 pixels of width makes the expected left edge 50 in every row.
    window.setFixedSize(screen.width() - 100, screen.height() - freeHeight);
    LIB_CenterForm(&window, 0);
    QCOMPARE(window.pos(), QPoint(screen.x() + 50, screen.y() + top));
}

void TestForms::centerFormOtherModeSetsOnlyTheLeft()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget window;
    // Mode 1 centres only horizontally: 60 spare pixels put the left edge at 30, and the top of 9
    // set by move() stays.
    window.setFixedSize(screen.width() - 60, 100);
    window.move(7, 9);
    LIB_CenterForm(&window, 1);
    QCOMPARE(window.pos(), QPoint(screen.x() + 30, 9));
}

void TestForms::unloadDeletesAndClears()
{
    QPointer<QWidget> form = new QWidget;
    form->show();
    const QPointer<QWidget> watch = form;
    // The caller's pointer is expected to be cleared at once, while the widget itself goes later;
    // the second pointer only becomes null after the event loop has run.
    LIB_UnloadForm(form);
    QVERIFY(form.isNull());
    QTRY_VERIFY(watch.isNull());
}

void TestForms::unloadOfARefusingWindowKeepsIt()
{
    auto *stubborn = new StubbornWindow;
    stubborn->show();
    QPointer<QWidget> form = stubborn;
    LIB_UnloadForm(form);
    // Runs any pending deferred deletion now, so a deletion scheduled by LIB_UnloadForm would show
    // up in the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(form.data(), stubborn);
    QVERIFY(stubborn->isVisible());
    delete stubborn;
}

void TestForms::unloadOfNothing()
{
    QPointer<QWidget> form;
    // With a null pointer the call is expected to do nothing.
    LIB_UnloadForm(form);
    QVERIFY(form.isNull());
}

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
