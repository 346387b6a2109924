/*
 * Builds the one-line last-sync status, naming the date or that none exists.
 */
#include "runreport.h"

using namespace Qt::Literals::StringLiterals;

QString lastSyncLine(bool moved, const QString &date)
{
    if (moved)
        return u"最后同步时间："_s + date;
    return u"最后同步时间未更新，仍为："_s + (date.isEmpty() ? u"尚无"_s : date);
}
