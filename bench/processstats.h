#pragma once

#include <QString>

// What a measured process reports about itself: memory from /proc/self/status, processor time
// from getrusage (on Windows: working set and times of the process).
struct ProcessStats
{
    qint64 rssKiB = 0;     // resident set now (VmRSS)
    qint64 peakRssKiB = 0; // highest resident set so far (VmHWM)
    double cpuSeconds = 0; // user + system time so far

    static ProcessStats now();
};

// One "key=value" line per figure, for the bench scripts to read.
void printFigure(const QString &key, const QString &value);
void printFigure(const QString &key, qint64 value);
void printFigure(const QString &key, double value);
