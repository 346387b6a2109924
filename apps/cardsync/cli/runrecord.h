#pragma once

#include "runsummary.h"

#include <QJsonObject>
#include <QSettings>
#include <QString>

// The record of the last run, kept beside the saved settings so that cardsync --status can
// tell how it went without reading logs: the run's JSON summary, with its start and end.

// The record's file: "cardsync-last-run.json" in the folder of the saved settings.
QString runRecordFile(const QSettings &store);

// Replaces the record in one step (a reader never sees half a record); false and why when it
// could not be written.
bool saveRunRecord(const QString &file, const RunSummary &summary, QString *why);

// A record as read back.
struct RunRecord
{
    enum State
    {
        Missing, // no run recorded yet
        Damaged, // there is a file, but not a record of ours (why says what is wrong)
        Read,
    };
    State state = Missing;
    QJsonObject summary; // when Read: has a string "status" and an integer "exitCode"
    QString why;
};

RunRecord readRunRecord(const QString &file);
