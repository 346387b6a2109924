#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

// The one HTTP channel to the centre (inetGeneral): a synchronous GET that keeps the window
// repainting while it waits, never two transfers at once.
class TransferChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultTimeout{60'000};

    explicit TransferChannel(QObject *parent = nullptr);

    // Whether a transfer is running (a request made while one waits is not sent).
    bool StillExecuting() const { return m_running; }

    // Fetches the URL and returns the body, also of an HTTP error page. Throws TransferError
    // when no reply arrives: refused or broken connection, unknown host, time-out.
    QByteArray OpenURL(const QString &url);

    // The transfer time-out; tests shorten it.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // Called with true before and false after each transfer (the busy pointer).
    void setBusyIndicator(std::function<void(bool)> indicator) { m_busy = std::move(indicator); }

private:
    QNetworkAccessManager m_manager;
    std::chrono::milliseconds m_timeout = DefaultTimeout;
    std::function<void(bool)> m_busy;
    bool m_running = false;
};
