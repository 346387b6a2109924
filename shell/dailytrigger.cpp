/*
 * Fires when now's "HH:mm:ss" text equals the set time. It records the date and the time, so each
 * set time fires once a day.
 */
#include "dailytrigger.h"

using namespace Qt::Literals::StringLiterals;

bool DailyTrigger::fire(const QDateTime &now)
{
    if (now.time().toString(u"HH:mm:ss"_s) != m_time)
        return false;
    if (m_firedOn == now.date() && m_firedFor == m_time)
        return false;
    m_firedOn = now.date();
    m_firedFor = m_time;
    return true;
}
