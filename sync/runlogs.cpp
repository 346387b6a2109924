#include "runlogs.h"

#include "common/gbk.h"
#include "common/textvalue.h"

using namespace Qt::Literals::StringLiterals;

bool RunLogs::open(const QString &programDir, const QString &logDate)
{
    close();
    m_general.setFileName(programDir + logDate + u"_general.txt"_s);
    m_detail.setFileName(programDir + logDate + u"_detail.txt"_s);
    const bool general = m_general.open(QIODevice::WriteOnly | QIODevice::Append);
    const bool detail = m_detail.open(QIODevice::WriteOnly | QIODevice::Append);
    return general && detail;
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
    file.write(toGbk(printableText(line)) + "\r\n");
    file.flush();
}
