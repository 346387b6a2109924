/*
 * Builds the tool tip for a finished run from the end time, how the run ended, the
 * last-synchronisation line and any log problem on a line of its own. howItEnded gives a short
 * note after the time for a run that stopped early, and the counters line only for Declined and
 * Completed.
 */
#include "runtooltip.h"

#include "sync/runrules.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString howItEnded(const RunOutcome &outcome)
{
    const RunCounters &c = outcome.counters;
    switch (outcome.status) {
    case RunOutcome::SelectionFailed:
        return u"  未能开始（读者选择失败）"_s;
    case RunOutcome::Cancelled:
        return u"  已中止"_s;
    case RunOutcome::Locked:
        return u"  未启动："_s + outcome.lockedBy;
    case RunOutcome::CentreDown:
        return u"  中心无应答，提前结束"_s;
    case RunOutcome::Declined:
    case RunOutcome::Completed:
        break;
    }
    // The counters text starts with its own line end, so it sits on a line under the time; the
    // early-end notes stay on the time's line behind two spaces.
    return u"\n处理读者 %1，上载 %2，清理 %3，历史 %4，失败 %5"_s.arg(c.readersChanged)
        .arg(c.loansUploaded)
        .arg(c.returnsCleared)
        .arg(c.historyUploaded)
        .arg(c.readersFailed);
}

} // namespace

QString runToolTip(const RunOutcome &outcome, const QDateTime &endedAt)
{
    const QString time = endedAt.toString(u"yyyy-MM-dd HH:mm"_s);
    QString text = u"上次运行："_s + time + howItEnded(outcome) + u'\n' +
                   lastSyncLine(outcome.lastSyncMoved, normalisedLastSync(outcome.lastSync));
    if (!outcome.logProblem.isEmpty())
        text += u'\n' + outcome.logProblem;
    return text;
}
