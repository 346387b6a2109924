#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Decides when the timed run is due: when the clock shows the set time of day, to the second,
// and no run has been started for that time on that day yet. Ticks come twice a second, so
// without the day's record a run that ends within its own second would start again.
class DailyTrigger
{
public:
    // The time of day "hh:mm:ss"; a new time may fire on the day an older one fired.
    void setTime(const QString &time) { m_time = time; }
    QString time() const { return m_time; }

    // True once per day for the set time: when now shows that time and it has not fired yet
    // today. Records the firing.
    bool fire(const QDateTime &now);

private:
    QString m_time;
    QDate m_firedOn;
    QString m_firedFor;
};
