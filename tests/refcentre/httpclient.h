#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpSocket>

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

// The same over TLS, trusting only the authorities in the PEM file caFile (an empty name: the
// system's authorities). A failed handshake gives status 0 and its reason in *tlsError.
HttpReply httpsRequest(const QString &host, quint16 port, const QString &caFile,
                       const QByteArray &method, const QByteArray &target,
                       const QByteArray &body = {}, QString *tlsError = nullptr);

// A GET whose reply is read as it comes, for replies that come slowly or are large.
class ReplyReader
{
public:
    // Connects and sends the request; false when it could not be sent.
    bool send(const QString &host, quint16 port, const QByteArray &target);
    // Reads until the headers and at least bodyBytes of the body have come; false when the
    // connection ended or nothing more came for a long while before that.
    bool readBody(qint64 bodyBytes);
    // The reply as far as it has come.
    HttpReply reply() const;
    void close();

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};
