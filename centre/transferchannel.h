#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// The one HTTP channel to the centre (inetGeneral), on libcurl. A synchronous GET on the
// caller's thread, no Qt event loop needed, never two transfers at once. It sends the URL
// bytes exactly as built, bounds every request by a total deadline and the reply by a size,
// and gives up within a fraction of a second once the caller asks it to stop.
//
// Look-ups go out on a kept-alive connection. A change request goes out on a fresh connection
// that is closed afterwards, so that it is sent at most once: libcurl resends a request on its
// own only when a reused connection turns out dead, and a change sent twice could be applied
// twice by the centre.
class TransferChannel : public QObject
{
    Q_OBJECT

public:
    enum class Request
    {
        Lookup, // reads the centre's data: safe to send again
        Change, // changes the centre's data: at most once per call
    };

    static constexpr std::chrono::milliseconds DefaultDeadline{60'000};
    static constexpr qint64 DefaultMaxReplyBytes = 16 * 1024 * 1024;

    explicit TransferChannel(QObject *parent = nullptr);
    ~TransferChannel() override;
    TransferChannel(const TransferChannel &) = delete;
    TransferChannel &operator=(const TransferChannel &) = delete;

    // Whether a transfer is running (a request made while one runs is not sent).
    bool StillExecuting() const { return m_running; }

    // Fetches the URL and returns the body of an HTTP 200 reply. Throws TransferError for
    // anything else: an address that is no http(s) URL, no connection, a connection lost, the
    // deadline passed, a stop request, another HTTP status, a reply over the bound, a refused
    // certificate.
    //
    // meanwhile, when given, runs once on this thread while the request is out (sent on a
    // kept-alive connection, else at least under way), so that local work the reply does not
    // need is done while the centre answers; it does not run when nothing was sent (an address
    // refused, a stop already asked for). It must not throw.
    QByteArray OpenURL(const QString &url, Request kind = Request::Lookup,
                       const std::function<void()> &meanwhile = {});

    // The total time a request may take: connecting, sending, waiting and receiving.
    void setDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }
    std::chrono::milliseconds deadline() const { return m_deadline; }

    // The largest reply body read; a larger reply is a failure, read no further.
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

    // A file of certificate authorities that the centre's certificate may chain to instead of
    // the system's ("" for the system's own).
    void setCaFile(const QString &path) { m_caFile = path; }

    // Called every few tens of milliseconds while a transfer runs; returning false abandons
    // the transfer (a stop request). The window also repaints from here.
    void setKeepWaiting(std::function<bool()> keepWaiting)
    {
        m_keepWaiting = std::move(keepWaiting);
    }

    // Called with true before and false after each transfer (the busy pointer).
    void setBusyIndicator(std::function<void(bool)> indicator) { m_busy = std::move(indicator); }

private:
    struct Curl;

    std::unique_ptr<Curl> m_curl;
    std::chrono::milliseconds m_deadline = DefaultDeadline;
    qint64 m_maxReplyBytes = DefaultMaxReplyBytes;
    QString m_caFile;
    std::function<bool()> m_keepWaiting;
    std::function<void(bool)> m_busy;
    bool m_running = false;
};
