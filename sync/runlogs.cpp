/*
 * Writes a run's general and detail logs as GBK lines ending in CR LF. open closes any earlier
 * pair, clears the problem and opens both files for appending, unbuffered. A file that failed to
 * open stays closed, and writeLine then drops its lines without a word.
 */
#include "runlogs.h"

#include "common/text/gbk.h"
#include "common/text/textvalue.h"

using namespace Qt::Literals::StringLiterals;

bool RunLogs::open(const QString &programDir, const QString &logDate)
{
    close();
    m_problem.clear();
    m_general.setFileName(programDir + logDate + u"_general.txt"_s);
    m_detail.setFileName(programDir + logDate + u"_detail.txt"_s);
    for (QFile *file : {&m_general, &m_detail}) {
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            failed(*file, u"无法打开"_s);
    }
    return m_problem.isEmpty();
}

void RunLogs::failed(const QFile &file, const QString &what)
{
    // Only the first failure is kept, so problem() names the earliest one.
    if (m_problem.isEmpty())
        m_problem = what + u"日志 "_s + file.fileName() + u"："_s + file.errorString();
}

void RunLogs::close()
{
    if (m_general.isOpen())
        m_general.close();
    if (m_detail.isOpen())
        m_detail.close();
}

void RunLogs::writeGeneral(const QString &line)
{
    writeLine(m_general, line);
}

void RunLogs::writeDetail(const QString &line)
{
    writeLine(m_detail, line);
}

void RunLogs::writeLine(QFile &file, const QString &line)
{
    if (!file.isOpen())
        return;
    // Written through at once, so a run that ends abruptly leaves every line it logged.
    const qint64 before = file.size();
    const QByteArray bytes = toGbk(printableText(line)) + "\r\n";
    // A short write or a failed flush both count as a failed line.
    if (file.write(bytes) == bytes.size() && file.flush())
        return;
    failed(file, u"无法写入"_s);
    file.resize(before); // a disk that filled up mid-line keeps no half line
}
