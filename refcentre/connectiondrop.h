#pragma once

#include <string>

// One end of a TCP connection, in numeric form.
struct Endpoint
{
    std::string host;
    int port = -1;
};

// Shuts down, in both directions, the open socket of this process whose ends are local and
// peer, so that the peer sees the connection closed. The HTTP server does not hand its
// handlers the socket, so it is found among the process's descriptors (Linux: /proc/self/fd)
// or handles (Windows). False when no such socket is open.
bool dropConnection(const Endpoint &local, const Endpoint &peer);
