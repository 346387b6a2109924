#pragma once

#include "sync/syncrun.h"

#include <QByteArray>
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
    QStringList planned; // with --dry-run: what would be registered, uploaded and cleared
};

// The size of the retry list as the summaries show it (-1: there is no list).
QString retryListText(int size);

// The summary for people: counters, failed readers, retry list, duration, logs, date.
void printSummary(QTextStream &out, const RunSummary &summary);

// The summary for monitoring: one JSON object on one line.
QByteArray jsonSummary(const RunSummary &summary);
