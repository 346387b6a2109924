/*
 * Reads the server date through a usual and a second way; the first time the usual way fails while
 * the second works, m_usualFailure keeps why, and every later read goes straight to the second
 * way, which way() then reports.
 */
#include "serverclock.h"

using namespace Qt::Literals::StringLiterals;

QString ServerClock::read(const Reading &usual, const Reading &second, QString *error,
                          QString *switchNote)
{
    if (!m_usualFailure.isEmpty())
        return second(error);
    const QString date = usual(error);
    if (!date.isEmpty() || !second)
        return date;
    // Switch only when the second way works: a lost connection fails both and is no reason.
    QString secondError;
    const QString secondDate = second(&secondError);
    if (secondDate.isEmpty())
        return {};
    // An empty usual error is kept as "?", so that the switch still sticks.
    m_usualFailure = error->isEmpty() ? u"?"_s : *error;
    *switchNote = m_usualFailure;
    return secondDate;
}

QString ServerClock::way(const QString &usualName, const QString &secondName) const
{
    if (m_usualFailure.isEmpty())
        return usualName;
    return secondName + u"（"_s + usualName + u" 调用失败："_s + m_usualFailure + u"）"_s;
}
