#include "connectiondrop.h"

#include <charconv>
#include <cstdint>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <filesystem>
#include <netdb.h>
#include <sys/socket.h>
#include <system_error>
#endif

namespace {

#ifdef _WIN32
using SocketHandle = SOCKET;
constexpr int kBothWays = SD_BOTH;
// Handle values of a process stay far below this; socket handles are kernel handles, which are
// multiples of four.
constexpr std::uintptr_t kHandleBound = 1 << 16;
#else
using SocketHandle = int;
constexpr int kBothWays = SHUT_RDWR;
#endif

// What may be this process's sockets: its descriptors as Linux lists them in /proc/self/fd, or
// on Windows every value a handle can have (getsockname tells sockets from other handles).
std::vector<SocketHandle> candidateSockets()
{
    std::vector<SocketHandle> candidates;
#ifdef _WIN32
    for (std::uintptr_t value = 4; value < kHandleBound; value += 4)
        candidates.push_back(SocketHandle(value));
#else
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        int fd = -1;
        const auto [end, status] = std::from_chars(name.data(), name.data() + name.size(), fd);
        if (status == std::errc())
            candidates.push_back(fd);
    }
#endif
    return candidates;
}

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

bool connects(SocketHandle socket, const Endpoint &local, const Endpoint &peer)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        !sameEndpoint(address, length, local)) {
        return false;
    }
    length = sizeof address;
    return getpeername(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
           sameEndpoint(address, length, peer);
}

} // namespace

bool dropConnection(const Endpoint &local, const Endpoint &peer)
{
    for (const SocketHandle socket : candidateSockets()) {
        if (connects(socket, local, peer))
            return ::shutdown(socket, kBothWays) == 0;
    }
    return false;
}
