// Interface of the xqntd test helpers: the real server as a child process, loopback peers.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include <string>
#include <string_view>
#include <vector>

// The server's prompt and the telnet bytes the tests look for.
inline const std::string kXqntPrompt = "XQNT% ";
inline const std::string kIacDoTerminalType = "\xFF\xFD\x18";
inline const std::string kIacWillEcho = "\xFF\xFB\x01";
inline const std::string kIacWontEcho = "\xFF\xFC\x01";
// What the client answers to IAC DO: DO ECHO, DO SUPPRESS-GO-AHEAD, WONT TERMINAL-TYPE.
inline const std::string kClientDoAnswer = "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFC\x18";

// The bytes of a literal, NULs included.
template <size_t N> std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

struct XqntdRun {
    int exit_code = -1; // exit status, -1 when killed by a signal
    std::string out, err;
};

// Runs the xqntd binary to its end with the arguments, the text on its standard input and
// extra environment entries ("NAME=value").
XqntdRun RunXqntd(const std::vector<std::string> &args, const std::string &input = "",
                  const std::vector<std::string> &env = {});

// The server running in a fresh temporary directory, on a free port of the loopback.
struct XqntdServer {
    std::string dir;   // the temporary directory
    std::string users; // its users file
    std::string log;   // the server's standard error
    pid_t pid = -1;
    int port = 0;

    XqntdServer();
    ~XqntdServer();
    // Registers a user through --add-user (password on standard input); true on success.
    bool AddUser(const std::string &name, const std::string &password);
    // Starts the server (port 0; the port it announces is used) and waits until it listens.
    bool Start(const std::vector<std::string> &extra = {});
    // Stops it with SIGTERM and returns its exit status (-1 when killed by a signal).
    int Stop();
};

// One TCP connection to the server.
struct Peer {
    int fd = -1;
    std::string pending; // received and not yet consumed

    ~Peer();
    // Connects, retrying until a short deadline while the port is not yet open; a receive
    // buffer size above 0 makes a reader that takes little at a time.
    bool Connect(int port, int receive_buffer = 0);
    void Send(std::string_view bytes);
    // Everything up to and including the next occurrence of the text; fails the test (and
    // gives what came) when it does not arrive within the seconds.
    std::string ReadUntil(std::string_view text, int seconds = 10);
    // Everything up to the end of the connection; fails the test when it does not end.
    std::string ReadToEnd();
    // True when nothing arrives (and the connection stays) for the milliseconds.
    bool Quiet(int milliseconds);
    void Close();
};

// Connects and reads the greeting up to "Login: ".
bool ConnectToLogin(Peer &p, int port, int receive_buffer = 0);
// Connects and logs in as a guest; true when the prompt came.
bool LoginGuest(Peer &p, int port, const std::string &name, int receive_buffer = 0);
// Connects and logs in as a registered user.
bool LoginRegistered(Peer &p, int port, const std::string &name, const std::string &password);

// The server's log so far.
std::string ReadLog(const XqntdServer &server);
