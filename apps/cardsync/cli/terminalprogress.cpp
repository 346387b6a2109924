/*
 * Shows the sync run's progress on the output stream in one of three modes fixed at construction.
 * Bar redraws one line in place with a carriage return after each reader, and m_barShown records
 * that the cursor is still on that line, so endBar or a planned line ends it first. Lines prints
 * one line per reader; None prints nothing and keeps the planned lines for the JSON summary. The
 * clock runs from construction or from the last setRunning(true).
 */
#include "terminalprogress.h"

#include "common/text/textvalue.h"

using namespace Qt::Literals::StringLiterals;

TerminalProgress::TerminalProgress(QTextStream &out, Output output) : m_out(out), m_output(output)
{
    m_clock.start();
}

void TerminalProgress::setRunning(bool running)
{
    // Restarting here keeps the startup before the run out of elapsedMs.
    if (running)
        m_clock.restart();
}

// Captions are not shown on the terminal.
void TerminalProgress::setCaption(const QString &) {}

void TerminalProgress::setStartTime(const QString &time)
{
    if (m_output == Output::None)
        return;
    m_out << u"开始时间："_s << time << Qt::endl;
}

void TerminalProgress::setFileName(const QString &text)
{
    if (m_output == Output::None)
        return;
    m_out << printableText(text) << Qt::endl;
}

// Status texts are not shown on the terminal.
void TerminalProgress::setStat(const QString &) {}

void TerminalProgress::readerDone(const QString &nowTime, const RunCounters &counters, int done,
                                  int total)
{
    if (m_output == Output::Bar)
        drawBar(done, total, counters);
    // A line tells of a reader done; the empty bar at the start has none.
    if (m_output != Output::Lines || done == 0)
        return;
    m_out << nowTime << u"  "_s << done << u'/' << total << u"  上载借阅："_s
          << counters.loansUploaded << u"  清理还书："_s << counters.returnsCleared
          << u"  上载历史："_s << counters.historyUploaded << Qt::endl;
}

void TerminalProgress::planned(const QString &line)
{
    if (m_output == Output::None) {
        m_planned.append(printableText(line));
        return;
    }
    // A planned line that arrives mid-bar starts on its own line.
    endBar();
    m_out << printableText(line) << Qt::endl;
}

void TerminalProgress::endBar()
{
    if (m_barShown)
        m_out << Qt::endl;
    m_barShown = false;
}

void TerminalProgress::drawBar(int done, int total, const RunCounters &counters)
{
    constexpr int Width = 30;
    // The product is taken in 64 bits so a large done cannot overflow; 7 of 20 fills 7*30/20 = 10
    // cells, and a total of 0 draws a full bar.
    const int filled = total > 0 ? int(qint64(done) * Width / total) : Width;
    m_out << u'\r' << u'[' << QString(filled, u'#') << QString(Width - filled, u'.') << u"] "_s
          << done << u'/' << total << u"  借阅 "_s << counters.loansUploaded << u"  还书 "_s
          << counters.returnsCleared << u"  历史 "_s << counters.historyUploaded << u"   "_s;
    // No endl follows the bar, so the line is flushed here to appear at once.
    m_out.flush();
    m_barShown = true;
}
