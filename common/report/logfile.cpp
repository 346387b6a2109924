/*
 * Appends a timestamped line to the day's log file, named after the date, in the configured log
 * directory. Each line is encoded through toGbk and ended with CRLF. Failures fill gErr with code
 * 1007, a run-time number chosen from the file's state, and the file's error text. LIB_FormatDate
 * normalises a date value's text to digits and '-' separators and parses it. It then prints it
 * using a format in which "mm" after an hour letter, and "nn", mean minutes.
 */
#include "logfile.h"

#include "common/text/gbk.h"
#include "common/text/textvalue.h"
#include "sysinfo.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// Run-time error numbers the log writer reports in gErr.ErrNo.
constexpr qint32 ErrInvalidCall = 5;
constexpr qint32 ErrPermissionDenied = 70;
constexpr qint32 ErrPathAccess = 75;
constexpr qint32 ErrPathNotFound = 76;

qint16 failLog(LibContext &lib, qint32 number, const QString &description)
{
    lib.presenter.beep();
    lib.gErr.ErrCode = 1007;
    lib.gErr.ErrNo = number;
    lib.gErr.ErrDesc = description;
    lib.gErr.ErrProc = u"LIB_WriteLogFile"_s;
    return -1;
}

qint32 fileErrorNumber(const QFile &file)
{
    // A missing directory is reported as 76 before any permission check.
    if (!QFileInfo(file.fileName()).absoluteDir().exists())
        return ErrPathNotFound;
    if (file.error() == QFileDevice::PermissionsError)
        return ErrPermissionDenied;
    return ErrPathAccess;
}

// The text of a date value as the date-format routine reads it.
QString dateText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return value.toString();
}

QString normalisedDateText(QString text)
{
    // Trailing non-digits are cut first. Two-digit text above 50 gets the prefix 19, otherwise 20.
    // Four-digit text gets "-01" so that it parses as a year and month.
    while (!text.isEmpty() && !text.back().isDigit())
        text.chop(1);
    if (text.size() == 2)
        text.prepend(text.toInt() > 50 ? u"19"_s : u"20"_s);
    if (text.size() == 4)
        text += u"-01"_s;
    for (QChar &c : text) {
        // Every separator, whatever it is, becomes '-' for parseNormalised.
        if (c < u'0' || c > u'9')
            c = u'-';
    }
    return text;
}

// Reads "y-m[-d][-h-n-s]" with a four-digit year; a missing day is the first.
QDateTime parseNormalised(const QString &text)
{
    const QStringList parts = text.split(u'-', Qt::SkipEmptyParts);
    // From two to six numeric parts, with a four-digit year; anything else yields an invalid
    // moment.
    if (parts.size() < 2 || parts.size() > 6 || parts[0].size() != 4)
        return {};
    QList<int> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        numbers.append(part.toInt(&ok));
        if (!ok)
            return {};
    }
    // Missing time parts become zero, giving midnight.
    numbers.resize(6, 0);
    const QDate date(numbers[0], numbers[1], parts.size() >= 3 ? numbers[2] : 1);
    const QTime time(numbers[3], numbers[4], numbers[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// Translates the date-format letters of the log formats to Qt's: "mm" after an hour means
// minutes there, as does "nn".
QString qtFormat(const QString &format)
{
    QString result;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        qsizetype run = 1;
        // A run is a sequence of the same letter regardless of case, so "YYyy" counts as one run
        // of four.
        while (i + run < format.size() && format[i + run].toLower() == c)
            ++run;
        const QString letters(run, c);
        if (c == u'y')
            result += letters;
        else if (c == u'm')
            result += afterHour ? QString(run, u'm') : QString(run, u'M');
        else if (c == u'd')
            result += letters;
        else if (c == u'h')
            result += QString(run, u'H');
        else if (c == u'n')
            result += QString(run, u'm');
        else if (c == u's')
            result += letters;
        else if (c.isLetter())
            result += u'\'' + letters + u'\'';
        else
            result += letters;
        // Only letters reset afterHour, so in "hh:mm:ss" the ':' keeps it set and "mm" becomes
        // minutes. The result is "HH:mm:ss", while "yyyy-mm-dd" becomes "yyyy-MM-dd".
        if (c.isLetter())
            afterHour = c == u'h';
        i += run;
    }
    return result;
}

} // namespace

QString LIB_FormatDate(const QVariant &value, const QString &format)
{
    const QString text = dateText(value);
    const QDateTime moment = parseNormalised(normalisedDateText(text));
    // Text that cannot be parsed is returned as it was given.
    if (!moment.isValid())
        return text;
    return moment.toString(qtFormat(format));
}

qint16 LIB_WriteLogFile(LibContext &lib, const QString &title, const QString &text, qint16 mode)
{
    // The title is not written; only the time and text appear in the line.
    Q_UNUSED(title);
    // Mode 0 appends, mode 1 truncates the day's file, and any other mode fails with 5.
    if (mode != 0 && mode != 1)
        return failLog(lib, ErrInvalidCall, u"Invalid procedure call or argument"_s);

    const QDateTime now = lib.clock.now();
    const QString day = LIB_FormatDate(now.date(), u"yyyy-mm-dd"_s);
    const QString line =
        day + u' ' + LIB_FormatDate(now, u"hh:mm:ss"_s) + u';' + printableText(text);
    const QString path =
        LIB_GetSysInfo(lib, SysInfo::LogDirectory).toString() + day + u"_Log.log"_s;

    QFile file(path);
    const QIODevice::OpenMode openMode =
        QIODevice::WriteOnly | (mode == 0 ? QIODevice::Append : QIODevice::Truncate);
    if (!file.open(openMode))
        return failLog(lib, fileErrorNumber(file), file.errorString());
    const QByteArray bytes = toGbk(line) + "\r\n";
    // A short write or a failed flush is reported as 75 with the file's error text.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failLog(lib, ErrPathAccess, file.errorString());
    return 0;
}
