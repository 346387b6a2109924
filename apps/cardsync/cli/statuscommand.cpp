/*
 * Reads the last run's record and prints it as lines for people, or as one JSON object with the
 * record's path added, then exits with the recorded exit code. A missing or unreadable record
 * gives a fixed status word ("neverRun" or "recordUnreadable") and a null exit code in JSON, and
 * NoRunRecord as the exit code in both forms.
 */
#include "statuscommand.h"

#include "common/text/textvalue.h"
#include "runcommand.h"
#include "runrecord.h"
#include "runsummary.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

QString number(const QJsonObject &object, const QString &key)
{
    // A missing key or a value that is not a number prints 0.
    return QString::number(object.value(key).toInt());
}

// A text of the record as a terminal may show it; "（无）" when there is none.
QString text(const QJsonObject &object, const QString &key)
{
    const QString value = object.value(key).toString();
    // Texts from the record pass through printableText before they reach the terminal.
    return value.isEmpty() ? u"（无）"_s : printableText(value);
}

void printRecord(QTextStream &out, const QJsonObject &summary)
{
    const QJsonValue retryList = summary.value(u"retryList"_s);
    out << u"上次运行："_s << text(summary, u"startedAt"_s) << u" 至 "_s
        << text(summary, u"endedAt"_s) << Qt::endl;
    out << u"结果："_s << text(summary, u"status"_s) << u"（退出码 "_s
        << number(summary, u"exitCode"_s) << u"）"_s << Qt::endl;
    printCounters(out, summary.value(u"counters"_s).toObject());
    out << u"处理失败读者数："_s << number(summary, u"failedReaders"_s) << Qt::endl;
    // A null or missing retryList becomes -1, which retryListText shows as no list, just as the
    // run's own summary does.
    out << u"重试名单读者数："_s << retryListText(retryList.isDouble() ? retryList.toInt() : -1)
        << Qt::endl;
    out << u"最后同步时间："_s << text(summary, u"lastSync"_s) << Qt::endl;
    // An entry that is not a string prints as an empty reason.
    for (const QJsonValue &problem : summary.value(u"problems"_s).toArray())
        out << u"原因："_s << printableText(problem.toString()) << Qt::endl;
}

void printJson(QTextStream &out, QJsonObject summary, const QString &recordFile)
{
    // Overwrites any "record" key already in the stored object.
    summary.insert(u"record"_s, recordFile);
    out << QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact)) << u'\n';
}

} // namespace

int StatusCommand::execute(QTextStream &out, QTextStream &err) const
{
    const RunRecord record = readRunRecord(m_recordFile);
    switch (record.state) {
    case RunRecord::Missing:
        if (m_json)
            printJson(out, {{u"status"_s, u"neverRun"_s}, {u"exitCode"_s, QJsonValue::Null}},
                      m_recordFile);
        else
            out << u"尚无运行记录（"_s << m_recordFile << u"）"_s << Qt::endl;
        return ExitCode::NoRunRecord;
    case RunRecord::Damaged:
        // The reason goes to err in both forms; in JSON it is also carried in problems.
        err << u"cardsync: "_s << printableText(record.why) << Qt::endl;
        if (m_json)
            printJson(out,
                      {{u"status"_s, u"recordUnreadable"_s},
                       {u"exitCode"_s, QJsonValue::Null},
                       {u"problems"_s, QJsonArray{record.why}}},
                      m_recordFile);
        return ExitCode::NoRunRecord;
    case RunRecord::Read:
        break;
    }
    if (m_json)
        printJson(out, record.summary, m_recordFile);
    else
        printRecord(out, record.summary);
    // readRunRecord has already checked exitCode to be a non-negative whole number, so toInt
    // returns it exactly, for example 4 after a run in which readers failed.
    return record.summary.value(u"exitCode"_s).toInt();
}
