#include "runrules.h"

#include "common/report/logfile.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

QString normalisedLastSync(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString formatted = LIB_FormatDate(trimmed, u"yyyy-mm-dd"_s);
    return QDate::fromString(formatted, u"yyyy-MM-dd"_s).isValid() ? formatted : QString();
}

namespace {

// The date a run kept, as the logs and summaries say it: "尚无" when there is none yet.
QString keptDate(const QString &date)
{
    return u"，仍为："_s + (date.isEmpty() ? u"尚无"_s : date);
}

} // namespace

QString lastSyncLine(bool moved, const QString &date)
{
    return moved ? u"最后同步时间："_s + date : u"最后同步时间未更新"_s + keptDate(date);
}

LastSyncDecision decideLastSync(const RunSettings &settings, const RunEnd &end)
{
    if (settings.dryRun || !end.completed || end.startDate.isEmpty())
        return {};
    const QString kept = keptDate(normalisedLastSync(settings.lastSync));
    if (settings.restricted())
        return {false, u"限定范围的运行不更新最后同步时间"_s + kept};
    // Without the retry list the next run must look again at everything since the old date.
    if (end.readersFailed > 0 && !end.retryListKept) {
        return {false, u"最后同步时间未更新（处理失败读者："_s +
                           QString::number(end.readersFailed) + u"）"_s + kept};
    }
    return {true, {}};
}

bool CentreFailureCount::failed(TransferError::Cause cause)
{
    if (cause == TransferError::Cause::Stopped || m_limit <= 0)
        return false;
    return ++m_count >= m_limit;
}
