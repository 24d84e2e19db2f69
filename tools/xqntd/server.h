// Interface of the network side of the server: the listening socket and the poll loop.
#pragma once

#include <string>

struct ServerOptions {
    std::string bind_address = "127.0.0.1"; // numeric IPv4 or IPv6 address to listen on
    int port = 5555;                        // 0: any free port (the one chosen is announced)
    std::string users_path = "xqntd.users"; // the users file
    double idle_exit = 0; // seconds without any connection after which the server stops; 0 never
    int max_connections = 1000; // connections served at once; more are turned away
    int max_per_address = 16;   // connections from one address at once
    double login_timeout = 60;  // seconds a connection has to log in
    double guess_delay = 1;     // the first wait after repeated wrong passwords, in seconds
    double message_wait = 10;   // seconds a sender waits while a recipient reads its messages
    int max_games = 127;        // the highest game number
};

// Listens, announces "xqntd: listening on ADDRESS:PORT" on standard output, and serves until
// SIGTERM, SIGINT or SIGHUP (or, with idle_exit, until no connection has been open for that
// long since the start or since the last one ended). Returns the exit status.
int RunServer(const ServerOptions &options);
