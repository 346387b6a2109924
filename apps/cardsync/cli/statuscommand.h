#pragma once

#include <QString>
#include <QTextStream>

// cardsync --status: how the last run went, from its record (runrecord.h): start, end,
// outcome, counters, failed readers, retry list and the shared date, for people or as one JSON
// object. The exit code is the last run's; 66 (ExitCode::NoRunRecord) when no run is recorded
// or the record cannot be read.
class StatusCommand
{
public:
    StatusCommand(QString recordFile, bool json) : m_recordFile(std::move(recordFile)), m_json(json)
    {}
    int execute(QTextStream &out, QTextStream &err) const;

private:
    QString m_recordFile;
    bool m_json;
};
