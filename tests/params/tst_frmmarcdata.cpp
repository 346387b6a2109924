/*
 * Drives the cardsetup::frmMarcData window against demo library databases on SQLite and
 * PostgreSQL, and against one shared CentreProcess. Each library's RecordingPresenter keeps every
 * message box request in presenter.shown and takes scripted button answers from presenter.answers,
 * so tests compare texts and icons in order. The Window wrapper finds controls only by their
 * object names. The tests cover captions and layout, which repair buttons are enabled after
 * loading, repair and create followed by re-reading, failure paths, and the centre check that runs
 * off the window's thread. There is no cleanup slot: each slow-check test resets the centre's
 * faults itself at its end.
 */
#include "centreprocess.h"
#include "centreverdicts.h"
#include "params/ui/frmmarcdata.h"
#include "setuplibrary.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// Registers the backend enum so that it can sit in a QTest data column.
Q_DECLARE_METATYPE(TestDatabase::Backend)

namespace {

// Expected message texts. Shifted appears when parameter row 24 is missing, TableMissing when the
// upload log table is absent, and Success after a repair or a create.
const QString Shifted = u"通用证参数读取有误，请更新"_s;
const QString TableMissing = u"上载日志表不存在，请创建"_s;
const QString Success = u"成功"_s;

// Shared data function for the tests that vary only the backend.
void addBackendRows()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("sqlite") << TestDatabase::SQLite;
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
}

// Reduces the recorded requests to their texts, in order, so a whole message sequence compares in
// one QCOMPARE.
QStringList texts(const RecordingPresenter &presenter)
{
    QStringList shown;
    for (const MsgBoxRequest &request : presenter.shown)
        shown.append(request.text);
    return shown;
}

// The window as a test sees it, by the controls' names.
class Window
{
public:
    // The helpers below use findChild's result directly, so every name a test passes must exist on
    // the form.
    explicit Window(LibContext &lib) : form(lib) {}

    QPushButton *button(const QString &name) { return form.findChild<QPushButton *>(name); }
    bool enabled(const QString &name) { return button(name)->isEnabled(); }
    void click(const QString &name) { button(name)->click(); }
    // Reads the ParameterRowCount read-only fields txtInfo_0 onward, in the same order as
    // aligned().
    QStringList rows()
    {
        QStringList values;
        for (int i = 0; i < ParameterRowCount; ++i)
            values.append(form.findChild<QLineEdit *>(u"txtInfo_%1"_s.arg(i))->text());
        return values;
    }
    QString check() { return form.findChild<QLabel *>(u"lblCheck"_s)->text(); }
    // The self-test label holds three lines: address, centre answer, card readers. Section index 1
    // picks the centre-answer line.
    QString answerLine() { return check().section(u'\n', 1, 1); }

    cardsetup::frmMarcData form;
};

// What the check button and the self-test showed at one moment.
struct CheckState
{
    bool enabled = false;
    QString caption;
    QString answerLine;
};

// Captures the check button's state and the answer line at one moment; checkCentre takes one
// snapshot right after the click and another after completion.
CheckState checkState(Window &window)
{
    const QPushButton *button = window.button(u"cmdCheckCentre"_s);
    return {button->isEnabled(), button->text(), window.answerLine()};
}

} // namespace

// The cardsetup window on real library databases: its states, messages and actions.
class TestFrmMarcData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controls();
    void loadStates_data();
    void loadStates();
    void repairThenReRead_data() { addBackendRows(); }
    void repairThenReRead();
    void createThenReRead_data() { addBackendRows(); }
    void createThenReRead();
    void creatingAnExistingTableReportsTheError_data() { addBackendRows(); }
    void creatingAnExistingTableReportsTheError();
    void failedRepairKeepsTheButton_data() { addBackendRows(); }
    void failedRepairKeepsTheButton();
    void emptyReaderTypeAndFlag_data() { addBackendRows(); }
    void emptyReaderTypeAndFlag();
    void reReadWithTheConnectionLost_data();
    void reReadWithTheConnectionLost();
    void loadingAndReReadingAskTheCentreNothing();
    void checkCentre_data() { CentreVerdicts::addRows(); }
    void checkCentre();
    void closingAbandonsTheCheck();
    void windowAnswersDuringTheCheck();

private:
    // Unlike the helper in the centre-check tests, changes come first here, and an empty address
    // means the running centre's URL.
    std::unique_ptr<SetupLibrary> library(TestDatabase::Backend backend, const QString &changes,
                                          const QString &address = {});
    // The five values an intact demo shows, in caption order: the centre URL, then fixed demo
    // values.
    QStringList aligned() const;
    // Starts 检测中心 against a centre that answers after minutes; true once it is pending.
    bool startSlowCheck(Window &window);

    CentreProcess m_centre;
};

void TestFrmMarcData::initTestCase()
{
    QVERIFY(m_centre.start());
}

std::unique_ptr<SetupLibrary> TestFrmMarcData::library(TestDatabase::Backend backend,
                                                       const QString &changes,
                                                       const QString &address)
{
    auto setup = std::make_unique<SetupLibrary>(backend);
    QString error = setup->create(
        SetupLibrary::smallDemo(address.isEmpty() ? m_centre.url() : address), changes);
    if (error.isEmpty())
        error = setup->startUp();
    if (!error.isEmpty()) {
        qWarning() << error;
        return nullptr;
    }
    return setup;
}

QStringList TestFrmMarcData::aligned() const
{
    return {m_centre.url(), u"TYZ0750"_s, u"10001"_s, u"05"_s, u"True"_s};
}

void TestFrmMarcData::controls()
{
    // Adding the error table means loading reports no missing table, so only captions and layout
    // are under test.
    const auto setup = library(TestDatabase::SQLite, LibraryChange::ErrorTable);
    QVERIFY(setup);
    Window window(*setup->lib);

    QCOMPARE(window.form.windowTitle(), u"MARC数据转入"_s);
    const QStringList captions{u"中心服务器地址："_s, u"通用证标识："_s, u"本地标识："_s,
                               u"通用证读者类型："_s, u"网络不通是否外借："_s};
    for (int i = 0; i < ParameterRowCount; ++i) {
        const auto *label = window.form.findChild<QLabel *>(u"lblInfo_%1"_s.arg(i));
        QVERIFY(label);
        QCOMPARE(label->text(), captions[i]);
        // Tests only the right-alignment bit, so a vertical alignment flag may be combined with
        // it.
        QVERIFY(label->alignment() & Qt::AlignRight);
        QVERIFY(window.form.findChild<QLineEdit *>(u"txtInfo_%1"_s.arg(i))->isReadOnly());
    }
    QCOMPARE(window.button(u"cmdReRead"_s)->text(), u"重读参数"_s);
    QCOMPARE(window.button(u"cmdUpdate"_s)->text(), u"更新参数"_s);
    QCOMPARE(window.button(u"cmdCreat"_s)->text(), u"创建日志表"_s);
    QCOMPARE(window.button(u"cmdCheckCentre"_s)->text(), u"检测中心"_s);
    QVERIFY(window.enabled(u"cmdCheckCentre"_s));
    QCOMPARE(window.rows(), aligned());

    // The five rows, then the three buttons side by side, then the self-test with its button.
    window.form.show();
    // Maps each widget's origin into form coordinates, because controls in nested layouts report
    // positions relative to their own parents.
    const auto top = [&window](const QString &name) {
        return window.form.findChild<QWidget *>(name)->mapTo(&window.form, QPoint()).y();
    };
    for (int i = 1; i < ParameterRowCount; ++i)
        QVERIFY(top(u"txtInfo_%1"_s.arg(i - 1)) < top(u"txtInfo_%1"_s.arg(i)));
    QVERIFY(top(u"txtInfo_4"_s) < top(u"cmdReRead"_s));
    QCOMPARE(top(u"cmdUpdate"_s), top(u"cmdReRead"_s));
    QCOMPARE(top(u"cmdCreat"_s), top(u"cmdReRead"_s));
    QVERIFY(window.button(u"cmdReRead"_s)->x() < window.button(u"cmdUpdate"_s)->x());
    QVERIFY(window.button(u"cmdUpdate"_s)->x() < window.button(u"cmdCreat"_s)->x());
    QVERIFY(top(u"cmdReRead"_s) < top(u"lblCheck"_s));
    QVERIFY(top(u"cmdReRead"_s) < top(u"cmdCheckCentre"_s));
}

// Each row pairs database changes with the expected load messages and the enabled state of the two
// repair buttons. DropRow24 enables cmdUpdate and a missing error table enables cmdCreat; with
// both faults, Shifted comes before TableMissing. Changes are joined with ";\n" into one script.
void TestFrmMarcData::loadStates_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("creat");
    const QString withTable = LibraryChange::ErrorTable;
    const QString shifted = LibraryChange::DropRow24;
    for (const auto backend : {TestDatabase::SQLite, TestDatabase::PostgreSQL}) {
        const QByteArray name = TestDatabase::backendName(backend).toLatin1();
        QTest::addRow("%s 29 rows and the table", name.constData())
            << backend << withTable << QStringList() << false << false;
        QTest::addRow("%s row 24 missing", name.constData())
            << backend << shifted + u";\n"_s + withTable << QStringList{Shifted} << true << false;
        QTest::addRow("%s table missing", name.constData())
            << backend << QString() << QStringList{TableMissing} << false << true;
        QTest::addRow("%s both", name.constData())
            << backend << shifted << QStringList{Shifted, TableMissing} << true << true;
    }
}

void TestFrmMarcData::loadStates()
{
    QFETCH(TestDatabase::Backend, backend);
    QFETCH(QString, changes);
    QFETCH(QStringList, messages);
    QFETCH(bool, update);
    QFETCH(bool, creat);
    REQUIRE_BACKEND(backend);
    const auto setup = library(backend, changes);
    QVERIFY(setup);
    Window window(*setup->lib);

    QCOMPARE(texts(setup->presenter), messages);
    // Every message raised while loading uses the information icon.
    for (const MsgBoxRequest &request : setup->presenter.shown)
        QCOMPARE(request.icon, MsgIcon::Information);
    QCOMPARE(window.enabled(u"cmdUpdate"_s), update);
    QCOMPARE(window.enabled(u"cmdCreat"_s), creat);
    // Re-reading stays available in every load state.
    QVERIFY(window.enabled(u"cmdReRead"_s));
}

void TestFrmMarcData::repairThenReRead()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    const auto setup =
        library(backend, LibraryChange::DropRow24 + u";\n"_s + LibraryChange::ErrorTable);
    QVERIFY(setup);
    Window window(*setup->lib);
    // With row 24 dropped, each field shows the next row's value: the centre URL is gone, and the
    // last field reads False instead of True.
    const QStringList shiftedRows{u"TYZ0750"_s, u"10001"_s, u"05"_s, u"01"_s, u"False"_s};
    QCOMPARE(window.rows(), shiftedRows);

    window.click(u"cmdReRead"_s);
    // Re-reading before the repair reports the shift again, so Shifted now appears twice.
    QCOMPARE(texts(setup->presenter), (QStringList{Shifted, Shifted}));
    QVERIFY(window.enabled(u"cmdUpdate"_s));

    window.click(u"cmdUpdate"_s);
    QCOMPARE(texts(setup->presenter).last(), Success);
    // A text without a type letter shows whole, with the error icon.
    QCOMPARE(setup->presenter.shown.last().icon, MsgIcon::Critical);
    // The repair disables cmdUpdate, but the fields keep the shifted values until the next
    // re-read.
    QVERIFY(!window.enabled(u"cmdUpdate"_s));
    QCOMPARE(window.rows(), shiftedRows);

    setup->presenter.shown.clear();
    window.click(u"cmdReRead"_s);
    QVERIFY(setup->presenter.shown.isEmpty());
    // Only after the re-read do the fields realign, with no messages and both repair buttons
    // disabled.
    QCOMPARE(window.rows(), aligned());
    QVERIFY(!window.enabled(u"cmdUpdate"_s));
    QVERIFY(!window.enabled(u"cmdCreat"_s));
}

void TestFrmMarcData::createThenReRead()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    const auto setup = library(backend, {});
    QVERIFY(setup);
    Window window(*setup->lib);
    QCOMPARE(texts(setup->presenter), QStringList{TableMissing});

    window.click(u"cmdCreat"_s);
    QCOMPARE(texts(setup->presenter), (QStringList{TableMissing, Success}));
    QVERIFY(!window.enabled(u"cmdCreat"_s));
    // The new log table starts empty and its index exists.
    QCOMPARE(setup->count(u"SELECT count(*) FROM lt_up_error"_s), 0);
    QVERIFY(setup->errorIndexExists());

    setup->presenter.shown.clear();
    window.click(u"cmdReRead"_s);
    QVERIFY(setup->presenter.shown.isEmpty());
    QVERIFY(!window.enabled(u"cmdCreat"_s));
}

void TestFrmMarcData::creatingAnExistingTableReportsTheError()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    const auto setup = library(backend, {});
    QVERIFY(setup);
    Window window(*setup->lib);
    // Creates the table after the window has loaded, so cmdCreat is still enabled and the window's
    // create statement fails.
    QCOMPARE(setup->execute(LibraryChange::ErrorTable), QString());

    setup->presenter.shown.clear();
    window.click(u"cmdCreat"_s);
    QCOMPARE(texts(setup->presenter),
             QStringList{u"数据库操作出错！\r详细信息已记入日志文件，请与系统管理员联系。"_s});
    QVERIFY(window.enabled(u"cmdCreat"_s));
    // The failing create statement is written to the log file, while the message box shows only
    // the generic database error.
    QVERIFY(setup->logText().contains(u"; create table lt_up_error("_s));
}

void TestFrmMarcData::failedRepairKeepsTheButton()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    const auto setup =
        library(backend, LibraryChange::DropRow24 + u";\n"_s + LibraryChange::ErrorTable);
    QVERIFY(setup);
    Window window(*setup->lib);
    // Puts a row with key 24 back after loading, so the repair's insert hits the unique
    // constraint.
    QCOMPARE(setup->execute(u"INSERT INTO sys_comm_para VALUES ('24', 'x', '')"_s), QString());

    setup->presenter.shown.clear();
    window.click(u"cmdUpdate"_s);
    QCOMPARE(texts(setup->presenter), QStringList{u"数据重复：该记录已经存在，违反唯一性约束！"_s});
    // After a failed repair the button stays enabled, so the repair can be tried again.
    QVERIFY(window.enabled(u"cmdUpdate"_s));
}

void TestFrmMarcData::emptyReaderTypeAndFlag()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    const auto setup =
        library(backend, LibraryChange::ErrorTable + u";\n"_s +
                             LibraryChange::setParameter(u"28"_s, u"''"_s) + u";\n"_s +
                             LibraryChange::setParameter(u"29"_s, u"''"_s));
    QVERIFY(setup);
    Window window(*setup->lib);
    // Empty values in rows 28 and 29 show as -01 and False in the last two fields.
    QCOMPARE(window.rows().mid(3), (QStringList{u"-01"_s, u"False"_s}));
}

void TestFrmMarcData::reReadWithTheConnectionLost_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("reconnect declined") << false;
    QTest::newRow("reconnected") << true;
}

void TestFrmMarcData::reReadWithTheConnectionLost()
{
    QFETCH(bool, reconnect);
    REQUIRE_BACKEND(TestDatabase::PostgreSQL);
    const auto setup = library(TestDatabase::PostgreSQL,
                               LibraryChange::DropRow24 + u";\n"_s + LibraryChange::ErrorTable);
    QVERIFY(setup);
    Window window(*setup->lib);
    const QStringList before = window.rows();
    // Row 24 is restored before the session is dropped, so a re-read that succeeds would show
    // aligned rows.
    QCOMPARE(setup->execute(u"INSERT INTO sys_comm_para VALUES ('24', '无线外采', '')"_s),
             QString());
    QCOMPARE(setup->dropSessions(), QString());

    setup->presenter.shown.clear();
    // Scripted answer to the reconnect question: button 1 reconnects and button 2 declines, which
    // decides whether the success message appears.
    setup->presenter.answers = {reconnect ? 1 : 2};
    window.click(u"cmdReRead"_s);
    // The loader reports the lost connection; the window then reports the cleared record.
    const QString secondReport = u"程序运行出错！\r错误信息已记入日志文件，请与系统管理员联系。"_s;
    const QStringList expected =
        reconnect ? QStringList{u"网络非正常中断，重新连接数据库？"_s, u"数据库连接成功！"_s,
                                secondReport}
                  : QStringList{u"网络非正常中断，重新连接数据库？"_s, secondReport};
    QCOMPARE(texts(setup->presenter), expected);
    // Either way the failed read leaves the fields and repair buttons as they were before the
    // click.
    QCOMPARE(window.rows(), before);
    QVERIFY(window.enabled(u"cmdUpdate"_s));
    QVERIFY(!window.enabled(u"cmdCreat"_s));

    // After reconnecting, a fresh re-read finds the restored row: aligned values, no messages,
    // cmdUpdate disabled.
    if (reconnect) {
        setup->presenter.shown.clear();
        window.click(u"cmdReRead"_s);
        QVERIFY(setup->presenter.shown.isEmpty());
        QCOMPARE(window.rows(), aligned());
        QVERIFY(!window.enabled(u"cmdUpdate"_s));
    }
}

void TestFrmMarcData::loadingAndReReadingAskTheCentreNothing()
{
    // Arms the centre with the default case so that any request made by loading or re-reading
    // would be recorded.
    QVERIFY(!CentreVerdicts::prepare(m_centre, {}).isEmpty());
    const auto setup = library(TestDatabase::SQLite, LibraryChange::ErrorTable);
    QVERIFY(setup);
    Window window(*setup->lib);
    window.form.show();
    const QString readers =
        u"通用证读者：类型为 05 的读者 "_s + QString::number(setup->summary.cardReaders) + u" 名"_s;
    const QString notAsked = u"中心地址：格式正确\n中心应答：未检测\n"_s + readers;
    QCOMPARE(window.check(), notAsked);
    window.click(u"cmdReRead"_s);
    QCOMPARE(window.check(), notAsked);
    QCOMPARE(CentreVerdicts::requestsReceived(m_centre), QJsonArray());

    window.click(u"cmdCheckCentre"_s);
    // The button turns enabled again only when the check finishes, so QTRY waits on it as the
    // completion signal.
    QTRY_VERIFY(window.enabled(u"cmdCheckCentre"_s));
    QCOMPARE(window.check(), u"中心地址：格式正确\n中心应答：正常\n"_s + readers);
    // The centre has received exactly the requests of one default check, not any from loading or
    // re-reading.
    QVERIFY(CentreVerdicts::receivedAsExpected(m_centre, {}));

    // A re-read may name another centre: the verdict goes, and the new address is not asked.
    QCOMPARE(setup->execute(LibraryChange::setParameter(u"25"_s, u"'ftp://centre.example'"_s)),
             QString());
    window.click(u"cmdReRead"_s);
    QCOMPARE(window.check(),
             u"中心地址：格式有误，应为 http:// 或 https:// 地址（ftp://centre.example）\n"_s
             u"中心应答：未检测\n"_s +
                 readers);
    // Still only the earlier check's requests: re-reading with a malformed address sent nothing.
    QVERIFY(CentreVerdicts::receivedAsExpected(m_centre, {}));
}

void TestFrmMarcData::checkCentre()
{
    const CentreVerdicts::Case row = CentreVerdicts::fetch();
    const QString address = CentreVerdicts::prepare(m_centre, row);
    QVERIFY(!address.isEmpty());
    const auto setup = library(TestDatabase::SQLite, LibraryChange::ErrorTable, address);
    QVERIFY(setup);
    Window window(*setup->lib);
    // Bounds each check by the same deadline the verdict rows use in the non-window test.
    window.form.setCentreCheckDeadline(CentreVerdicts::Deadline);
    window.form.show();

    // The centre is asked off the window's thread: the click returns at once.
    window.click(u"cmdCheckCentre"_s);
    const CheckState during = checkState(window);
    QCOMPARE(during.enabled, false);
    QCOMPARE(during.caption, u"检测中…"_s);
    QCOMPARE(during.answerLine, u"中心应答：检测中…"_s);

    // Waits up to 30 s for the worker to report back.
    QTRY_VERIFY_WITH_TIMEOUT(window.enabled(u"cmdCheckCentre"_s), 30'000);
    const CheckState after = checkState(window);
    QVERIFY2(row.answer.match(after.answerLine).hasMatch(), qPrintable(after.answerLine));
    QCOMPARE(after.enabled, true);
    QCOMPARE(after.caption, u"检测中心"_s);
    // However long the reason, every line of the self-test shows.
    const QLabel *lines = window.form.findChild<QLabel *>(u"lblCheck"_s);
    // Layout updates can be deferred, so the label gets time to grow to the height its text needs
    // at its width.
    QTRY_VERIFY(lines->height() >= lines->heightForWidth(lines->width()));
    QVERIFY(CentreVerdicts::receivedAsExpected(m_centre, row));
    QVERIFY(setup->presenter.shown.isEmpty());
}

bool TestFrmMarcData::startSlowCheck(Window &window)
{
    // The centre would answer normally, but long after the test is done with the window.
    if (!m_centre.setFaults(R"({"certsearch": [{"kind": "delay", "ms": 5000}]})"))
        return false;
    // A one-minute deadline is far longer than the 5000 ms delay, so nothing ends the check within
    // the test except abandoning it.
    window.form.setCentreCheckDeadline(std::chrono::minutes(1));
    window.form.show();
    // Clears the centre's request log so the count below sees only this check's certsearch
    // request.
    m_centre.control("DELETE", "/control/requests");
    window.click(u"cmdCheckCentre"_s);
    // Returns true once the request has reached the centre, meaning the check is pending; qWaitFor
    // gives up after its default timeout.
    return QTest::qWaitFor([this] { return m_centre.received(u"certsearch"_s) == 1; });
}

void TestFrmMarcData::closingAbandonsTheCheck()
{
    const auto setup = library(TestDatabase::SQLite, LibraryChange::ErrorTable);
    QVERIFY(setup);
    Window window(*setup->lib);
    QVERIFY(startSlowCheck(window));
    // A pending check does not block closing; the label then takes the same abandoned-request
    // reason that askCentre reports when its keep-waiting callback says stop.
    QVERIFY(window.form.close());
    QVERIFY(!window.form.isVisible());
    QTRY_COMPARE(window.answerLine(), u"中心应答：异常（运行中止，请求未完成）"_s);
    // With no cleanup slot, the delay must be cleared here so it does not reach later tests.
    QVERIFY(m_centre.setFaults("{}"));
}

// While the centre takes its time the window acts on clicks at once: 重读参数 shows the
// parameters again and drops the look-up, whose answer would be about the old ones.
void TestFrmMarcData::windowAnswersDuringTheCheck()
{
    const auto setup = library(TestDatabase::SQLite, LibraryChange::ErrorTable);
    QVERIFY(setup);
    Window window(*setup->lib);
    QVERIFY(startSlowCheck(window));
    QCOMPARE(window.answerLine(), u"中心应答：检测中…"_s);
    window.click(u"cmdReRead"_s);
    // Re-reading drops the pending check at once, without waiting for the centre.
    QCOMPARE(window.answerLine(), u"中心应答：未检测"_s);
    QCOMPARE(window.rows(), aligned());
    // The button re-enables only after the dropped request finishes, and its late answer does not
    // replace the not-checked line.
    QTRY_VERIFY(window.enabled(u"cmdCheckCentre"_s));
    QCOMPARE(window.answerLine(), u"中心应答：未检测"_s);
    QVERIFY(setup->presenter.shown.isEmpty());
    QVERIFY(m_centre.setFaults("{}"));
}

// Widgets are created here, so this needs the full GUI application that QTEST_MAIN provides.
QTEST_MAIN(TestFrmMarcData)
#include "tst_frmmarcdata.moc"
