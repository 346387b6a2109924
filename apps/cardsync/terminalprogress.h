#pragma once

#include "sync/runinterfaces.h"

#include <QElapsedTimer>
#include <QTextStream>

// The run's progress on a terminal: a bar redrawn in place on a terminal, plain lines when
// the output goes to a file or a pipe.
class TerminalProgress : public ProgressSink
{
public:
    explicit TerminalProgress(bool interactiveTerminal);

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

private:
    void drawBar(int done, int total, const RunCounters &counters);

    QTextStream m_out;
    bool m_terminal;
    bool m_barShown = false;
    QElapsedTimer m_clock;
};
