/*
 * A small blocking HTTP/1.1 client. requestBytes() writes the request, exchange() sends it on a
 * connected socket and reads until the server closes, and parseReply() cuts the bytes into status,
 * header block and body. httpRequest() and rawExchange() use a plain TCP socket, and
 * httpsRequest() a QSslSocket after the handshake. ReplyReader keeps its socket and buffer between
 * calls, so the order is send(), then readBody() as often as needed, then reply() and close().
 */
#include "httpclient.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace {

constexpr int kWaitMs = 30000;

QByteArray requestBytes(const QString &host, quint16 port, const QByteArray &method,
                        const QByteArray &target, const QByteArray &body)
{
    // "Connection: close" makes the server end the connection, which is how exchange() finds the
    // end of the reply. Content-Length is always sent, 0 for an empty body.
    return method + ' ' + target + " HTTP/1.1\r\nHost: " + host.toLatin1() + ':' +
           QByteArray::number(port) +
           "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

// Writes the bytes to a connected socket and reads until the server closes the connection.
QByteArray exchange(QTcpSocket &socket, const QByteArray &bytes)
{
    socket.write(bytes);
    socket.waitForBytesWritten(kWaitMs);
    QByteArray received;
    // Stops when the server disconnects or nothing comes within the wait; the last readAll()
    // collects bytes still buffered after the disconnect.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(kWaitMs))
        received += socket.readAll();
    return received + socket.readAll();
}

HttpReply parseReply(const QByteArray &received)
{
    HttpReply reply;
    const qsizetype headerEnd = received.indexOf("\r\n\r\n");
    // An empty buffer from a failed connection, or anything without a status line and a blank
    // line, gives status 0.
    if (!received.startsWith("HTTP/1.1 ") || headerEnd < 0)
        return reply;
    const qsizetype lineEnd = received.indexOf("\r\n");
    // The status code is at offsets 9 to 11, so "HTTP/1.1 200 OK" gives 200.
    reply.status = received.mid(9, 3).toInt();
    reply.headers = received.mid(lineEnd + 2, headerEnd - lineEnd - 2);
    reply.body = received.sliced(headerEnd + 4);
    return reply;
}

} // namespace

QByteArray HttpReply::header(const QByteArray &name) const
{
    // Splitting at '\n' leaves a trailing '\r', which trimmed() removes. The first line whose name
    // matches case-insensitively wins, and a missing header gives an empty array.
    for (const QByteArray &line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(colon + 1).trimmed();
    }
    return {};
}

QByteArray rawExchange(const QString &host, quint16 port, const QByteArray &bytes)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(kWaitMs))
        return {};
    return exchange(socket, bytes);
}

HttpReply httpRequest(const QString &host, quint16 port, const QByteArray &method,
                      const QByteArray &target, const QByteArray &body)
{
    return parseReply(rawExchange(host, port, requestBytes(host, port, method, target, body)));
}

HttpReply httpsRequest(const QString &host, quint16 port, const QString &caFile,
                       const QByteArray &method, const QByteArray &target, const QByteArray &body,
                       QString *tlsError)
{
    QSslSocket socket;
    // An empty name keeps the socket's default configuration and its authorities.
    if (!caFile.isEmpty()) {
        QSslConfiguration configuration = socket.sslConfiguration();
        configuration.setCaCertificates(QSslCertificate::fromPath(caFile));
        socket.setSslConfiguration(configuration);
    }
    socket.connectToHostEncrypted(host, port);
    if (!socket.waitForEncrypted(kWaitMs)) {
        if (tlsError)
            *tlsError = socket.errorString();
        return {};
    }
    return parseReply(exchange(socket, requestBytes(host, port, method, target, body)));
}

bool ReplyReader::send(const QString &host, quint16 port, const QByteArray &target)
{
    // Clears the bytes of any earlier reply so that reply() shows only this one.
    m_received.clear();
    m_socket.connectToHost(host, port);
    if (!m_socket.waitForConnected(kWaitMs))
        return false;
    m_socket.write(requestBytes(host, port, "GET", target, {}));
    return m_socket.waitForBytesWritten(kWaitMs);
}

bool ReplyReader::readBody(qint64 bodyBytes)
{
    for (;;) {
        m_received += m_socket.readAll();
        const qsizetype headerEnd = m_received.indexOf("\r\n\r\n");
        // Body bytes are the total after the blank line. With the blank line ending at offset 100
        // and 150 bytes received, headerEnd is 96 and 150 - 96 - 4 = 50 body bytes.
        if (headerEnd >= 0 && m_received.size() - headerEnd - 4 >= bodyBytes)
            return true;
        // Bytes already buffered are taken before the state is checked, so a reply that is
        // complete when the server disconnects still counts.
        if (m_socket.state() != QAbstractSocket::ConnectedState ||
            !m_socket.waitForReadyRead(kWaitMs)) {
            return false;
        }
    }
}

HttpReply ReplyReader::reply() const
{
    return parseReply(m_received);
}

void ReplyReader::close()
{
    m_socket.abort();
}
