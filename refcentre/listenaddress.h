#pragma once

#include <QString>

#include <optional>

struct ListenAddress
{
    QString host;
    int port = 0;
};

// "HOST:PORT", with an IPv6 host in brackets ("[::1]:8080"); port 0 asks for a free port.
std::optional<ListenAddress> parseListenAddress(const QString &text);

// The address clients put before the script paths: "http://HOST:PORT", or "https://HOST:PORT"
// when https is true.
QString serverUrl(const QString &host, int port, bool https = false);
