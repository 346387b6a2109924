/*
 * Checks the log writer, the date formatter and the system-value lookup against a LibContext that
 * is rebuilt for each test on a temporary program directory. init gives every test an empty LOG
 * folder, a config file and a fixed clock set two seconds before midnight, so file names and
 * timestamps are known in advance. The write tests read the day's file back as raw bytes through
 * logBytes. They compare it with the GBK line, the CRLF ending and the error record they expect.
 * The system-value tests replace serverDateSource to control what the server-time kinds receive.
 */
#include "common/report/config.h"
#include "common/report/logfile.h"
#include "common/report/sysinfo.h"
#include "common/text/gbk.h"
#include "common/text/textvalue.h"
#include "fixedclock.h"
#include "recordingpresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Qt Test runs each private slot as a test and calls init before every one. Each *_data slot fills
// the table that the test of the same name fetches row by row.
class TestLogFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writesGbkLineWithCrLf();
    void controlCharactersStayOnTheLine_data();
    void controlCharactersStayOnTheLine();
    void appendsAndStartsANewFileAfterMidnight();
    void modeOneReplacesTheFile();
    void failuresFillTheLastError_data();
    void failuresFillTheLastError();

    void formatsDates_data();
    void formatsDates();

    void systemValues_data();
    void systemValues();
    void serverTimeIsFetchedAnew();

private:
    // Returns the raw bytes of LOG/<day>_Log.log, or the marker <missing> when the file cannot be
    // opened. A file that was never written then fails the comparison with a readable value
    // instead of looking empty.
    QByteArray logBytes(const QString &day) const;

    // Held by pointer so init can replace it, giving each test a new empty directory; the one
    // replaced is deleted along with its files.
    std::unique_ptr<QTemporaryDir> dir;
    // Only its beep count is reset in init.
    RecordingPresenter presenter;
    FixedClock clock;
    // Rebuilt in init so gErr and settings from one test do not carry into the next.
    std::unique_ptr<LibContext> lib;
};

void TestLogFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // The writer puts its files in LOG under this directory, and failuresFillTheLastError removes
    // this folder to make a write fail.
    QVERIFY(QDir(dir->path()).mkdir(u"LOG"_s));
    presenter.beeps = 0;
    // Two seconds before midnight, so appendsAndStartsANewFileAfterMidnight reaches 00:00:01 of
    // the next day by adding three seconds.
    clock.moment = QDateTime(QDate(2017, 3, 5), QTime(23, 59, 58));
    lib = std::make_unique<LibContext>(presenter, clock);
    // Points the library at a config file inside the temporary directory; LIB_InitIniFile must
    // return 0 for the test to go on.
    lib->configFile = dir->filePath(u"corvex.ini"_s);
    QCOMPARE(LIB_InitIniFile(*lib), qint16(0));
}

QByteArray TestLogFile::logBytes(const QString &day) const
{
    QFile file(dir->filePath(u"LOG/"_s + day + u"_Log.log"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestLogFile::writesGbkLineWithCrLf()
{
    // The second argument is the text that is logged; the first one does not appear in the line,
    // which holds only the timestamp, a semicolon and the text.
    QCOMPARE(LIB_WriteLogFile(*lib, u"系统初始化"_s, u"中€ and \u0E01"_s, 0), qint16(0));
    // The file holds GBK bytes and the line ends in CRLF; the character after "and" is written as
    // '?' instead of making the write fail or being dropped.
    QCOMPARE(logBytes(u"2017-03-05"_s), QByteArray("2017-03-05 23:59:58;\xd6\xd0\x80 and ?\r\n"));
    // A successful write leaves ErrCode at 0.
    QCOMPARE(lib->gErr.ErrCode, 0);
}

void TestLogFile::controlCharactersStayOnTheLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printable");
    QTest::newRow("ordinary text") << u"读者 A-1，成功"_s << u"读者 A-1，成功"_s;
    // CR and LF become ^M and ^J, so the text cannot start a second line carrying its own
    // timestamp.
    QTest::newRow("forged line") << u"X\r\n2017-03-05 00:00:00;FORGED"_s
                                 << u"X^M^J2017-03-05 00:00:00;FORGED"_s;
    // ESC becomes ^[ and BEL becomes ^G, so no escape sequence reaches a terminal that shows the
    // log.
    QTest::newRow("terminal escape") << u"\x1b[2J\x1b]0;title\x07"_s << u"^[[2J^[]0;title^G"_s;
    // Each control code c is shown as ^ followed by c XOR 64: tab (9) gives 73, which is I; NUL
    // gives @; DEL (127) gives 63, which is ?.
    QTest::newRow("tab, NUL and DEL")
        << QString(u"a\tb"_s + QChar(0) + u"c\x7f"_s) << u"a^Ib^@c^?"_s;
    // The separator codes 0x1D to 0x1F follow the same rule.
    QTest::newRow("separators") << u"\x1d\x1e\x1f"_s << u"^]^^^_"_s;
}

// Data in a log line can neither start a line of its own nor drive a terminal.
void TestLogFile::controlCharactersStayOnTheLine()
{
    QFETCH(QString, text);
    QFETCH(QString, printable);
    // printableText alone must give the same escaped form that the writer puts in the file.
    QCOMPARE(printableText(text), printable);
    QCOMPARE(LIB_WriteLogFile(*lib, u"t"_s, text, 0), qint16(0));
    // The file must hold exactly one CRLF-ended line, so the escaped text has added no line of its
    // own.
    QCOMPARE(logBytes(u"2017-03-05"_s),
             toGbk(QString(u"2017-03-05 23:59:58;"_s + printable)) + "\r\n");
}

void TestLogFile::appendsAndStartsANewFileAfterMidnight()
{
    // Mode 0 appends, so both lines stay in the day's file in the order they were written.
    LIB_WriteLogFile(*lib, u"t"_s, u"one"_s, 0);
    LIB_WriteLogFile(*lib, u"t"_s, u"two"_s, 0);
    // Three seconds past 23:59:58 is 00:00:01 on the next day, so the third write goes to a new
    // file named after that day.
    clock.moment = clock.moment.addSecs(3);
    LIB_WriteLogFile(*lib, u"t"_s, u"three"_s, 0);

    QCOMPARE(logBytes(u"2017-03-05"_s),
             QByteArray("2017-03-05 23:59:58;one\r\n2017-03-05 23:59:58;two\r\n"));
    QCOMPARE(logBytes(u"2017-03-06"_s), QByteArray("2017-03-06 00:00:01;three\r\n"));
}

void TestLogFile::modeOneReplacesTheFile()
{
    LIB_WriteLogFile(*lib, u"t"_s, u"one"_s, 0);
    // Mode 1 empties the day's file before writing, so only the latest line remains.
    QCOMPARE(LIB_WriteLogFile(*lib, u"t"_s, u"only"_s, 1), qint16(0));
    QCOMPARE(logBytes(u"2017-03-05"_s), QByteArray("2017-03-05 23:59:58;only\r\n"));
}

void TestLogFile::failuresFillTheLastError_data()
{
    QTest::addColumn<bool>("removeLogDir");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("errNo");
    // A missing LOG folder fails with ErrNo 76 and mode 2 fails with ErrNo 5; both rows share
    // ErrCode 1007.
    QTest::newRow("missing LOG directory") << true << 0 << 76;
    QTest::newRow("unknown mode") << false << 2 << 5;
}

void TestLogFile::failuresFillTheLastError()
{
    QFETCH(bool, removeLogDir);
    QFETCH(int, mode);
    QFETCH(int, errNo);
    if (removeLogDir)
        QVERIFY(QDir(dir->path()).rmdir(u"LOG"_s));

    // A failure returns -1 and records the code, number, procedure name and a description in gErr.
    // It also beeps once and shows no box.
    QCOMPARE(LIB_WriteLogFile(*lib, u"t"_s, u"lost"_s, qint16(mode)), qint16(-1));
    QCOMPARE(lib->gErr.ErrCode, 1007);
    QCOMPARE(lib->gErr.ErrNo, errNo);
    QCOMPARE(lib->gErr.ErrProc, u"LIB_WriteLogFile"_s);
    QVERIFY(!lib->gErr.ErrDesc.isEmpty());
    QCOMPARE(presenter.beeps, 1);
    QVERIFY(presenter.shown.isEmpty());
}

void TestLogFile::formatsDates_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // In a date format mm after a year means the month; minutes after hh are also mm, while nn
    // always means minutes.
    const QString ymd = u"yyyy-mm-dd"_s;
    QTest::newRow("date value") << QVariant(QDate(2017, 3, 5)) << ymd << u"2017-03-05"_s;
    // Only the runs of digits count, so dashes, slashes, Chinese separators and trailing text all
    // give the same date.
    QTest::newRow("dashes") << QVariant(u"2017-3-5"_s) << ymd << u"2017-03-05"_s;
    QTest::newRow("slashes") << QVariant(u"2017/03/05"_s) << ymd << u"2017-03-05"_s;
    QTest::newRow("trailing non-digits") << QVariant(u"2017-03-05日 "_s) << ymd << u"2017-03-05"_s;
    QTest::newRow("chinese separators") << QVariant(u"2017年3月5日"_s) << ymd << u"2017-03-05"_s;
    // Two-digit years 51 and 99 become 1951 and 1999, but 50 becomes 2050; a missing month or day
    // defaults to 1.
    QTest::newRow("99 is 1999") << QVariant(u"99"_s) << ymd << u"1999-01-01"_s;
    QTest::newRow("51 is 1951") << QVariant(u"51"_s) << ymd << u"1951-01-01"_s;
    QTest::newRow("50 is 2050") << QVariant(u"50"_s) << ymd << u"2050-01-01"_s;
    QTest::newRow("year alone") << QVariant(u"2017"_s) << ymd << u"2017-01-01"_s;
    QTest::newRow("year and month") << QVariant(u"2017-11"_s) << u"yyyy/mm"_s << u"2017/11"_s;
    // With hh:mm:ss the mm follows hh and gives minutes: 7:08:09 is shown as 07:08:09.
    QTest::newRow("date and time")
        << QVariant(QDateTime(QDate(2017, 3, 5), QTime(7, 8, 9))) << u"hh:mm:ss"_s << u"07:08:09"_s;
    QTest::newRow("minutes as nn")
        << QVariant(u"2017-03-05 07:08:09"_s) << u"yyyymmdd hhnn"_s << u"20170305 0708"_s;
    // Text that is not a date, or names an impossible day such as February 30, comes back
    // unchanged; empty text stays empty.
    QTest::newRow("not a date") << QVariant(u"abc"_s) << ymd << u"abc"_s;
    QTest::newRow("impossible day") << QVariant(u"2017-02-30"_s) << ymd << u"2017-02-30"_s;
    QTest::newRow("empty") << QVariant(u""_s) << ymd << u""_s;
}

void TestLogFile::formatsDates()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(LIB_FormatDate(value, format), expected);
}

void TestLogFile::systemValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("expected");

    const QString base = QDir::toNativeSeparators(QDir::cleanPath(QDir::tempPath()));
    // Kinds 0, 1, 2 and 7 cut the server answer set in systemValues into the whole text, the date,
    // the time and the year.
    QTest::newRow("0 server date and time") << 0 << QVariant(u"2026-12-12 08:09:10"_s);
    QTest::newRow("1 server date") << 1 << QVariant(u"2026-12-12"_s);
    QTest::newRow("2 server time") << 2 << QVariant(u"08:09:10"_s);
    QTest::newRow("7 server year") << 7 << QVariant(u"2026"_s);
    // Kinds with no value give empty text, except kind 8, which gives true.
    QTest::newRow("3 empty") << 3 << QVariant(u""_s);
    QTest::newRow("6 empty") << 6 << QVariant(u""_s);
    QTest::newRow("8 true") << 8 << QVariant(true);
    QTest::newRow("9 empty") << 9 << QVariant(u""_s);
    QTest::newRow("21 empty") << 21 << QVariant(u""_s);
    QTest::newRow("-1 empty") << -1 << QVariant(u""_s);
    const QString sep = QDir::separator();
    const QStringList dirs = {u""_s, u"BIN"_s, u"DOC"_s, u"TMP"_s, u"CFG"_s, u"LOG"_s, u"DAT"_s};
    // Kinds 10 to 16 name the program directory itself (empty name) and then its BIN, DOC, TMP,
    // CFG, LOG and DAT folders.
    for (int i = 0; i < dirs.size(); ++i)
        QTest::addRow("%d directory", 10 + i) << 10 + i << QVariant(dirs[i]);
    const QStringList bm = {u"BaseParam"_s, u"CardParam"_s, u"Template"_s, u"Z3950"_s};
    // Kinds 17 to 20 are folders under CFG and then BM, joined with the native separator.
    for (int i = 0; i < bm.size(); ++i)
        QTest::addRow("%d directory", 17 + i)
            << 17 + i << QVariant(u"CFG"_s + sep + u"BM"_s + sep + bm[i]);
}

void TestLogFile::systemValues()
{
    QFETCH(int, kind);
    QFETCH(QVariant, expected);
    // A fixed answer replaces the database query, so the server-time kinds need no connection.
    lib->serverDateSource = [](LibContext &) { return u"2026-12-12 08:09:10"_s; };

    QVariant value = LIB_GetSysInfo(*lib, qint16(kind));
    // Kinds 10 to 20 are paths inside the temporary directory, so the expected text is built from
    // dir here instead of being fixed in the data row.
    if (kind >= 10 && kind <= 20) {
        // Directories: relative to the program directory and ending with the separator.
        const QString base = QDir::toNativeSeparators(dir->path()) + QDir::separator();
        const QString expectedDir =
            expected.toString().isEmpty() ? base : base + expected.toString() + QDir::separator();
        QCOMPARE(value.toString(), expectedDir);
        return;
    }
    // Every other kind is compared with the row's value as given.
    QCOMPARE(value, expected);
}

void TestLogFile::serverTimeIsFetchedAnew()
{
    int calls = 0;
    // Each call returns a new last digit: 1 on the first call and 2 on the second.
    lib->serverDateSource = [&calls](LibContext &) -> QString {
        ++calls;
        return u"2026-12-12 08:09:1"_s + QString::number(calls);
    };
    // Both kinds ask the source again. Getting 11 and then 12 shows that no earlier answer is
    // reused. gServerDateTime keeps the latest full text even when only the time was asked for.
    QCOMPARE(LIB_GetSysInfo(*lib, 0).toString(), u"2026-12-12 08:09:11"_s);
    QCOMPARE(LIB_GetSysInfo(*lib, 2).toString(), u"08:09:12"_s);
    QCOMPARE(lib->gServerDateTime, u"2026-12-12 08:09:12"_s);
    QCOMPARE(calls, 2);

    // An empty answer and a missing source both give empty text.
    lib->serverDateSource = [](LibContext &) { return QString(); }; // the database failed
    QCOMPARE(LIB_GetSysInfo(*lib, 1).toString(), u""_s);
    lib->serverDateSource = nullptr; // no database layer at all
    QCOMPARE(LIB_GetSysInfo(*lib, 0).toString(), u""_s);
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
