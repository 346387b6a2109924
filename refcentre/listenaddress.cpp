/*
 * Turns a HOST:PORT option into a host and a port, and turns them back into the URL clients use,
 * bracketing IPv6 hosts both ways.
 */
#include "listenaddress.h"

using namespace Qt::Literals::StringLiterals;

std::optional<ListenAddress> parseListenAddress(const QString &text)
{
    // Splitting at the last colon keeps an IPv6 host's own colons in the host; a colon at index 0
    // means there is no host.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = text.first(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.sliced(1, host.size() - 2);
    bool ok = false;
    const int port = text.sliced(colon + 1).toInt(&ok);
    if (!ok || port < 0 || port > 65535 || host.isEmpty() || host.contains(u'['))
        return std::nullopt;
    return ListenAddress{host, port};
}

QString serverUrl(const QString &host, int port, bool https)
{
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return (https ? u"https://"_s : u"http://"_s) + shownHost + u':' + QString::number(port);
}
