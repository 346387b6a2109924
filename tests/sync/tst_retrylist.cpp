#include "common/db/dbsession.h"
#include "common/report/config.h"
#include "common/report/database.h"
#include "db/schema.h"
#include "fixedclock.h"
#include "libraryfixture.h"
#include "params/parametertool.h"
#include "recordingpresenter.h"
#include "sync/retrylist.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(TestDatabase::Backend)

namespace {

// A library database of one backend with the upload-error table made by cardsetup's own
// statements, and a context connected to it as the run connects.
class RetryLibrary
{
public:
    explicit RetryLibrary(TestDatabase::Backend backend);

    // Creates lt_up_error and its index through the context; "" or why not.
    QString createErrorTable();
    // Puts a row into lt_up_error on the fixture's own connection; "" or the error.
    QString insertRow(const QString &id, const QVariant &text, const QString &date);
    // Every row of lt_up_error (id, string, date), sorted; *error when the select fails.
    QList<QStringList> rows(QString *error);

    QString error; // "" once the library is ready
    OpenTestDatabase database;
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib{presenter, clock};
};

RetryLibrary::RetryLibrary(TestDatabase::Backend backend) : database(backend)
{
    error = database.error();
    if (!error.isEmpty() || !createLibrarySchema(database.db(), MarcStorage::Narrow, &error))
        return;
    lib.configFile = database.database().writeConfig();
    if (LIB_InitIniFile(lib) != 0 || LIB_DB_Connect(lib) != 0)
        error = u"no connection: "_s + lib.gErr.ErrDesc;
    else
        error = createErrorTable();
}

QString RetryLibrary::createErrorTable()
{
    for (const QString &sql : {ParameterSql::CreateErrorTable, ParameterSql::CreateErrorIndex}) {
        lib.gSQL = sql;
        if (LIB_DB_Execute(lib, lib.gSQL, 0) != 0)
            return lib.gErr.ErrDesc;
    }
    return {};
}

QString RetryLibrary::insertRow(const QString &id, const QVariant &text, const QString &date)
{
    QSqlQuery query(database.db());
    query.prepare(
        u"INSERT INTO lt_up_error (error_id, error_string, error_date) VALUES (?, ?, ?)"_s);
    query.addBindValue(id);
    query.addBindValue(text);
    query.addBindValue(date);
    return query.exec() ? QString() : query.lastError().text();
}

QList<QStringList> RetryLibrary::rows(QString *error)
{
    QList<QStringList> all = selectRows(
        database.db(), u"SELECT error_id, error_string, error_date FROM lt_up_error"_s, error);
    std::sort(all.begin(), all.end());
    return all;
}

void addBackendRows()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("sqlite") << TestDatabase::SQLite;
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
}

// The cards on the list, or one "<select failed>" when they cannot be read.
QStringList listed(RetryList &list)
{
    return list.cards().value_or(QStringList{u"<select failed>"_s});
}

// A date of January 2024 that sorts by its day.
QString januaryDate(qsizetype day)
{
    return u"2024-01-%1 08:00"_s.arg(day, 2, 10, QChar(u'0'));
}

} // namespace

class TestRetryList : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts from a fresh library of its row's backend with an empty list.
    void init();
    void cleanup();

    void hostileCardsRoundTrip_data() { addBackendRows(); }
    void hostileCardsRoundTrip();
    void replacingKeepsOneRowPerCard_data();
    void replacingKeepsOneRowPerCard();
    void otherKindsAreLeftAlone_data() { addBackendRows(); }
    void otherKindsAreLeftAlone();
    void reasonIsCutToTheColumnsBytes_data();
    void reasonIsCutToTheColumnsBytes();
    void controlCharactersLeaveReasonAndDate_data() { addBackendRows(); }
    void controlCharactersLeaveReasonAndDate();
    void refusesCardsItCannotKeep_data() { addBackendRows(); }
    void refusesCardsItCannotKeep();
    void withoutTheTable_data() { addBackendRows(); }
    void withoutTheTable();
    void malformedRowsOfOurKindAreSkipped_data() { addBackendRows(); }
    void malformedRowsOfOurKindAreSkipped();
    void lockRowHoldsOneRunAtATime_data();
    void lockRowHoldsOneRunAtATime();

private:
    std::unique_ptr<RetryLibrary> library;
    std::unique_ptr<RetryList> list;
};

void TestRetryList::init()
{
    QFETCH(TestDatabase::Backend, backend);
    REQUIRE_BACKEND(backend);
    library = std::make_unique<RetryLibrary>(backend);
    QVERIFY2(library->error.isEmpty(), qPrintable(library->error));
    list = std::make_unique<RetryList>(library->lib);
}

void TestRetryList::cleanup()
{
    list.reset();
    library.reset();
}

void TestRetryList::hostileCardsRoundTrip()
{
    QVERIFY(list->available());
    QCOMPARE(listed(*list), QStringList());

    // Each card that another one starts with, or that a LIKE pattern would take for another,
    // comes before that other one, so that removing it shows the other one stays.
    const QStringList hostile{
        u"A1"_s,           u"A12"_s,          u"A_1"_s,   u"AB1"_s,   u"5%"_s,    u"5x"_s,
        u"O'Brien"_s,      u"读者证０１"_s,   u"AB 12"_s, u"tail "_s, u" lead"_s, u"x|y：z"_s,
        u"\U00020000-7"_s, u"C:\\cards\\7"_s, u"T\tab"_s, u"2:A1"_s,  u"E00012"_s};
    // Later cards get earlier dates: the list reads back by date, not in the order of adding.
    for (qsizetype i = 0; i < hostile.size(); ++i)
        QVERIFY2(list->add(hostile[i], u"获取中心读者借阅信息失败：HTTP 500"_s,
                           januaryDate(hostile.size() - i)),
                 qPrintable(hostile[i] + u": "_s + library->lib.gErr.ErrDesc));
    QStringList expected = hostile;
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(listed(*list), expected);
    QCOMPARE(list->size(), int(hostile.size()));
    QVERIFY(library->presenter.shown.isEmpty());

    // The row a librarian reads: the card's length in characters (a character beyond the
    // 16-bit range counts once, as substr counts it), the card, the reason.
    QString error;
    const QList<QStringList> rows = library->rows(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(rows.contains(
        QStringList{u"CS"_s, u"6:E00012 获取中心读者借阅信息失败：HTTP 500"_s, januaryDate(1)}));
    QVERIFY(
        rows.contains(QStringList{u"CS"_s, u"3:\U00020000-7 获取中心读者借阅信息失败：HTTP 500"_s,
                                  januaryDate(hostile.size() - 12)}));

    for (const QString &card : hostile) {
        QVERIFY2(list->remove(card), qPrintable(card));
        expected.removeOne(card);
        QCOMPARE(listed(*list), expected);
        QCOMPARE(list->size(), int(expected.size()));
    }
    // A card that is not there is no error.
    QVERIFY(list->remove(u"A1"_s));
    QCOMPARE(library->rows(&error), QList<QStringList>());
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestRetryList::replacingKeepsOneRowPerCard_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<QString>("refuseBoom"); // makes the database refuse a reason with "boom"
    QTest::newRow("sqlite") << TestDatabase::SQLite
                            << u"CREATE TRIGGER refuse_boom BEFORE INSERT ON lt_up_error "
                               u"WHEN NEW.error_string LIKE '%boom%' "
                               u"BEGIN SELECT RAISE(ABORT, 'boom refused'); END"_s;
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL
                                << u"ALTER TABLE lt_up_error ADD CONSTRAINT refuse_boom "
                                   u"CHECK (error_string NOT LIKE '%boom%')"_s;
}

void TestRetryList::replacingKeepsOneRowPerCard()
{
    QFETCH(QString, refuseBoom);
    QVERIFY(list->add(u"A1"_s, u"first"_s, januaryDate(1)));
    QVERIFY(list->add(u"A12"_s, u"other"_s, januaryDate(2)));
    QVERIFY(list->add(u"A1"_s, u"second"_s, januaryDate(3)));
    const QList<QStringList> kept{{u"CS"_s, u"2:A1 second"_s, januaryDate(3)},
                                  {u"CS"_s, u"3:A12 other"_s, januaryDate(2)}};
    QString error;
    QCOMPARE(library->rows(&error), kept);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(listed(*list), (QStringList{u"A12"_s, u"A1"_s}));
    QVERIFY(!library->lib.session.inTransaction());

    // An insert that fails takes the delete before it back: the card keeps its earlier row.
    QCOMPARE(library->database.database().execute(refuseBoom), u""_s);
    QVERIFY(!list->add(u"A1"_s, u"boom"_s, januaryDate(4)));
    QCOMPARE(library->lib.gErr.ErrCode, 1005);
    QVERIFY2(library->lib.gSQL.startsWith(u"insert into lt_up_error"_s),
             qPrintable(library->lib.gSQL));
    QVERIFY(!library->lib.session.inTransaction());
    QCOMPARE(library->rows(&error), kept);
    QVERIFY(library->presenter.shown.isEmpty());

    // Inside a transaction of the caller's, the caller's rollback takes the change back.
    LIB_DB_BeginTrans(library->lib);
    QVERIFY(list->add(u"A12"_s, u"third"_s, januaryDate(5)));
    QVERIFY(library->lib.session.inTransaction());
    QCOMPARE(listed(*list), (QStringList{u"A1"_s, u"A12"_s}));
    LIB_DB_Rollback(library->lib);
    QCOMPARE(library->rows(&error), kept);
    QCOMPARE(listed(*list), (QStringList{u"A12"_s, u"A1"_s}));
}

void TestRetryList::otherKindsAreLeftAlone()
{
    // Rows of the suite's other programs, some in our very form.
    const QList<QStringList> others{{u"01"_s, u"2:A1 upload failed"_s, januaryDate(1)},
                                    {u"01"_s, u"3:A12 "_s, januaryDate(2)},
                                    {u"SC"_s, u"3:A12 swapped kind"_s, januaryDate(4)},
                                    {u"cs"_s, u"2:A1 lower-case kind"_s, januaryDate(3)}};
    for (const QStringList &row : others)
        QCOMPARE(library->insertRow(row[0], row[1], row[2]), u""_s);

    QCOMPARE(listed(*list), QStringList());
    QCOMPARE(list->size(), 0);
    QVERIFY(list->add(u"A12"_s, u"ours"_s, januaryDate(5)));
    QVERIFY(list->add(u"A1"_s, u"ours"_s, januaryDate(6)));
    QCOMPARE(listed(*list), (QStringList{u"A12"_s, u"A1"_s}));
    QCOMPARE(list->size(), 2);

    QVERIFY(list->remove(u"A12"_s));
    QVERIFY(list->remove(u"A1"_s));
    QString error;
    QCOMPARE(library->rows(&error), others);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestRetryList::reasonIsCutToTheColumnsBytes_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("stored");

    const QString wide = u"\U00020000"_s; // four bytes in UTF-8
    const QString cjkCard = QString(665, u'读');
    for (const auto backend : {TestDatabase::SQLite, TestDatabase::PostgreSQL}) {
        const QByteArray name = TestDatabase::backendName(backend).toUtf8();
        const char *const b = name.constData();
        // "6:E00012 " takes 9 of the 2000 bytes.
        QTest::addRow("%s three-byte characters", b)
            << backend << u"E00012"_s << QString(3000, u'读')
            << u"6:E00012 "_s + QString(663, u'读');
        QTest::addRow("%s four-byte characters", b)
            << backend << u"E00012"_s << u"a"_s + wide.repeated(1000)
            << u"6:E00012 a"_s + wide.repeated(497);
        QTest::addRow("%s one-byte characters", b) << backend << u"E00012"_s << QString(2500, u'x')
                                                   << u"6:E00012 "_s + QString(1991, u'x');
        QTest::addRow("%s CJK card", b) << backend << u"读者证"_s << QString(3000, u'读')
                                        << u"3:读者证 "_s + QString(662, u'读');
        // "665:", 1995 bytes of card and the blank: the whole row, nothing left for the reason.
        QTest::addRow("%s card fills the row", b)
            << backend << cjkCard << u"reason"_s << u"665:"_s + cjkCard + u' ';
    }
}

void TestRetryList::reasonIsCutToTheColumnsBytes()
{
    QFETCH(QString, card);
    QFETCH(QString, reason);
    QFETCH(QString, stored);

    QVERIFY2(list->add(card, reason, januaryDate(1)), qPrintable(library->lib.gErr.ErrDesc));
    QString error;
    const QList<QStringList> rows = library->rows(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][1], stored);
    QVERIFY(rows[0][1].toUtf8().size() <= 2000);
    QCOMPARE(listed(*list), QStringList{card});
    QVERIFY(list->remove(card));
    QCOMPARE(list->size(), 0);
}

void TestRetryList::controlCharactersLeaveReasonAndDate()
{
    QVERIFY(list->add(u"E1"_s, u"HTTP\t500\r\n\x01失败\x7f 终\x1b[0m"_s,
                      u"2024-05-06 07:08:09.123456"_s));
    // A date beyond 18 bytes is cut at a whole character.
    QVERIFY(list->add(u"E2"_s, u"\n"_s, u"2024年5月6日 7时8分\r"_s));
    // Half a surrogate pair is no character: it is stored as U+FFFD.
    QVERIFY(list->add(u"E3"_s, u"as given"_s + QChar(0xDC00), u"2024-05-06 07:08"_s));

    QString error;
    QCOMPARE(library->rows(&error),
             (QList<QStringList>{{u"CS"_s, u"2:E1 HTTP500失败 终[0m"_s, u"2024-05-06 07:08:0"_s},
                                 {u"CS"_s, u"2:E2 "_s, u"2024年5月6日 7"_s},
                                 {u"CS"_s, u"2:E3 as given\uFFFD"_s, u"2024-05-06 07:08"_s}}));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(list->size(), 3);
}

void TestRetryList::refusesCardsItCannotKeep()
{
    const QString nul = u"A"_s + QChar(0) + u"B"_s;
    const QString loneSurrogate = QChar(0xD840) + u"1"_s;
    const QString tooLong = QString(666, u'读'); // "666:", 1998 bytes and a blank
    for (const QString &card : {QString(), nul, loneSurrogate, tooLong}) {
        library->lib.gErr.clear();
        library->lib.gSQL = u"earlier statement"_s;
        QVERIFY(!list->add(card, u"reason"_s, januaryDate(1)));
        QCOMPARE(library->lib.gErr.ErrProc, u"RetryList::add"_s);
        QVERIFY(!library->lib.gErr.ErrDesc.isEmpty());
        QCOMPARE(library->lib.gSQL, u""_s);
        QVERIFY(!list->remove(card));
        QCOMPARE(library->lib.gErr.ErrProc, u"RetryList::remove"_s);
        QCOMPARE(library->lib.gErr.ErrCode, 1005);
    }
    QString error;
    QCOMPARE(library->rows(&error), QList<QStringList>());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!library->lib.session.inTransaction());
    QVERIFY(library->presenter.shown.isEmpty());
}

void TestRetryList::withoutTheTable()
{
    QCOMPARE(library->database.database().execute(u"DROP TABLE lt_up_error"_s), u""_s);
    QVERIFY(!list->available());
    QCOMPARE(library->lib.gErr.ErrCode, 1003);
    QCOMPARE(library->lib.gErr.ErrNo, 942);
    QCOMPARE(library->lib.gSQL, u"select error_id from lt_up_error where rownum=1"_s);
    QVERIFY(!list->cards());
    QVERIFY2(library->lib.gSQL.startsWith(u"select error_string from lt_up_error"_s),
             qPrintable(library->lib.gSQL));
    QCOMPARE(list->size(), -1);
    library->lib.gErr.clear();
    QVERIFY(!list->add(u"A1"_s, u"reason"_s, januaryDate(1)));
    QCOMPARE(library->lib.gErr.ErrCode, 1005);
    QVERIFY(!library->lib.session.inTransaction());
    library->lib.gErr.clear();
    QVERIFY(!list->remove(u"A1"_s));
    QCOMPARE(library->lib.gErr.ErrCode, 1005);
    QVERIFY(library->presenter.shown.isEmpty());

    // Once cardsetup has made the table, the list is there and empty.
    QCOMPARE(library->createErrorTable(), u""_s);
    QVERIFY(list->available());
    QCOMPARE(listed(*list), QStringList());
    QCOMPARE(list->size(), 0);
}

void TestRetryList::malformedRowsOfOurKindAreSkipped()
{
    const QList<QVariant> malformed{u"06:E00012 leading zero"_s,
                                    u"E00012 no length"_s,
                                    u"7:E00012 length too large"_s,
                                    u"5:E00012 length too small"_s,
                                    u"6:E00012"_s,
                                    u"6:E0001"_s,
                                    u":E00012 no digits"_s,
                                    u"0: empty card"_s,
                                    u"٦:E00012 Arabic-Indic digit"_s,
                                    u"99999:E00012 too many digits"_s,
                                    u"-6:E00012 sign"_s,
                                    u""_s,
                                    QVariant(QMetaType::fromType<QString>())};
    for (const QVariant &text : malformed)
        QCOMPARE(library->insertRow(u"CS"_s, text, januaryDate(1)), u""_s);
    QCOMPARE(library->insertRow(u"CS"_s, u"2:A1 written before"_s, januaryDate(2)), u""_s);

    QCOMPARE(listed(*list), QStringList{u"A1"_s});
    QCOMPARE(list->size(), 1);
    QVERIFY(list->add(u"E00012"_s, u"ours"_s, januaryDate(3)));
    QCOMPARE(listed(*list), (QStringList{u"A1"_s, u"E00012"_s}));
    QVERIFY(list->remove(u"E00012"_s));
    QVERIFY(list->remove(u"A1"_s));
    QCOMPARE(listed(*list), QStringList());

    QString error;
    const QList<QStringList> left = library->rows(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(left.size(), malformed.size());
    for (const QStringList &row : left)
        QVERIFY2(row[1] == u"<null>"_s || malformed.contains(QVariant(row[1])), qPrintable(row[1]));
}

void TestRetryList::lockRowHoldsOneRunAtATime_data()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    // SQLite has no row locks; the file beside the database does that job there.
    QTest::newRow("postgresql") << TestDatabase::PostgreSQL;
}

// The lock of a backend without a session lock of its own (Oracle): the run's row of
// lt_up_error, locked without waiting by one session at a time, put in by the first run.
void TestRetryList::lockRowHoldsOneRunAtATime()
{
    QCOMPARE(DbSession::LockRowSelect,
             u"select error_id from lt_up_error where error_id = 'LK' for update nowait"_s);
    RecordingPresenter quiet;
    FixedClock clock;
    LibContext first(quiet, clock);
    LibContext second(quiet, clock);
    for (LibContext *lib : {&first, &second}) {
        lib->configFile = library->lib.configFile;
        QVERIFY(LIB_InitIniFile(*lib) == 0 && LIB_DB_Connect(*lib) == 0);
    }
    QVERIFY(list->add(u"A1"_s, u"failed"_s, januaryDate(1)));

    bool taken = false;
    QCOMPARE(LIB_DB_LockRow(first, &taken), 0);
    QVERIFY(taken);
    QCOMPARE(LIB_DB_LockRow(second, &taken), 0);
    QVERIFY(!taken);
    QCOMPARE(second.gErr.ErrNo, 0);
    // The run's own session goes on with the list while the row is held.
    QVERIFY(list->add(u"A2"_s, u"failed"_s, januaryDate(2)));
    QVERIFY(list->remove(u"A1"_s));
    QCOMPARE(listed(*list), QStringList{u"A2"_s});

    LIB_DB_Rollback(first);
    QCOMPARE(LIB_DB_LockRow(second, &taken), 0);
    QVERIFY(taken);
    QCOMPARE(LIB_DB_LockRow(first, &taken), 0);
    QVERIFY(!taken);
    LIB_DB_Rollback(second);

    // One lock row, never committed as changed, ignored by the list.
    QString error;
    const QList<QStringList> rows = library->rows(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].first(), u"CS"_s);
    QCOMPARE(rows[1].first(), u"LK"_s);
    QCOMPARE(listed(*list), QStringList{u"A2"_s});
}

QTEST_GUILESS_MAIN(TestRetryList)
#include "tst_retrylist.moc"
