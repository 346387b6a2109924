/*
 * Checks LIB_MsgBox and LIB_GetMsg against a message catalogue loaded into a new LibContext for
 * each test. The first letter of a text chooses the icon, whether there is a cancel button, which
 * button is the default and whether to beep. A text that is a catalogue code is first replaced by
 * the catalogue's text. RecordingPresenter records every box request and beep and answers from a
 * queued list, so each row can state what was shown and what the call returned.
 */
#include "common/report/messages.h"
#include "fixedclock.h"
#include "recordingpresenter.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Registers MsgIcon so it can be a column type in the data table.
Q_DECLARE_METATYPE(MsgIcon)

namespace {

// Builds a grid with two text columns, c0 and c1, and one row per entry; only the first two
// strings of each entry are used.
SelectResult grid(const QList<QStringList> &rows)
{
    SelectResult result({{u"c0"_s, FieldText}, {u"c1"_s, FieldText}});
    for (const QStringList &row : rows)
        result.appendRow({row[0], row[1]});
    return result;
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void boxByTypeLetter_data();
    void boxByTypeLetter();
    void titleIsTheLibraryName();

    void catalogueText_data();
    void catalogueText();

private:
    RecordingPresenter presenter;
    FixedClock clock;
    std::unique_ptr<LibContext> lib;
};

void TestMessages::init()
{
    presenter.shown.clear();
    presenter.answers.clear();
    presenter.beeps = 0;
    // The texts hold the two-character sequences \n and \N, which the lookup turns into line
    // breaks.
    lib = std::make_unique<LibContext>(presenter, clock);
    // Loaded in the catalogue's order, msg_id descending.
    lib->reference->gMsgTable = grid({{u"QCM300"_s, u"确定要上载流通数据吗？"_s},
                                      {u"ICM300"_s, u"流通数据上载完成！"_s},
                                      {u"ECM204"_s, u"读者%s不存在\\n请检查%S"_s},
                                      {u"ECM012"_s, u"第一行\\N第二行\\n第三行"_s}});
}

void TestMessages::boxByTypeLetter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<MsgIcon>("icon");
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<bool>("cancelIsDefault");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<int>("result");

    // The presenter answers 1 for OK and 2 for cancel or close, and the call returns that answer.
    const QList<int> ok{1};
    const QList<int> cancel{2};
    QTest::newRow("E") << u"E出错了"_s << ok << u"出错了"_s << MsgIcon::Critical << false << false
                       << 1 << 1;
    QTest::newRow("I no beep") << u"I数据库连接成功！"_s << ok << u"数据库连接成功！"_s
                               << MsgIcon::Information << false << false << 0 << 1;
    QTest::newRow("W ok") << u"W小心"_s << ok << u"小心"_s << MsgIcon::Warning << true << true << 1
                          << 1;
    QTest::newRow("W cancel") << u"W小心"_s << cancel << u"小心"_s << MsgIcon::Warning << true
                              << true << 1 << 2;
    QTest::newRow("Q ok") << u"Q继续？"_s << ok << u"继续？"_s << MsgIcon::Question << true << true
                          << 1 << 1;
    QTest::newRow("Q closed") << u"Q继续？"_s << cancel << u"继续？"_s << MsgIcon::Question << true
                              << true << 1 << 2;
    QTest::newRow("S ok default") << u"S网络非正常中断，重新连接数据库？"_s << ok
                                  << u"网络非正常中断，重新连接数据库？"_s << MsgIcon::Question
                                  << true << false << 1 << 1;
    QTest::newRow("S cancel") << u"S重连？"_s << cancel << u"重连？"_s << MsgIcon::Question << true
                              << false << 1 << 2;
    // A text that does not start with one of these upper-case letters is shown whole, with the
    // critical icon, no cancel and no beep.
    QTest::newRow("other letter shown whole")
        << u"成功"_s << ok << u"成功"_s << MsgIcon::Critical << false << false << 0 << 1;
    QTest::newRow("lower-case letter is another letter")
        << u"ihello"_s << ok << u"ihello"_s << MsgIcon::Critical << false << false << 0 << 1;
    QTest::newRow("empty text") << u""_s << ok << u""_s << MsgIcon::Critical << false << false << 0
                                << 1;
    // When a box with only OK is answered 2, the 2 is still returned.
    QTest::newRow("box that failed")
        << u"I信息"_s << cancel << u"信息"_s << MsgIcon::Information << false << false << 0 << 2;
    // A catalogue code keeps its letter rules, and its text comes from the catalogue. An unknown
    // code only loses its first letter.
    QTest::newRow("catalogue code") << u"QCM300"_s << ok << u"确定要上载流通数据吗？"_s
                                    << MsgIcon::Question << true << true << 1 << 1;
    QTest::newRow("catalogue code not in the catalogue")
        << u"QCM301"_s << ok << u"CM301"_s << MsgIcon::Question << true << true << 1 << 1;
}

void TestMessages::boxByTypeLetter()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, answers);
    QFETCH(QString, shownText);
    QFETCH(MsgIcon, icon);
    QFETCH(bool, withCancel);
    QFETCH(bool, cancelIsDefault);
    QFETCH(int, beeps);
    QFETCH(int, result);

    // The box takes its answer from this queue, and each call must show exactly one box.
    presenter.answers = answers;
    QCOMPARE(LIB_MsgBox(*lib, text), qint16(result));
    QCOMPARE(presenter.shown.size(), 1);
    const MsgBoxRequest &box = presenter.shown.first();
    QCOMPARE(box.text, shownText);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.withCancel, withCancel);
    // cancelIsDefault only matters when there is a cancel button.
    if (withCancel)
        QCOMPARE(box.cancelIsDefault, cancelIsDefault);
    QCOMPARE(presenter.beeps, beeps);
}

void TestMessages::titleIsTheLibraryName()
{
    // The box title comes from the first parameter row, so it stays empty until a parameter grid
    // is loaded.
    LIB_MsgBox(*lib, u"I一"_s);
    QCOMPARE(presenter.shown.last().title, u""_s); // nothing loaded yet

    lib->reference->gSysParaTable = grid({{u"01"_s, u"市图书馆"_s}, {u"02"_s, u"x"_s}});
    LIB_MsgBox(*lib, u"I二"_s);
    QCOMPARE(presenter.shown.last().title, u"市图书馆"_s);
}

void TestMessages::catalogueText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Text that does not start with a code in the catalogue passes through unchanged, and so does
    // ECM, which is shorter than a six-character code.
    QTest::newRow("not a code") << u"I普通消息"_s << u"I普通消息"_s;
    QTest::newRow("short text") << u"ECM"_s << u"ECM"_s;
    // The text after the code fills only the first %s marker; a later %S stays, and the escaped \n
    // becomes CR.
    QTest::newRow("code with argument, %s any case, first only")
        << u"ECM204张三"_s << u"读者张三不存在\r请检查%S"_s;
    // With nothing after the code, the first marker is simply removed.
    QTest::newRow("code without argument removes %S") << u"ECM204"_s << u"读者不存在\r请检查%S"_s;
    // Only the first escaped break, whether \N or \n, becomes CR; the second stays as written.
    QTest::newRow("\\N twice breaks once") << u"ECM012"_s << u"第一行\r第二行\\n第三行"_s;
    // Codes match case-sensitively, so the lower-case code is not found.
    QTest::newRow("code is case-sensitive") << u"ecm012"_s << u"ecm012"_s;
    // The first matching row in loaded order is used. QCM300's text has no marker, so the trailing
    // xyz is dropped.
    QTest::newRow("first match in loaded order") << u"QCM300xyz"_s << u"确定要上载流通数据吗？"_s;
}

void TestMessages::catalogueText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LIB_GetMsg(*lib, text), expected);
}

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
