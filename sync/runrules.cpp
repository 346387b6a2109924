#include "runrules.h"

#include "common/logfile.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

std::optional<std::chrono::milliseconds> pauseSetting(const QString &text)
{
    bool ok = false;
    const int ms = text.trimmed().toInt(&ok);
    if (!ok || ms < 0 || ms > 60000)
        return std::nullopt;
    return std::chrono::milliseconds(ms);
}

std::optional<int> maxCentreFailuresSetting(const QString &text)
{
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    if (!ok || count < 0 || count > 1000)
        return std::nullopt;
    return count;
}

QString normalisedLastSync(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QString formatted = LIB_FormatDate(trimmed, u"yyyy-mm-dd"_s);
    return QDate::fromString(formatted, u"yyyy-MM-dd"_s).isValid() ? formatted : QString();
}

ConfiguredPace configuredPace(const QString &pauseMs, const QString &maxCentreFailures)
{
    ConfiguredPace pace;
    if (!pauseMs.isEmpty()) {
        if (const auto pause = pauseSetting(pauseMs))
            pace.pause = *pause;
        else
            pace.complaints.append(u"配置文件中 PAUSE_MS 无效："_s + pauseMs +
                                   u"（应为 0 到 60000 的整数），按默认值 100 毫秒运行"_s);
    }
    if (!maxCentreFailures.isEmpty()) {
        if (const auto count = maxCentreFailuresSetting(maxCentreFailures))
            pace.maxCentreFailures = *count;
        else
            pace.complaints.append(u"配置文件中 MAX_CENTRE_FAILURES 无效："_s + maxCentreFailures +
                                   u"（应为 0 到 1000 的整数），按默认值 "_s +
                                   QString::number(pace.maxCentreFailures));
    }
    return pace;
}

LastSyncDecision decideLastSync(const RunSettings &settings, const RunEnd &end)
{
    if (settings.dryRun || !end.completed || end.startDate.isEmpty())
        return {};
    const QString oldDate = normalisedLastSync(settings.lastSync);
    const QString kept = u"，仍为："_s + (oldDate.isEmpty() ? u"尚无"_s : oldDate);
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
