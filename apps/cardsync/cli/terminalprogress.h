#pragma once

#include "sync/runinterfaces.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

// The run's progress on the output stream: a bar redrawn in place on a terminal, plain lines
// when the output goes to a file or a pipe, nothing when the output is kept for a JSON summary
// (the planned lines of a dry run are then kept for it).
class TerminalProgress : public ProgressSink
{
public:
    enum class Output
    {
        Bar,
        Lines,
        None,
    };
    TerminalProgress(QTextStream &out, Output output);

    void setRunning(bool running) override;
    void setCaption(const QString &caption) override;
    void setStartTime(const QString &time) override;
    void setFileName(const QString &text) override;
    void setStat(const QString &text) override;
    void readerDone(const QString &nowTime, const RunCounters &counters, int done,
                    int total) override;
    void planned(const QString &line) override;

    // Ends the bar's line so that what follows starts on its own line.
    void endBar();
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    // The planned lines kept when the output is None.
    QStringList plannedLines() const { return m_planned; }

private:
    void drawBar(int done, int total, const RunCounters &counters);

    QTextStream &m_out;
    Output m_output;
    QStringList m_planned;
    bool m_barShown = false;
    QElapsedTimer m_clock;
};
