#include "httpclient.h"

#include <QTcpSocket>

namespace {

constexpr int kWaitMs = 30000;

} // namespace

QByteArray HttpReply::header(const QByteArray &name) const
{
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
    socket.write(bytes);
    socket.waitForBytesWritten(kWaitMs);
    QByteArray received;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(kWaitMs))
        received += socket.readAll();
    return received + socket.readAll();
}

HttpReply httpRequest(const QString &host, quint16 port, const QByteArray &method,
                      const QByteArray &target, const QByteArray &body)
{
    const QByteArray request =
        method + ' ' + target + " HTTP/1.1\r\nHost: " + host.toLatin1() + ':' +
        QByteArray::number(port) +
        "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
        body;
    const QByteArray received = rawExchange(host, port, request);
    HttpReply reply;
    const qsizetype headerEnd = received.indexOf("\r\n\r\n");
    if (!received.startsWith("HTTP/1.1 ") || headerEnd < 0)
        return reply;
    const qsizetype lineEnd = received.indexOf("\r\n");
    reply.status = received.mid(9, 3).toInt();
    reply.headers = received.mid(lineEnd + 2, headerEnd - lineEnd - 2);
    reply.body = received.sliced(headerEnd + 4);
    return reply;
}
