#include "connectiondrop.h"

#include <charconv>
#include <filesystem>
#include <netdb.h>
#include <sys/socket.h>
#include <system_error>

namespace {

bool sameEndpoint(const sockaddr_storage &address, socklen_t length, const Endpoint &endpoint)
{
    char host[NI_MAXHOST];
    char port[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&address), length, host, sizeof host, port,
                    sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        return false;
    }
    return endpoint.host == host && std::to_string(endpoint.port) == port;
}

bool connects(int fd, const Endpoint &local, const Endpoint &peer)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        !sameEndpoint(address, length, local)) {
        return false;
    }
    length = sizeof address;
    return getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
           sameEndpoint(address, length, peer);
}

} // namespace

bool dropConnection(const Endpoint &local, const Endpoint &peer)
{
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        int fd = -1;
        const auto [end, status] = std::from_chars(name.data(), name.data() + name.size(), fd);
        if (status == std::errc() && connects(fd, local, peer))
            return ::shutdown(fd, SHUT_RDWR) == 0;
    }
    return false;
}
