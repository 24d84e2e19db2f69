// Interface of the connection tests' helpers: a scripted server peer on a loopback socket, the
// working directory of the client programs (run with common/client_programs.h), and the
// in-process client state reset for the line reader's tests.
#pragma once

#include <string>
#include <vector>

#include "common/client_programs.h"

// A server the test speaks for: listens on a loopback address, accepts one client.
class Peer {
  public:
    ~Peer();
    // Listens on 127.0.0.1 (or ::1 with ipv6) at a free port; false when that is impossible.
    // A receive_buffer (bytes) makes the connection's receive buffer that small, so that a
    // client whose bytes the test does not read soon cannot send more.
    bool Listen(bool ipv6 = false, int receive_buffer = 0);
    int port() const { return port_; }
    // Waits for the client's connection.
    bool Accept(double seconds = 20);
    void Send(const std::string &bytes);
    // Reads until what the client sent (since the last call that matched) contains expected;
    // returns everything read up to the end of the match, or "" on time-out or end of stream.
    std::string ReadUntil(const std::string &expected, double seconds = 20);
    // Reads until the client closes the connection; everything read that was not used yet.
    std::string ReadToEnd(double seconds = 20);
    // All bytes the client has sent so far.
    const std::string &received() const { return received_; }
    void Close();
    // Closes the listening socket: connections to the port are refused from now on.
    void StopListening();

  private:
    bool ReadSome(double seconds);
    int listen_fd_ = -1, fd_ = -1, port_ = 0;
    bool eof_ = false;
    std::string received_;
    size_t used_ = 0;
};

// A fresh working directory for the programs (the current directory is left unchanged):
// font.24, config.tel and NETWORK.CFG with short time-outs; returns its path.
std::string MakeWorkDir();
// The in-process client, as the start-up leaves it before the first server byte: the history
// allocated, the screen built, login -1, the connection a real loopback socket whose far end
// is peer_fd (what SendCmd sends can be read there).
void ResetClient();
extern int peer_fd;
// Set when an event script loaded with plat::ScriptLoad has run to its end.
extern bool script_ended;
// Writes the event script to events.txt and runs the main loop over it (one event a pass),
// and a few passes more.
void RunMainLoopScript(const std::string &script);
// The main input line's text, without its padding.
std::string InputLineText();
// Everything the client has sent since the last call (waits briefly for the bytes).
std::string Sent();
// Hands the reads to the line reader one by one, as the network poll would.
void Feed(const std::vector<std::string> &reads);
inline void Feed(const std::string &read) {
    Feed(std::vector<std::string>{read});
}
// The text and colour of history line k counted from the newest (0).
std::string Line(int k);
int Colour(int k);
