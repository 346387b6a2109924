/*
 * Finds the configuration file, reads the database section it names into a shared LibConfig, and
 * explains why a file might fail to name a database. LIB_InitIniFile reads [LIB-DATA] LIB_SERVER
 * and takes the driver, data source, server, account, pace values and CA file from the section of
 * that name. It then builds the working-directory table under the program directory and
 * unscrambles the stored password. The password scheme shifts each character within 33..126 by
 * ten, alternating direction, adds a check character after some characters and reverses every
 * group of three. LIB_ScramblePassword and LIB_UnscramblePassword undo each other over that range.
 */
#include "config.h"

#include "common/text/profilefile.h"
#include "logfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// The printable range of the scrambling scheme, 94 codes wide.
constexpr int FirstCode = 33;
constexpr int LastCode = 126;
constexpr int RangeWidth = LastCode - FirstCode + 1;

bool inRange(QChar c)
{
    return c.unicode() >= FirstCode && c.unicode() <= LastCode;
}

// One wrap is enough because the shift is at most 10. Example: '!' (33) shifted by -10 gives 23,
// which is below 33, so 94 is added to give 117, 'u'.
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
    QString result;
    result.reserve(text.size());
    // A last group shorter than three is reversed as well: "abcde" becomes "cba" + "ed".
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
    // cleanPath drops any trailing separator, so exactly one separator ends the result.
    return QDir::toNativeSeparators(QDir::cleanPath(dir)) + QDir::separator();
}

} // namespace

QString LIB_ProgramDir(const LibContext &lib)
{
    // A relative configFile is made absolute against the current directory, and this works even
    // when the file does not exist.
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

QString LIB_UnscramblePassword(const QString &stored, bool *ok)
{
    // *ok reports only the range check. A check-character mismatch returns "" while *ok stays
    // true.
    if (ok)
        *ok = allInRange(stored);
    if (!allInRange(stored))
        return {};

    const QString text = regrouped(stored);
    QString clear;
    int k = 1;
    std::optional<QChar> pendingCheck;
    // Example: the stored "FK" is regrouped to "KF". With k = 1, 'K' (75) shifted by -10 gives
    // 'A'. Since 75 % 10 >= 5, the next character must be 'K' shifted by -5, which is 'F'; it
    // matches and is skipped.
    for (const QChar x : text) {
        if (pendingCheck) {
            if (x != *pendingCheck)
                return {};
            pendingCheck.reset();
            continue;
        }
        const bool odd = k % 2 == 1;
        clear += shifted(x, odd ? -10 : 10);
        // The check is decided by the scrambled character, the same test LIB_ScramblePassword
        // applies after its own shift.
        if (x.unicode() % 10 >= 5)
            pendingCheck = shifted(x, odd ? -5 : 5);
        ++k;
    }
    return clear;
}

QString LIB_ScramblePassword(const QString &clear, bool *ok)
{
    if (ok)
        *ok = allInRange(clear);
    if (!allInRange(clear))
        return {};

    QString text;
    for (qsizetype i = 0; i < clear.size(); ++i) {
        const bool odd = i % 2 == 0; // the counter of the unscrambling starts at 1
        const QChar x = shifted(clear[i], odd ? 10 : -10);
        text += x;
        if (x.unicode() % 10 >= 5)
            text += shifted(x, odd ? -5 : 5);
    }
    return regrouped(text);
}

QString LIB_ConfigProblem(const LibContext &lib)
{
    const QString path = LIB_ConfigPath(lib);
    const QFileInfo info(path);
    // The checks run in order: exists, then a readable regular file, then non-empty, then the
    // content. Each message names the full path.
    if (!info.exists())
        return u"配置文件 "_s + path + u" 不存在"_s;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return u"配置文件 "_s + path + u" 无法读取："_s + file.errorString();
    if (info.size() == 0)
        return u"配置文件 "_s + path + u" 是空的"_s;
    // The file is read again through ProfileFile, so a file that passed the open check above can
    // still yield empty values.
    const ProfileFile profile = ProfileFile::read(path);
    const QString server = profile.value(u"LIB-DATA", u"LIB_SERVER");
    if (server.isEmpty())
        return u"配置文件 "_s + path + u" 缺少 [LIB-DATA] 段的 LIB_SERVER"_s;
    if (!profile.hasSection(server))
        return u"配置文件 "_s + path + u" 缺少数据库段 ["_s + server + u']';
    return {};
}

namespace {

std::array<QString, 11> workingDirectories(const QString &base)
{
    const QChar sep = QDir::separator();
    // Every entry ends with the separator; the last four sit under CFG/BM.
    const QString cfg = base + u"CFG"_s + sep;
    const QString bm = cfg + u"BM"_s + sep;
    return {base,
            base + u"BIN"_s + sep,
            base + u"DOC"_s + sep,
            cfg,
            base + u"LOG"_s + sep,
            base + u"TMP"_s + sep,
            base + u"DAT"_s + sep,
            bm + u"BaseParam"_s + sep,
            bm + u"CardParam"_s + sep,
            bm + u"Template"_s + sep,
            bm + u"Z3950"_s + sep};
}

// The pace values of a run as written ("" keeps the default).
void readPace(const QString &pauseMs, const QString &maxFailures, LibConfig &config)
{
    // An empty value keeps the LibConfig default. An invalid one also keeps the default, and
    // leaves a complaint text in config for the caller to report.
    if (!pauseMs.isEmpty()) {
        if (const auto pause = pauseSetting(pauseMs))
            config.pause = *pause;
        else
            config.pauseComplaint = u"配置文件中 PAUSE_MS 无效："_s + pauseMs +
                                    u"（应为 0 到 60000 的整数），按默认值 100 毫秒运行"_s;
    }
    if (!maxFailures.isEmpty()) {
        if (const auto count = maxCentreFailuresSetting(maxFailures))
            config.maxCentreFailures = *count;
        else
            config.maxCentreFailuresComplaint = u"配置文件中 MAX_CENTRE_FAILURES 无效："_s +
                                                maxFailures +
                                                u"（应为 0 到 1000 的整数），按默认值 "_s +
                                                QString::number(config.maxCentreFailures);
    }
}

} // namespace

qint16 LIB_InitIniFile(LibContext &lib)
{
    const ProfileFile profile = ProfileFile::read(LIB_ConfigPath(lib));
    const QString server = profile.value(u"LIB-DATA", u"LIB_SERVER");
    LibConfig config;
    config.gDBDriver = profile.value(server, u"DRIVER");
    config.gDBName = profile.value(server, u"DSN");
    config.gDBServer = profile.value(server, u"SERVER");
    config.gDBUser = profile.value(server, u"UID");
    readPace(profile.value(server, u"PAUSE_MS"), profile.value(server, u"MAX_CENTRE_FAILURES"),
             config);
    const QString base = LIB_ProgramDir(lib);
    const QString caFile = profile.value(server, u"CAFILE");
    // A relative CAFILE is resolved against the program directory, and an absolute one is kept as
    // written.
    config.caFile = caFile.isEmpty() ? QString() : QDir(base).absoluteFilePath(caFile);
    config.gDirs = workingDirectories(base);
    bool passwordOk = true;
    // An empty or missing PWD passes the range check and gives an empty password.
    config.gDBPassword = LIB_UnscramblePassword(profile.value(server, u"PWD"), &passwordOk);
    // The configuration is published before the password verdict, so a bad password still leaves
    // the other values in lib.config.
    lib.config = std::make_shared<const LibConfig>(std::move(config));
    if (!passwordOk) {
        lib.presenter.beep();
        LIB_WriteLogFile(lib, u"系统初始化"_s,
                         u"初始化文件[corvex.ini]出错，请与系统管理员联系，恢复正常的文件。"_s, 0);
        return -1;
    }
    return 0;
}
