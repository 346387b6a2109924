#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>

// One script request as the centre received it.
struct ReceivedRequest
{
    QString script;
    QStringList fields; // decoded, in order; empty when the request could not be read
    QString fault;      // the kind of fault it met, if any
    QString error;      // why it was rejected, if it was
    QByteArray target;  // the request target (path and query) exactly as it came, not decoded
};

// The script requests received, oldest first, for tests to read back. It keeps the newest
// kCapacity requests and counts those it let go.
class RequestLog
{
public:
    static constexpr qsizetype kCapacity = 100000;

    void add(const ReceivedRequest &request);
    void clear();
    // {"requests": [{"script", "fields", "target" (its bytes as Latin-1), and "fault" or "error"
    // when set}], "dropped": n}
    QJsonObject toJson();

private:
    std::mutex m_mutex;
    QList<ReceivedRequest> m_requests;
    qint64 m_dropped = 0;
};
