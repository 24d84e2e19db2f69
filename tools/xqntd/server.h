// Interface of the network side of the server: the listening socket and the poll loop.
#pragma once

#include <string>

struct ServerOptions {
    std::string bind_address = "127.0.0.1"; // numeric IPv4 or IPv6 address to listen on
    int port = 5555;                        // 0: any free port (the one chosen is announced)
    std::string users_path = "xqntd.users"; // the users file
};

// Listens, announces "xqntd: listening on ADDRESS:PORT" on standard output, and serves until
// SIGTERM, SIGINT or SIGHUP. Returns the exit status.
int RunServer(const ServerOptions &options);
