#pragma once

#include <QByteArray>
#include <QString>

// What came back for one HTTP request.
struct HttpReply
{
    int status = 0;     // 0: the connection closed before a status line came
    QByteArray headers; // the header lines as sent
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
};

// One HTTP/1.1 request on a connection of its own ("Connection: close"), sent and read with
// blocking socket calls, so it works in any thread. The target and body go out byte for byte.
HttpReply httpRequest(const QString &host, quint16 port, const QByteArray &method,
                      const QByteArray &target, const QByteArray &body = {});

// Raw bytes to the server, and whatever it sends back before it closes the connection.
QByteArray rawExchange(const QString &host, quint16 port, const QByteArray &bytes);
