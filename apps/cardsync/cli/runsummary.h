#pragma once

#include "sync/syncrun.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

// How an unattended run ended, for its closing summary.
struct RunSummary
{
    int exitCode = 0;
    bool dryRun = false;
    RunOutcome outcome; // as it was made: no counters and no logs when the run did not start
    QString sharedDate; // the saved last-synchronisation date the run started from
    qint64 elapsedMs = 0;
    QString startedAt; // local time, "yyyy-MM-dd hh:mm:ss"
    QString endedAt;
    QStringList planned;  // with --dry-run: what would be registered, uploaded and cleared
    QStringList problems; // why the run did not end with 0, as standard error says it
};

// The status word of an exit code ("completed", "readersFailed", ...).
QString statusName(int exitCode);

// The size of the retry list as the summaries show it (-1: there is no list).
QString retryListText(int size);

// The two counter lines of the summary for people, from the counters as the JSON summary holds
// them ("readers", "readersDone", "readersChanged", "loansUploaded", ...).
void printCounters(QTextStream &out, const QJsonObject &counters);

// The summary for people: counters, failed readers, retry list, duration, logs, date.
void printSummary(QTextStream &out, const RunSummary &summary);

// The summary for monitoring as an object.
QJsonObject summaryObject(const RunSummary &summary);
// The summary for monitoring: one JSON object on one line.
QByteArray jsonSummary(const RunSummary &summary);
