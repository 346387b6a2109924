/*
 * Checks the configuration layer from the bytes of an INI-style file up to a filled LibContext.
 * ProfileFile::parse and read must decode GBK, UTF-8 with a BOM and UTF-16 with a BOM. They must
 * accept CR, LF or mixed line ends and cap values at 255 GBK bytes. LIB_ScramblePassword and
 * LIB_UnscramblePassword must round-trip printable ASCII and reject anything else. The LibContext
 * tests write a file into a QTemporaryDir and set lib.configFile before calling LIB_ConfigProblem
 * or LIB_InitIniFile. They build the context from a RecordingPresenter and FixedClock, so beeps,
 * shown messages and the dated log file can be checked.
 */
#include "common/report/config.h"
#include "common/text/gbk.h"
#include "common/text/profilefile.h"
#include "fixedclock.h"
#include "recordingpresenter.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void profileValues_data();
    void profileValues();
    void valuesWrittenReadBack();
    void profileKeepsFirstOfDuplicates();
    void profileOfMissingFile();
    void profileSurvivesBinaryAndLongLines();

    void unscrambles_data();
    void unscrambles();
    void scrambleRoundTripsEveryPrintableCharacter();
    void scrambleRefusesCharactersOutsideTheRange();

    void initReadsTheNamedSection_data();
    void initReadsTheNamedSection();
    void initWithoutDatabaseSectionStillBuildsDirectories();
    void initFailsOnPasswordOutsideTheRange();
    void paceIsReadOnce_data();
    void paceIsReadOnce();
    void configFileChoosesTheProgramDirectory();
    void configProblemsAreNamed_data();
    void configProblemsAreNamed();

private:
    // QVERIFY and QCOMPARE inside this helper return only from the helper. The calling test then
    // goes on and fails at its own checks.
    static void writeFile(const QString &path, const QByteArray &bytes);
    // Prefixes the encoded text with a byte-order mark, which is how parse is expected to
    // recognise UTF-16 input.
    static QByteArray withBom(QStringConverter::Encoding encoding, const QString &text);
};

void TestConfig::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestConfig::profileValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // The value holds a backslash, a quote, %, ; , = and #. The first row shows that none of them
    // acts as an escape or a comment inside a value.
    const QByteArray db = "[ORA]\r\nPWD=a\\b\"c%d;e=f#g\r\n";
    QTest::newRow("special characters kept") << db << u"ORA"_s << u"PWD"_s << u"a\\b\"c%d;e=f#g"_s;
    QTest::newRow("names without case") << db << u"ora"_s << u"pwd"_s << u"a\\b\"c%d;e=f#g"_s;
    // Blanks and tabs are trimmed around both key and value but kept inside. Key lookup also
    // ignores case here (KEY finds key).
    QTest::newRow("blanks trimmed")
        << QByteArray("[s]\n  key \t=  v a l \t\n") << u"s"_s << u"KEY"_s << u"v a l"_s;
    // Only the outermost pair is stripped: ""x"" gives "x".
    QTest::newRow("one pair of double quotes removed")
        << QByteArray("[s]\nk=\"\"x\"\"\n") << u"s"_s << u"k"_s << u"\"x\""_s;
    QTest::newRow("single quotes removed")
        << QByteArray("[s]\nk=' x '\n") << u"s"_s << u"k"_s << u" x "_s;
    QTest::newRow("unmatched quote kept")
        << QByteArray("[s]\nk=\"x\n") << u"s"_s << u"k"_s << u"\"x"_s;
    // A semicolon starts a comment even after leading blanks, so only k=3 counts.
    QTest::newRow("semicolon line is a comment")
        << QByteArray("[s]\n;k=1\n  ;k=2\nk=3\n") << u"s"_s << u"k"_s << u"3"_s;
    QTest::newRow("hash line is a key") << QByteArray("[s]\n#k=1\n") << u"s"_s << u"#k"_s << u"1"_s;
    // The line splits at its first '=', so the key is k and the value keeps "=v=w".
    QTest::newRow("first equals splits")
        << QByteArray("[s]\nk==v=w\n") << u"s"_s << u"k"_s << u"=v=w"_s;
    // A missing section or key yields an empty string, not an error.
    QTest::newRow("missing section") << db << u"LIB-DATA"_s << u"LIB_SERVER"_s << u""_s;
    QTest::newRow("missing key") << db << u"ORA"_s << u"UID"_s << u""_s;
    QTest::newRow("key in another section")
        << QByteArray("[a]\nk=1\n[b]\nj=2\n") << u"b"_s << u"k"_s << u""_s;
    // A key before the first section header belongs to no section.
    QTest::newRow("key before any section")
        << QByteArray("k=1\n[s]\n") << u"s"_s << u"k"_s << u""_s;
    QTest::newRow("gbk value") << QByteArray("[s]\nname=\xd6\xd0\xce\xc4\n") << u"s"_s << u"name"_s
                               << u"中文"_s;
    QTest::newRow("utf-8 with byte-order mark")
        << QByteArray("\xef\xbb\xbf[s]\nname=\xe4\xb8\xad\n") << u"s"_s << u"name"_s << u"中"_s;
    QTest::newRow("last line without line end")
        << QByteArray("[s]\r\nk=end") << u"s"_s << u"k"_s << u"end"_s;
    // The limit is in bytes: 300 x become 255.
    QTest::newRow("value cut at 255 bytes") << QByteArray("[s]\nk=" + QByteArray(300, 'x') + "\n")
                                            << u"s"_s << u"k"_s << QString(255, u'x');
    // 254 x plus a two-byte GBK character would be 256 bytes. The whole character is dropped
    // rather than half of it, leaving 254.
    QTest::newRow("cut does not split a character")
        << QByteArray("[s]\nk=" + QByteArray(254, 'x') + "\xd6\xd0\n") << u"s"_s << u"k"_s
        << QString(254, u'x');

    // Notepad's "Unicode" files and files with the line ends of old Macs.
    const QString chinese =
        u"[LIB-DATA]\r\nLIB_SERVER = 中文库\r\n[中文库]\r\nDSN=\"图书馆\"\r\n"_s;
    QTest::newRow("utf-16le with byte-order mark")
        << withBom(QStringConverter::Utf16LE, chinese) << u"中文库"_s << u"dsn"_s << u"图书馆"_s;
    QTest::newRow("utf-16be with byte-order mark")
        << withBom(QStringConverter::Utf16BE, chinese) << u"lib-data"_s << u"LIB_SERVER"_s
        << u"中文库"_s;
    QTest::newRow("gbk with CR line ends")
        << QByteArray("[a]\rk=1\r[s]\r;k=2\rname=\xd6\xd0\xce\xc4\rk=3") << u"s"_s << u"k"_s
        << u"3"_s;
    QTest::newRow("utf-16le with CR line ends")
        << withBom(QStringConverter::Utf16LE, u"[s]\rk=1\rj=2\r"_s) << u"s"_s << u"j"_s << u"2"_s;
    QTest::newRow("mixed line ends")
        << QByteArray("[s]\r\nk=1\n\rj=2\r\n\n") << u"s"_s << u"j"_s << u"2"_s;
    // For UTF-16 input the cap is still counted in GBK bytes. Each 中 takes 2, so 127 fit in 254
    // bytes, and a 128th would need 256.
    QTest::newRow("utf-16 value cut at 255 gbk bytes")
        << withBom(QStringConverter::Utf16LE, u"[s]\r\nk="_s + QString(200, u'中') + u"\r\n"_s)
        << u"s"_s << u"k"_s << QString(127, u'中');
    // An emoji has no GBK form and is counted as its question mark would be written. 253 x leave
    // room for one emoji but not for the second.
    QTest::newRow("a character gbk lacks counts as its question mark")
        << withBom(QStringConverter::Utf16LE, u"[s]\nk="_s + QString(253, u'x') + u"😀😀\n"_s)
        << u"s"_s << u"k"_s << QString(253, u'x') + u"😀"_s;
}

QByteArray TestConfig::withBom(QStringConverter::Encoding encoding, const QString &text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

void TestConfig::profileValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // parse works on bytes in memory, so no file is needed for these rows.
    QCOMPARE(ProfileFile::parse(file).value(section, key), value);
}

void TestConfig::valuesWrittenReadBack()
{
    // valueText must quote a value so that parse strips back to exactly it. This covers a lone
    // quote, quotes at both ends, and the empty value.
    for (const QString &value :
         {u"plain"_s, u"\"quoted\""_s, u"'single'"_s, u"\"half"_s, u"\""_s, u"a\"b"_s, u""_s}) {
        const QByteArray file = "[s]\nk=" + ProfileFile::valueText(value).toUtf8() + "\n";
        QCOMPARE(ProfileFile::parse(file).value(u"s", u"k"), value);
    }
}

void TestConfig::profileKeepsFirstOfDuplicates()
{
    // The first match wins, ignoring case: K=2 is skipped, and so is the whole second [S] section.
    const ProfileFile profile = ProfileFile::parse("[s]\nk=1\nK=2\n[S]\nk=3\nj=4\n");
    QCOMPARE(profile.value(u"s", u"k"), u"1"_s);
    // A key only in the second of two same-named sections is not seen.
    QCOMPARE(profile.value(u"s", u"j"), u""_s);
}

void TestConfig::profileOfMissingFile()
{
    QTemporaryDir dir;
    // A missing file yields an empty profile, not a failure.
    QCOMPARE(ProfileFile::read(dir.filePath(u"absent.ini"_s)).value(u"s", u"k"), u""_s);
    // A directory in place of the file reads as no file.
    QCOMPARE(ProfileFile::read(dir.path()).value(u"s", u"k"), u""_s);
}

void TestConfig::profileSurvivesBinaryAndLongLines()
{
    QByteArray binary;
    // 7919 is odd, so the bytes cycle through all 256 values. The run is longer than 65535 bytes
    // before the real section starts.
    for (int i = 0; i < 70000; ++i)
        binary.append(char((i * 7919) % 256));
    binary.append("\n[s]\nk=v\n");
    QCOMPARE(ProfileFile::parse(binary).value(u"s", u"k"), u"v"_s);

    // Five million identical bytes on one line: the next line must still parse, and the stored
    // value must stay within 255 GBK bytes.
    const QByteArray longLine = "[s]\nk=" + QByteArray(5'000'000, '\xd6') + "\nj=2\n";
    const ProfileFile profile = ProfileFile::parse(longLine);
    QCOMPARE(profile.value(u"s", u"j"), u"2"_s);
    QVERIFY(toGbk(profile.value(u"s", u"k")).size() <= 255);
}

void TestConfig::unscrambles_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("clear");
    QTest::addColumn<bool>("valid");

    // "Xfkhm]" regroups to "kfX]mh": k gives a and demands f, X gives b and demands ], m
    // gives c and demands h.
    QTest::newRow("abc") << u"Xfkhm]"_s << u"abc"_s << true;
    // A wrong check character yields an empty password, yet ok stays true. Here ok reports only
    // whether the characters are in range.
    QTest::newRow("tampered last check") << u"Xfkhm^"_s << u""_s << true;
    QTest::newRow("tampered first check") << u"Xgkhm]"_s << u""_s << true;
    QTest::newRow("empty") << u""_s << u""_s << true;
    // Codes ending in 0 to 4 carry no check character; wrap-around at both ends.
    QTest::newRow("three characters, one group, wrapping") << u"+x("_s << u"|$!"_s << true;
    QTest::newRow("four characters") << u"+x(2"_s << u"|$!<"_s << true;
    QTest::newRow("check character missing at the end") << u"k"_s << u"a"_s << true;
    // A blank is outside the accepted range, like the Chinese and DEL rows below, so ok turns
    // false.
    QTest::newRow("blank inside") << u"ab c"_s << u""_s << false;
    QTest::newRow("chinese") << u"中"_s << u""_s << false;
    QTest::newRow("delete character") << u"\x7f"_s << u""_s << false;
}

void TestConfig::unscrambles()
{
    QFETCH(QString, stored);
    QFETCH(QString, clear);
    QFETCH(bool, valid);
    // ok starts opposite to the expected value, so the row passes only if the call actually writes
    // it.
    bool ok = !valid;
    QCOMPARE(LIB_UnscramblePassword(stored, &ok), clear);
    QCOMPARE(ok, valid);
}

void TestConfig::scrambleRoundTripsEveryPrintableCharacter()
{
    // Every printable character at an odd and at an even position, in groups that cut the
    // check characters in every way.
    QString all;
    // Codes 33 to 126: printable ASCII without the blank.
    for (int code = 33; code <= 126; ++code)
        all += QChar(code);
    // Each shift drops 0 to 2 leading characters, and the "x" prefix flips each character's
    // position parity. The short mid() strings add lengths other than the long ones.
    for (int shift = 0; shift < 3; ++shift) {
        for (const QString &clear : QStringList{all, u"x"_s + all, all.mid(shift, 7)}) {
            bool ok = false;
            const QString stored = LIB_ScramblePassword(clear.mid(shift), &ok);
            QVERIFY(ok);
            QVERIFY(stored.size() >= clear.mid(shift).size());
            // A stored password is between one and two times the clear length, because check
            // characters are not always added.
            QVERIFY(stored.size() <= 2 * clear.mid(shift).size());
            QCOMPARE(LIB_UnscramblePassword(stored), clear.mid(shift));
        }
    }
    // Pins the exact output, matching the "abc" row of unscrambles.
    QCOMPARE(LIB_ScramblePassword(u"abc"_s), u"Xfkhm]"_s);
}

void TestConfig::scrambleRefusesCharactersOutsideTheRange()
{
    bool ok = true;
    // Refused input returns an empty string and sets ok to false.
    QCOMPARE(LIB_ScramblePassword(u"pass word"_s, &ok), u""_s);
    QVERIFY(!ok);
    QCOMPARE(LIB_ScramblePassword(u"密码"_s, &ok), u""_s);
    QVERIFY(!ok);
}

void TestConfig::initReadsTheNamedSection_data()
{
    QTest::addColumn<QByteArray>("file");
    // lib_server names "Tessaly" while the header is [tessaly], so section names must match
    // without case. gDBName comes from DSN, not DATABASE, and the scrambled PWD must come back as
    // "abc".
    const QString text = u"[LIB-DATA]\r\nlib_server=Tessaly\r\n\r\n[tessaly]\r\nDRIVER=QPSQL\r\n"
                         u"DSN=library\r\nSERVER=127.0.0.1:5433\r\nUID=circ\r\nPWD=Xfkhm]\r\n"
                         u"DATABASE=unused\r\n"_s;
    QTest::newRow("gbk, CR LF") << toGbk(text);
    QTest::newRow("utf-16le (Notepad's Unicode)") << withBom(QStringConverter::Utf16LE, text);
    QTest::newRow("utf-16be") << withBom(QStringConverter::Utf16BE, text);
    // Dropping each '\n' from CR LF leaves CR-only line ends.
    QTest::newRow("gbk, CR") << toGbk(QString(text).remove(u'\n'));
}

void TestConfig::initReadsTheNamedSection()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"corvex.ini"_s);
    writeFile(ini, file);
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    lib.configFile = ini;
    // A readable file with its database section must report no problem before init runs.
    QCOMPARE(LIB_ConfigProblem(lib), QString());
    QCOMPARE(LIB_InitIniFile(lib), qint16(0));
    QCOMPARE(lib.config->gDBDriver, u"QPSQL"_s);
    QCOMPARE(lib.config->gDBName, u"library"_s);
    QCOMPARE(lib.config->gDBServer, u"127.0.0.1:5433"_s);
    QCOMPARE(lib.config->gDBUser, u"circ"_s);
    QCOMPARE(lib.config->gDBPassword, u"abc"_s);
}

void TestConfig::paceIsReadOnce_data()
{
    QTest::addColumn<QString>("pauseMs");
    QTest::addColumn<QString>("maxFailures");
    QTest::addColumn<int>("pause");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QStringList>("complaints");
    // Zero failures is a valid setting and is kept, not replaced by the default.
    QTest::newRow("given") << u"250"_s << u"0"_s << 250 << 0 << QStringList();
    // Absent keys take the defaults, 100 ms and 5, without a complaint.
    QTest::newRow("unset") << u""_s << u""_s << 100 << 5 << QStringList();
    // Invalid values also fall back to the defaults, and each adds its own complaint.
    QTest::newRow("no settings")
        << u"fast"_s << u"-3"_s << 100 << 5
        << QStringList{
               u"配置文件中 PAUSE_MS 无效：fast（应为 0 到 60000 的整数），按默认值 100 毫秒运行"_s,
               u"配置文件中 MAX_CENTRE_FAILURES 无效：-3（应为 0 到 1000 的整数），按默认值 5"_s};
}

// The pace of a run is read with the configuration, once, for both the window and the terminal:
// a value that is no setting keeps the default and says why.
void TestConfig::paceIsReadOnce()
{
    QFETCH(QString, pauseMs);
    QFETCH(QString, maxFailures);
    QFETCH(int, pause);
    QFETCH(int, failures);
    QFETCH(QStringList, complaints);
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"corvex.ini"_s);
    // DSN alone is enough for LIB_InitIniFile to return 0.
    QString text = u"[LIB-DATA]\r\nLIB_SERVER=lib\r\n[lib]\r\nDSN=x.db\r\n"_s;
    if (!pauseMs.isEmpty())
        text += u"PAUSE_MS="_s + pauseMs + u"\r\n"_s;
    if (!maxFailures.isEmpty())
        text += u"MAX_CENTRE_FAILURES="_s + maxFailures + u"\r\n"_s;
    writeFile(ini, text.toUtf8());
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    lib.configFile = ini;
    QCOMPARE(LIB_InitIniFile(lib), qint16(0));
    QCOMPARE(int(lib.config->pause.count()), pause);
    QCOMPARE(lib.config->maxCentreFailures, failures);
    QStringList said;
    // Collects only the non-empty complaints, pause first, in the same order as the expected list.
    for (const QString &complaint :
         {lib.config->pauseComplaint, lib.config->maxCentreFailuresComplaint}) {
        if (!complaint.isEmpty())
            said.append(complaint);
    }
    QCOMPARE(said, complaints);
}

void TestConfig::initWithoutDatabaseSectionStillBuildsDirectories()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"corvex.ini"_s);
    // No LIB-DATA section: init still succeeds, leaves the database fields empty and builds the
    // directory list.
    writeFile(ini, "[OTHER]\nDSN=x\n");
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    lib.configFile = ini;
    QCOMPARE(LIB_InitIniFile(lib), qint16(0));
    QCOMPARE(lib.config->gDBName, u""_s);
    QCOMPARE(lib.config->gDBPassword, u""_s);

    // Each directory uses native separators and ends in a separator. The order of gDirs is
    // compared exactly.
    const QString base = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    const QString sep = QDir::separator();
    const QString cfg = base + u"CFG"_s + sep;
    const QStringList expected = {base,
                                  base + u"BIN"_s + sep,
                                  base + u"DOC"_s + sep,
                                  cfg,
                                  base + u"LOG"_s + sep,
                                  base + u"TMP"_s + sep,
                                  base + u"DAT"_s + sep,
                                  cfg + u"BM"_s + sep + u"BaseParam"_s + sep,
                                  cfg + u"BM"_s + sep + u"CardParam"_s + sep,
                                  cfg + u"BM"_s + sep + u"Template"_s + sep,
                                  cfg + u"BM"_s + sep + u"Z3950"_s + sep};
    QCOMPARE(QStringList(lib.config->gDirs.begin(), lib.config->gDirs.end()), expected);
    // Nothing is shown to the user for a missing database section.
    QVERIFY(presenter.shown.isEmpty());
}

void TestConfig::initFailsOnPasswordOutsideTheRange()
{
    QTemporaryDir dir;
    // The failure is logged under LOG, so the directory is made first for the log file to be read
    // below.
    QVERIFY(QDir(dir.path()).mkdir(u"LOG"_s));
    const QString ini = dir.filePath(u"corvex.ini"_s);
    // The password starts with two non-ASCII bytes, which the scramble range rejects. Init returns
    // -1 and beeps once.
    writeFile(ini, "[LIB-DATA]\nLIB_SERVER=ora\n[ora]\nPWD=\xd6\xd0xyz\n");
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    lib.configFile = ini;
    QCOMPARE(LIB_InitIniFile(lib), qint16(-1));
    QCOMPARE(presenter.beeps, 1);

    // The log file name and the time stamp in the line come from FixedClock.
    QFile log(dir.filePath(u"LOG/2017-03-05_Log.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), toGbk(u"2017-03-05 09:30:15;初始化文件[corvex.ini]出错，"
                                  u"请与系统管理员联系，恢复正常的文件。\r\n"_s));
}

void TestConfig::configFileChoosesTheProgramDirectory()
{
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    // Without configFile the path is the application directory plus corvex.ini.
    QCOMPARE(LIB_ConfigPath(lib), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
                                      QDir::separator() + u"corvex.ini"_s);
    QTemporaryDir dir;
    lib.configFile = dir.filePath(u"site.ini"_s);
    // Once configFile is set, the program directory becomes its folder, with a trailing separator.
    QCOMPARE(LIB_ProgramDir(lib), QDir::toNativeSeparators(dir.path()) + QDir::separator());
    QCOMPARE(LIB_ConfigPath(lib), dir.filePath(u"site.ini"_s));
}

void TestConfig::configProblemsAreNamed_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem"); // after "配置文件 <path> "; "" for none
    const QByteArray section = "[LIB-DATA]\r\nLIB_SERVER=lib\r\n";
    QTest::newRow("names its database") << true << section + "[lib]\r\nDSN=x.db\r\n" << u""_s;
    QTest::newRow("section names compared without case")
        << true << section + "[LIB]\r\nDSN=x.db\r\n"
        << u""_s;
    QTest::newRow("missing") << false << QByteArray() << u"不存在"_s;
    QTest::newRow("empty") << true << QByteArray() << u"是空的"_s;
    // Non-empty bytes that give no LIB_SERVER are reported as a missing key, not as an empty file.
    QTest::newRow("binary") << true << QByteArray("\x00\xff\xfe\x01garbage\x00", 13)
                            << u"缺少 [LIB-DATA] 段的 LIB_SERVER"_s;
    QTest::newRow("no LIB_SERVER")
        << true << QByteArray("[LIB-DATA]\r\nOTHER=1\r\n") << u"缺少 [LIB-DATA] 段的 LIB_SERVER"_s;
    // LIB_SERVER names a section the file lacks.
    QTest::newRow("named section missing") << true << section << u"缺少数据库段 [lib]"_s;
}

void TestConfig::configProblemsAreNamed()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"corvex.ini"_s);
    // The "missing" row writes no file, so the path does not exist.
    if (exists)
        writeFile(path, file);
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    lib.configFile = path;
    // A problem is reported after a fixed prefix and the full path.
    const QString expected = problem.isEmpty() ? QString() : u"配置文件 "_s + path + u' ' + problem;
    QCOMPARE(LIB_ConfigProblem(lib), expected);
}

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
