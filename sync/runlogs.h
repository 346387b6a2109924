#pragma once

#include "centre/centrecontext.h"

#include <QFile>
#include <QString>

// The two log files of a run in the program directory, named after the server date at the
// start of the run: "<date>_general.txt" (one line per reader) and "<date>_detail.txt" (one
// line per centre action and failure). GBK, CR LF, opened for appending. A line that cannot
// be written in full is taken out again (no half line, no split character) and remembered as
// the logs' problem: the run goes on without it.
class RunLogs : public DetailLogSink
{
public:
    // Opens both files; false when either cannot be opened (the run still goes on).
    bool open(const QString &programDir, const QString &logDate);
    void close();

    void writeGeneral(const QString &line);
    void writeDetail(const QString &line) override;

    QString generalPath() const { return m_general.fileName(); }
    QString detailPath() const { return m_detail.fileName(); }
    // Why a log could not be opened or a line could not be written in full ("" when every
    // line went in).
    QString problem() const { return m_problem; }

private:
    void writeLine(QFile &file, const QString &line);
    void failed(const QFile &file, const QString &what);

    QFile m_general;
    QFile m_detail;
    QString m_problem;
};
