#include "shellfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimeEdit>

using namespace Qt::Literals::StringLiterals;

// Typing into dtpAuto as a user does: one click into a section of "HH:mm:ss", then digits.
class TestTimeBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedDigitsReplaceTheClickedSection_data();
    void typedDigitsReplaceTheClickedSection();

private:
    std::unique_ptr<SettingsSandbox> m_settings;
    std::unique_ptr<BareLibrary> m_library;
    std::unique_ptr<cardsync::frmMarcData> m_window;
};

namespace {

// The middle of the stretch of the text box where a click puts the cursor at this position.
QPoint clickPointFor(QLineEdit &edit, int position)
{
    const int y = edit.height() / 2;
    int first = -1;
    int last = -1;
    for (int x = 0; x < edit.width(); ++x) {
        if (edit.cursorPositionAt(QPoint(x, y)) == position) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {(first + last) / 2, y};
}

} // namespace

void TestTimeBox::init()
{
    m_settings = std::make_unique<SettingsSandbox>();
    QVERIFY(m_settings->isValid());
    m_library = std::make_unique<BareLibrary>();
    m_window = openWindow(m_library->lib, m_library->marc);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestTimeBox::cleanup()
{
    m_window.reset();
    m_library.reset();
    m_settings.reset();
}

void TestTimeBox::typedDigitsReplaceTheClickedSection_data()
{
    QTest::addColumn<int>("clickAt");   // cursor position of the click in "10:20:30"
    QTest::addColumn<int>("arrows");    // then Right (> 0) or Left (< 0) this many times
    QTest::addColumn<QString>("typed"); // then these keys
    QTest::addColumn<QString>("time");  // the box's time afterwards

    QTest::newRow("hour") << 1 << 0 << u"23"_s << u"23:20:30"_s;
    QTest::newRow("start of the hour") << 0 << 0 << u"07"_s << u"07:20:30"_s;
    QTest::newRow("minute") << 4 << 0 << u"45"_s << u"10:45:30"_s;
    QTest::newRow("end of the minute") << 5 << 0 << u"08"_s << u"10:08:30"_s;
    QTest::newRow("second") << 7 << 0 << u"59"_s << u"10:20:59"_s;
    QTest::newRow("hour, then on into the minute") << 1 << 0 << u"0615"_s << u"06:15:30"_s;
    QTest::newRow("a single digit no hour can go on from") << 1 << 0 << u"9"_s << u"09:20:30"_s;
    QTest::newRow("digits too large for a section go on to the next")
        << 1 << 0 << u"99"_s << u"09:09:30"_s;
    QTest::newRow("letters are refused") << 4 << 0 << u"ab"_s << u"10:20:30"_s;
    QTest::newRow("Right goes to the minute") << 1 << 1 << u"45"_s << u"10:45:30"_s;
    QTest::newRow("Left goes back to the hour") << 7 << -2 << u"18"_s << u"18:20:30"_s;
    QTest::newRow("Right stays on the second") << 7 << 1 << u"05"_s << u"10:20:05"_s;
    QTest::newRow("Left stays on the hour") << 1 << -1 << u"12"_s << u"12:20:30"_s;
}

void TestTimeBox::typedDigitsReplaceTheClickedSection()
{
    QFETCH(int, clickAt);
    QFETCH(int, arrows);
    QFETCH(QString, typed);
    QFETCH(QString, time);
    auto *dtpAuto = control<QTimeEdit>(*m_window, u"dtpAuto"_s);
    QVERIFY(dtpAuto);
    dtpAuto->setTime(QTime(10, 20, 30));
    QVERIFY(!dtpAuto->hasFocus());
    // The click lands on the text box inside the time box, as the mouse's would.
    auto *text = dtpAuto->findChild<QLineEdit *>();
    QVERIFY(text);
    QCOMPARE(text->text(), u"10:20:30"_s);

    QTest::mouseClick(text, Qt::LeftButton, {}, clickPointFor(*text, clickAt));
    QCOMPARE(QApplication::focusWidget(), dtpAuto);
    for (int i = 0; i < qAbs(arrows); ++i)
        QTest::keyClick(QApplication::focusWidget(), arrows > 0 ? Qt::Key_Right : Qt::Key_Left);
    QTest::keyClicks(QApplication::focusWidget(), typed);

    QCOMPARE(dtpAuto->time().toString(u"HH:mm:ss"_s), time);
}

QTEST_MAIN(TestTimeBox)
#include "tst_timebox.moc"
