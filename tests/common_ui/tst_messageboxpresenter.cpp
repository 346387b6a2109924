/*
 * Tests MessageBoxPresenter::show, which shows a modal QMessageBox for a request of title, text,
 * icon, whether there is a Cancel button and whether Cancel is the default. It returns 1 or 2 for
 * the button taken. Because show blocks until the box closes, each test first queues a zero-delay
 * timer. The timer fires inside the box's own event loop, reads the active modal widget and
 * presses a key to close it.
 */
#include "common/ui/messageboxpresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// MsgIcon has to be a registered metatype to serve as a data column.
Q_DECLARE_METATYPE(MsgIcon)

class TestMessageBoxPresenter : public QObject
{
    Q_OBJECT

private slots:
    void showsTheRequestedBox_data();
    void showsTheRequestedBox();
    void titleIsNotCut();
};

void TestMessageBoxPresenter::showsTheRequestedBox_data()
{
    QTest::addColumn<MsgIcon>("icon");
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<bool>("cancelIsDefault");
    QTest::addColumn<QString>("press"); // "enter" takes the default button, "escape" closes
    QTest::addColumn<int>("result");

    // A result of 1 is OK and 2 is Cancel. Escape on a box with only OK gives 1; with Cancel
    // present it gives 2 whichever button is default. Enter takes Cancel only when cancelIsDefault
    // is set.
    QTest::newRow("error, enter") << MsgIcon::Critical << false << false << u"enter"_s << 1;
    QTest::newRow("information, escape")
        << MsgIcon::Information << false << false << u"escape"_s << 1;
    QTest::newRow("question, enter takes Cancel")
        << MsgIcon::Question << true << true << u"enter"_s << 2;
    QTest::newRow("warning, escape") << MsgIcon::Warning << true << true << u"escape"_s << 2;
    QTest::newRow("S question, enter takes OK")
        << MsgIcon::Question << true << false << u"enter"_s << 1;
    QTest::newRow("S question, escape") << MsgIcon::Question << true << false << u"escape"_s << 2;
}

void TestMessageBoxPresenter::showsTheRequestedBox()
{
    QFETCH(MsgIcon, icon);
    QFETCH(bool, withCancel);
    QFETCH(bool, cancelIsDefault);
    QFETCH(QString, press);
    QFETCH(int, result);

    QString seenTitle;
    QString seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    int buttonCount = 0;
    // Locals are captured by reference; they are still alive when this runs, because show() below
    // does not return until the lambda has closed the box.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        buttonCount = int(box->buttons().size());
        QTest::keyClick(box, press == u"enter"_s ? Qt::Key_Return : Qt::Key_Escape);
    });

    MessageBoxPresenter presenter;
    const int answer = presenter.show(
        {u"市图书馆"_s, u"第一行\r第二行\r\n第三行"_s, icon, withCancel, cancelIsDefault});
    QCOMPARE(answer, result);
    QCOMPARE(seenTitle, u"市图书馆"_s);
    // A lone \r and a \r\n pair are both expected to become \n.
    QCOMPARE(seenText, u"第一行\n第二行\n第三行"_s);
    QCOMPARE(buttonCount, withCancel ? 2 : 1);
    // Any icon other than the three named ones is expected to show as a question.
    const QMessageBox::Icon expectedIcon = icon == MsgIcon::Critical      ? QMessageBox::Critical
                                           : icon == MsgIcon::Information ? QMessageBox::Information
                                           : icon == MsgIcon::Warning     ? QMessageBox::Warning
                                                                          : QMessageBox::Question;
    QCOMPARE(seenIcon, expectedIcon);
}

// A short text under a long library name: the box is wider than its title.
void TestMessageBoxPresenter::titleIsNotCut()
{
    const QString title = u"MaroviaVeltana市立图书馆通用证流通数据管理中心"_s;
    int titleWidth = 0;
    int boxWidth = 0;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        boxWidth = box->width();
        QTest::keyClick(box, Qt::Key_Return);
    });

    MessageBoxPresenter presenter;
    // The text "成功" is short, so only the long title can make the box this wide; the title's width
    // is measured in the box's own font.
    QCOMPARE(presenter.show({title, u"成功"_s, MsgIcon::Critical, false, false}), 1);
    QVERIFY(titleWidth > 0);
    QVERIFY2(boxWidth > titleWidth, qPrintable(u"%1 <= %2"_s.arg(boxWidth).arg(titleWidth)));
}

QTEST_MAIN(TestMessageBoxPresenter)
#include "tst_messageboxpresenter.moc"
