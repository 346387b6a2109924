#pragma once

#include <QString>

#include <chrono>

// The counters of a run. Beside each, the control of the main window that shows it: the
// control names are the window's historical ones (lblTimeUsePerMarc shows the loans uploaded,
// lblTimeUseTotal the returns cleared), kept because the window is known by them.
struct RunCounters
{
    qint32 readersChanged = 0;  // lblTotalNum
    qint32 loansUploaded = 0;   // lblTimeUsePerMarc
    qint32 returnsCleared = 0;  // lblTimeUseTotal
    qint32 historyUploaded = 0; // lblHist
    qint32 readersFailed = 0;   // lblFailNum: readers that did not go through
};

// Where a run shows its progress: the main window, or a terminal.
class ProgressSink
{
public:
    virtual ~ProgressSink();
    // The import and exit buttons are disabled while a run is on, enabled after it.
    virtual void setRunning(bool running) = 0;
    virtual void setCaption(const QString &caption) = 0; // the window caption
    virtual void setStartTime(const QString &time) = 0;  // lblStartTime
    virtual void setFileName(const QString &text) = 0;   // lblFileName
    virtual void setStat(const QString &text) = 0;       // lblStat
    // The end of a reader: lblNowTime, the counters and lblErrNum ("done/total").
    virtual void readerDone(const QString &nowTime, const RunCounters &counters, int done,
                            int total) = 0;
    // A line of a dry run: what would be sent.
    virtual void planned(const QString &line) { Q_UNUSED(line); }
    // The last-synchronisation date after a completed run (txtLastSyn), before any closing
    // message.
    virtual void setLastSync(const QString &date) { Q_UNUSED(date); }
};

// How a run gives way to the rest of the program: the pause between centre requests and a
// request to stop, which the run looks at before every step. A run never drives an event loop:
// the window runs it on a thread of its own, and a console run has no events to serve.
class RunPacing
{
public:
    virtual ~RunPacing();
    // Blocks for the pause between centre requests.
    virtual void pause(std::chrono::milliseconds duration) = 0;
    // Whether the run has been asked to stop (the window or the program closing, Ctrl-C).
    virtual bool stopRequested() const = 0;
};
