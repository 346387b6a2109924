/*
 * Finds the program and configuration paths, checks and reads the configuration file into the
 * shared LibContext, and scrambles or unscrambles the stored database password. The scrambling
 * shifts each character within the printable codes 33 to 126, adds a check character after some of
 * them, and reverses each group of three characters. LIB_InitIniFile reads the section named by
 * LIB_SERVER in [LIB-DATA] and fails only when the stored password cannot be unscrambled.
 */
#include "config.h"

#include "logfile.h"
#include "profilefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// The printable range of the scrambling scheme, 94 codes wide.
constexpr int FirstCode = 33;
constexpr int LastCode = 126;
// 126 - 33 + 1 = 94 codes.
constexpr int RangeWidth = LastCode - FirstCode + 1;

bool inRange(QChar c)
{
    return c.unicode() >= FirstCode && c.unicode() <= LastCode;
}

// One wrap is enough for shifts of at most 94 in size; 'x' (120) shifted by 10 gives 130, which
// wraps to 36 ('$').
QChar shifted(QChar c, int by)
{
    int code = c.unicode() + by;
    if (code < FirstCode)
        code += RangeWidth;
    else if (code > LastCode)
        code -= RangeWidth;
    return QChar(code);
}

// Reverses the characters inside every group of three; its own inverse.
QString regrouped(const QString &text)
{
    // Groups are counted from the start and the last may be shorter: "abcde" becomes "cbaed".
    QString result;
    result.reserve(text.size());
    for (qsizetype start = 0; start < text.size(); start += 3) {
        QString group = text.mid(start, 3);
        std::reverse(group.begin(), group.end());
        result += group;
    }
    return result;
}

bool allInRange(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), inRange);
}

QString withSeparator(const QString &dir)
{
    return QDir::toNativeSeparators(QDir::cleanPath(dir)) + QDir::separator();
}

} // namespace

// The directory of an explicit configuration file wins over the executable's directory; the result
// always ends with a native separator.
QString LIB_ProgramDir(const LibContext &lib)
{
    if (!lib.configFile.isEmpty())
        return withSeparator(QFileInfo(lib.configFile).absolutePath());
    return withSeparator(QCoreApplication::applicationDirPath());
}

QString LIB_ConfigPath(const LibContext &lib)
{
    if (!lib.configFile.isEmpty())
        return QFileInfo(lib.configFile).absoluteFilePath();
    return LIB_ProgramDir(lib) + u"corvex.ini"_s;
}

// Any character outside 33 to 126, in stored or clear text, makes the call fail with ok false and
// an empty result; an empty input succeeds and gives an empty text.
QString LIB_UnscramblePassword(const QString &stored, bool *ok)
{
    if (ok)
        *ok = allInRange(stored);
    if (!allInRange(stored))
        return {};

    // Traced for "FK": regrouping gives "KF"; 'K' (75) at k=1 shifts by -10 to 'A', and as 75 ends
    // in 5 the next character must be 'F' (70), which it is, so the result is "A".
    const QString text = regrouped(stored);
    QString clear;
    int k = 1;
    std::optional<QChar> pendingCheck;
    for (const QChar x : text) {
        if (pendingCheck) {
            // A check character that differs ends the unscrambling with an empty result.
            if (x != *pendingCheck)
                return {};
            pendingCheck.reset();
            continue;
        }
        // k counts only data characters, so check characters never change which shift the next one
        // gets.
        const bool odd = k % 2 == 1;
        clear += shifted(x, odd ? -10 : 10);
        if (x.unicode() % 10 >= 5)
            pendingCheck = shifted(x, odd ? -5 : 5);
        ++k;
    }
    return clear;
}

// Exact inverse of LIB_UnscramblePassword: "A" shifts by +10 to 'K', 75 ends in 5 so 'F' follows,
// and regrouping "KF" stores "FK".
QString LIB_ScramblePassword(const QString &clear, bool *ok)
{
    if (ok)
        *ok = allInRange(clear);
    if (!allInRange(clear))
        return {};

    QString text;
    for (qsizetype i = 0; i < clear.size(); ++i) {
        // Index 0 here is the unscrambler's k = 1, so even indexes take the +10 shift.
        const bool odd = i % 2 == 0; // the counter of the unscrambling starts at 1
        const QChar x = shifted(clear[i], odd ? 10 : -10);
        text += x;
        if (x.unicode() % 10 >= 5)
            text += shifted(x, odd ? -5 : 5);
    }
    return regrouped(text);
}

// Checks in order and returns the first problem as text: the file is missing, unreadable, empty,
// names no server, or lacks that server's section; an empty result means none was found.
QString LIB_ConfigProblem(const LibContext &lib)
{
    const QString path = LIB_ConfigPath(lib);
    const QFileInfo info(path);
    if (!info.exists())
        return u"配置文件 "_s + path + u" 不存在"_s;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return u"配置文件 "_s + path + u" 无法读取："_s + file.errorString();
    if (info.size() == 0)
        return u"配置文件 "_s + path + u" 是空的"_s;
    const ProfileFile profile = ProfileFile::read(path);
    const QString server = profile.value(u"LIB-DATA", u"LIB_SERVER");
    if (server.isEmpty())
        return u"配置文件 "_s + path + u" 缺少 [LIB-DATA] 段的 LIB_SERVER"_s;
    if (!profile.hasSection(server))
        return u"配置文件 "_s + path + u" 缺少数据库段 ["_s + server + u']';
    return {};
}

qint16 LIB_InitIniFile(LibContext &lib)
{
    // Every database setting comes from the section whose name LIB_SERVER gives, so a missing
    // LIB_SERVER leaves them all empty.
    const ProfileFile profile = ProfileFile::read(LIB_ConfigPath(lib));
    const QString server = profile.value(u"LIB-DATA", u"LIB_SERVER");
    lib.gDBDriver = profile.value(server, u"DRIVER");
    lib.gDBName = profile.value(server, u"DSN");
    lib.gDBServer = profile.value(server, u"SERVER");
    lib.gDBUser = profile.value(server, u"UID");
    lib.gPauseMs = profile.value(server, u"PAUSE_MS");
    lib.gMaxCentreFailures = profile.value(server, u"MAX_CENTRE_FAILURES");

    const QString base = LIB_ProgramDir(lib);
    const QString caFile = profile.value(server, u"CAFILE");
    // A relative CAFILE is taken from the program directory; an absolute one stays as it is.
    lib.gCaFile = caFile.isEmpty() ? QString() : QDir(base).absoluteFilePath(caFile);
    const QChar sep = QDir::separator();
    // Index 0 is the program directory, 1 to 6 its subdirectories, 7 to 10 subdirectories of
    // CFG/BM; each entry ends with a separator.
    lib.gDirs[0] = base;
    lib.gDirs[1] = base + u"BIN"_s + sep;
    lib.gDirs[2] = base + u"DOC"_s + sep;
    lib.gDirs[3] = base + u"CFG"_s + sep;
    lib.gDirs[4] = base + u"LOG"_s + sep;
    lib.gDirs[5] = base + u"TMP"_s + sep;
    lib.gDirs[6] = base + u"DAT"_s + sep;
    const QString bm = lib.gDirs[3] + u"BM"_s + sep;
    lib.gDirs[7] = bm + u"BaseParam"_s + sep;
    lib.gDirs[8] = bm + u"CardParam"_s + sep;
    lib.gDirs[9] = bm + u"Template"_s + sep;
    lib.gDirs[10] = bm + u"Z3950"_s + sep;

    bool passwordOk = true;
    lib.gDBPassword = LIB_UnscramblePassword(profile.value(server, u"PWD"), &passwordOk);
    // gDBPassword has already been set to the empty result at this point.
    if (!passwordOk) {
        lib.presenter.beep();
        LIB_WriteLogFile(lib, u"系统初始化"_s,
                         u"初始化文件[corvex.ini]出错，请与系统管理员联系，恢复正常的文件。"_s, 0);
        return -1;
    }
    return 0;
}
