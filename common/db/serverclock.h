#pragma once

#include <QString>

#include <functional>

// How a session reads the database server's date: by the backend's usual way, and, once that
// has failed where a second way works (Oracle: the procedure call refused to a reading account,
// or an ODBC driver that cannot size its output), by the second way from then on.
class ServerClock
{
public:
    // One way of reading the date: the date ("yyyy-mm-dd hh:mm:ss") or "" and *error.
    using Reading = std::function<QString(QString *error)>;

    // The date by the usual way, or by the second one after a switch. *switchNote is set (only)
    // by the call that switches, with why; "" and *error (of the usual way) when neither
    // gives a date.
    QString read(const Reading &usual, const Reading &second, QString *error, QString *switchNote);

    // Which way is in use, for the set-up check: the usual name, or the second one with why
    // the usual one failed.
    QString way(const QString &usualName, const QString &secondName) const;

private:
    QString m_usualFailure; // "" while the usual way is in use
};
