/*
 * Turns a run's summary into lines for people (printSummary) and a JSON object for monitoring
 * (summaryObject, jsonSummary), which is also what the run record stores. The counters take the
 * same JSON shape on both paths, so a stored record can be printed again with printCounters. In
 * JSON, an empty text, a retry list size below 0 and a log that is absent or incomplete all become
 * null.
 */
#include "runsummary.h"

#include "runcommand.h"
#include "sync/runrules.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

// The status word of each exit code, for monitoring systems that match on names.
QString statusName(int exitCode)
{
    static const QHash<int, QString> names{
        {ExitCode::Completed, u"completed"_s},
        {ExitCode::StartUpFailed, u"startUpFailed"_s},
        {ExitCode::SelectionFailed, u"selectionFailed"_s},
        {ExitCode::Cancelled, u"cancelled"_s},
        {ExitCode::ReadersFailed, u"readersFailed"_s},
        {ExitCode::Locked, u"locked"_s},
        {ExitCode::WriteFailed, u"writeFailed"_s},
        {ExitCode::CentreDown, u"centreDown"_s},
        {ExitCode::DatabaseWriteFailed, u"databaseWriteFailed"_s},
    };
    // Any code not in the table, such as BadCommandLine (64), reads "unknown".
    return names.value(exitCode, u"unknown"_s);
}

namespace {

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue::Null : QJsonValue(text);
}

// A path, or null when there is no complete log to point at.
QJsonValue logPath(const RunOutcome &outcome, const QString &path)
{
    // Both paths become null as soon as logProblem is set, even when the path itself is known.
    if (path.isEmpty() || !outcome.logProblem.isEmpty())
        return QJsonValue::Null;
    return path;
}

QJsonObject countersJson(const RunOutcome &outcome)
{
    const RunCounters &c = outcome.counters;
    // readers and readersDone come from the outcome itself, the rest from its counters;
    // printCounters reads back exactly these keys.
    return {{u"readers"_s, outcome.readers},         {u"readersDone"_s, outcome.readersDone},
            {u"readersChanged"_s, c.readersChanged}, {u"loansUploaded"_s, c.loansUploaded},
            {u"returnsCleared"_s, c.returnsCleared}, {u"historyUploaded"_s, c.historyUploaded}};
}

} // namespace

QString retryListText(int size)
{
    // Below 0 means there is no upload-error table, whether from the run or from a record without
    // a number.
    return size < 0 ? u"（无上载日志表 lt_up_error，失败读者不能记入重试名单）"_s
                    : QString::number(size);
}

void printCounters(QTextStream &out, const QJsonObject &counters)
{
    // A missing key reads 0, so a record without counters prints zeros.
    const auto count = [&counters](const QString &key) { return counters.value(key).toInt(); };
    out << u"待检查处理读者："_s << count(u"readers"_s) << u"  已处理："_s
        << count(u"readersDone"_s) << Qt::endl;
    out << u"实际处理读者数："_s << count(u"readersChanged"_s) << u"  上载借阅记录数："_s
        << count(u"loansUploaded"_s) << u"  清理还书记录数："_s << count(u"returnsCleared"_s)
        << u"  上载历史记录数："_s << count(u"historyUploaded"_s) << Qt::endl;
}

void printSummary(QTextStream &out, const RunSummary &summary)
{
    const RunOutcome &outcome = summary.outcome;
    printCounters(out, countersJson(outcome));
    // Milliseconds shown as seconds with one decimal: 12345 prints "12.3".
    out << u"处理失败读者数："_s << outcome.failedReaders << u"  用时："_s
        << QString::number(summary.elapsedMs / 1000.0, 'f', 1) << u" 秒"_s << Qt::endl;
    out << u"重试名单读者数："_s << retryListText(outcome.retryListSize) << Qt::endl;
    if (!outcome.logProblem.isEmpty())
        out << u"日志：未能完整写入（"_s << outcome.logProblem << u"）"_s << Qt::endl;
    else if (!outcome.generalLog.isEmpty())
        out << u"日志："_s << outcome.generalLog << u"  "_s << outcome.detailLog << Qt::endl;
    // When the run did not move the date, the line shows the saved date the run started from.
    out << lastSyncLine(outcome.lastSyncMoved,
                        outcome.lastSyncMoved ? outcome.lastSync : summary.sharedDate)
        << Qt::endl;
    out << u"结果："_s << statusName(summary.exitCode) << u"（退出码 "_s << summary.exitCode
        << u"）"_s << Qt::endl;
}

QJsonObject summaryObject(const RunSummary &summary)
{
    const RunOutcome &outcome = summary.outcome;
    // The same choice of date as the summary for people makes.
    const QString lastSync = outcome.lastSyncMoved ? outcome.lastSync : summary.sharedDate;
    return QJsonObject{{u"status"_s, statusName(summary.exitCode)},
                       {u"exitCode"_s, summary.exitCode},
                       {u"dryRun"_s, summary.dryRun},
                       {u"counters"_s, countersJson(outcome)},
                       {u"failedReaders"_s, outcome.failedReaders},
                       {u"retryList"_s, outcome.retryListSize < 0
                                            ? QJsonValue::Null
                                            : QJsonValue(outcome.retryListSize)},
                       {u"durationSeconds"_s, summary.elapsedMs / 1000.0},
                       {u"logs"_s, QJsonObject{{u"general"_s, logPath(outcome, outcome.generalLog)},
                                               {u"detail"_s, logPath(outcome, outcome.detailLog)}}},
                       {u"lastSync"_s, textOrNull(lastSync)},
                       {u"lastSyncMoved"_s, outcome.lastSyncMoved},
                       {u"startedAt"_s, textOrNull(summary.startedAt)},
                       {u"endedAt"_s, textOrNull(summary.endedAt)},
                       {u"planned"_s, QJsonArray::fromStringList(summary.planned)},
                       {u"problems"_s, QJsonArray::fromStringList(summary.problems)}};
}

QByteArray jsonSummary(const RunSummary &summary)
{
    // Compact output plus a newline keeps the summary to exactly one line.
    return QJsonDocument(summaryObject(summary)).toJson(QJsonDocument::Compact) + '\n';
}
