// Interface of the connections' dialogue: login, commands and the text sent back to each user.
#pragma once

#include "telnet.h"

#include <bitset>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The server prompt that ends every answer.
constexpr std::string_view kPrompt = "XQNT% ";
// Longest input line kept (longer lines are cut), and longest line delivered to a user.
constexpr size_t kMaxLine = 1024, kMaxDelivered = 1024;
// Longest prompt a user may set (the client keeps its prompt in a small buffer).
constexpr size_t kMaxPrompt = 40;
// Failed login steps (refused names, wrong passwords) before the connection is closed, and
// password tries for one name before the login name is asked again.
constexpr int kMaxFailures = 5, kPasswordTries = 2;
// Output a user may leave unread before the connection is dropped.
constexpr size_t kMaxPending = 1 << 20;

using Clock = std::chrono::steady_clock;

// Where a connection is in its dialogue.
enum class Step { Name, Password, Ready, Closing };

// One connection.
struct Session {
    int fd = -1;
    int number = 0;   // connection number in the log
    std::string peer; // the peer's address and port, for the log
    Step step = Step::Name;
    TelnetInput telnet;         // the telnet decoder's state
    std::string line;           // the input line being assembled
    bool line_cut = false;      // the line being assembled was longer than kMaxLine
    std::string out;            // bytes not yet sent
    std::string name;           // the login name, once given
    bool registered = false;    // logged in (or asking the password) as a registered user
    std::string hash;           // the registered user's hash while the password is asked
    int password_tries = 0;     // wrong passwords for the current name
    int failures = 0;           // failed login steps on this connection
    bool will_echo = false;     // the server has said WILL ECHO (the password is being asked)
    std::bitset<256> answered;  // options whose DO or WILL the server has answered
    std::string prompt;         // the prompt set with "set prompt"
    std::string last_told;      // the user this user told last ("." in tell)
    std::string last_teller;    // the user who told this user last
    bool write_shut = false;    // closing: all output sent, the sending side shut down
    Clock::time_point close_by; // closing: the connection ends at the latest then
    bool dead = false;          // to be removed from the server
};

struct GameTable;

// The running server's connections and settings.
struct Server {
    std::string users_path;                         // the users file
    std::vector<std::unique_ptr<Session>> sessions; // every connection, in order of arrival
    int next_number = 1;                            // number of the next connection
    std::shared_ptr<GameTable> games;               // games and offers (games.cpp)
};

// The greeting of a new connection: banner, negotiation, "Login: ".
void StartSession(Server &server, Session &s);
// Handles received bytes: telnet, lines, the login dialogue and the commands.
void ReceiveBytes(Server &server, Session &s, const unsigned char *data, size_t size);

// Queues text for the connection (dropping the connection when too much is unread).
void Send(Session &s, std::string_view text);
// Queues a line that arrives while the user waits at the prompt, then the prompt again.
void Deliver(Session &s, std::string_view line);
// Sends the farewell text and ends the connection once it is sent.
void CloseSession(Session &s, std::string_view farewell);
// The logged-in connection of the name, or none.
Session *FindReady(Server &server, std::string_view name);

// The longest start of the text of at most max bytes that splits no two-byte character.
size_t TextCut(std::string_view text, size_t max);

// Splits off the first blank-delimited word; rest gets the text after it and its blanks.
std::string_view FirstWord(std::string_view text, std::string_view &rest);

// Runs one command line of a logged-in user and answers it (commands.cpp).
void RunCommand(Server &server, Session &s, std::string_view line);
