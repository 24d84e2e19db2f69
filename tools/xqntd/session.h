// Interface of the connections' dialogue: login, commands and the text sent back to each user.
#pragma once

#include "server.h"
#include "telnet.h"

#include <bitset>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
// Output of a user's own (answers, the lines of the games played and observed) left unread
// before the connection is dropped.
constexpr size_t kMaxPending = 1 << 20;
// Messages of other users (tells, shouts, offers) left unread: from one sender, and from all
// together. Beyond them a sender waits, then is refused; the reader is never dropped for them.
constexpr size_t kMaxFromOne = 64 << 10, kMaxFromOthers = 256 << 10;

using Clock = std::chrono::steady_clock;

// Where a connection is in its dialogue.
enum class Step { Name, Password, Ready, Closing };

// Why the server holds a connection's input: its line waits for a recipient to read
// (Message), for its turn to have a password checked (Password), or for the check (Checking).
enum class Hold { None, Message, Password, Checking };

// A message of another user within a connection's output: where it ends (counted in bytes
// ever queued) and who sent it.
struct Queued {
    unsigned long long end;
    int from; // the sender's connection number
    size_t size;
};

// One connection.
struct Session {
    int fd = -1;
    int number = 0;      // connection number in the log
    std::string peer;    // the peer's address and port, for the log
    std::string address; // the peer's address without the port
    Step step = Step::Name;
    TelnetInput telnet;          // the telnet decoder's state
    std::string line;            // the input line being assembled
    bool line_cut = false;       // the line being assembled was longer than kMaxLine
    std::string out;             // bytes not yet sent
    unsigned long long sent = 0; // bytes sent so far
    std::deque<Queued> queued;   // the messages of others within out, in order
    size_t from_others = 0;      // their bytes
    std::unordered_map<int, size_t> from_sender; // their bytes by sender
    std::string name;                            // the login name, once given
    bool registered = false;      // logged in (or asking the password) as a registered user
    std::string hash;             // the registered user's hash while the password is asked
    int password_tries = 0;       // wrong passwords for the current name
    int failures = 0;             // failed login steps on this connection
    bool will_echo = false;       // the server has said WILL ECHO (the password is being asked)
    std::bitset<256> answered;    // options whose DO or WILL the server has answered
    std::bitset<1024> logged;     // negotiations (4 commands by 256 options) logged already
    Clock::time_point login_by;   // the connection is closed when not logged in by then
    Hold hold = Hold::None;       // why its input is held, if it is
    std::string held_line;        // the line (command or password) that waits
    std::string held_input;       // the bytes received after it, handled once it has run
    Clock::time_point held_since; // since when its command waits for a reader; {} none
    std::string prompt;           // the prompt set with "set prompt"
    std::string last_told;        // the user this user told last ("." in tell)
    std::string last_teller;      // the user who told this user last
    bool write_shut = false;      // closing: all output sent, the sending side shut down
    Clock::time_point close_by;   // closing: the connection ends at the latest then
    bool dead = false;            // to be removed from the server
    uint32_t watched = 0;         // the events the server's loop waits for on it
};

struct GameTable;

struct PasswordChecks;

// Failed passwords in a row of one name or one address.
struct Guesses {
    int failures = 0;
    Clock::time_point last; // the last failure
    bool checking = false;  // a password of it is being checked
};

// The running server's connections and settings.
struct Server {
    ServerOptions options;                          // the settings
    std::string users_path;                         // the users file
    std::vector<std::unique_ptr<Session>> sessions; // every connection, in order of arrival
    int next_number = 1;                            // number of the next connection
    std::shared_ptr<GameTable> games;               // games and offers (games.cpp)
    std::shared_ptr<PasswordChecks> checks;         // the password checks' thread
    // The series of failed passwords by lower-case name and by address.
    std::unordered_map<std::string, Guesses> guesses_by_name, guesses_by_address;
    // The checks under way: connection number to the name and the address checked.
    std::unordered_map<int, std::pair<std::string, std::string>> checking;
};

// The greeting of a new connection: banner, negotiation, "Login: ".
void StartSession(Server &server, Session &s);
// Handles received bytes: telnet, lines, the login dialogue and the commands.
void ReceiveBytes(Server &server, Session &s, const unsigned char *data, size_t size);

// Queues text of the user's own for the connection (dropping the connection when too much
// of it is unread).
void Send(Session &s, std::string_view text);
// Queues a message of another user's (from; none: the user's own text).
void SendFrom(Session &s, const Session *from, std::string_view text);
// Records that bytes of the connection's output have been sent.
void Sent(Session &s, size_t bytes);
// Queues a line that arrives while the user waits at the prompt, then the prompt again; from
// is the user whose message it is, none for the user's own.
void Deliver(Session &s, std::string_view line, const Session *from = nullptr);

// Whether to has room for another message of from's: Yes; Wait (from's command is held, to
// be run again once to has read or from has waited the message wait); No (from has waited).
enum class Room { Yes, Wait, No };
Room RoomFor(const Server &server, const Session &from, const Session &to, Clock::time_point now);
// Holds the command being run: its line runs again later (RunCommand keeps it).
void HoldCommand(Session &s, Clock::time_point now);
// True when from's message may go to to now; otherwise the command is held, or (after the
// wait) refused with the line "WORD: NAME has not read your messages yet: WHAT".
bool MayMessage(const Server &server, Session &from, const Session &to, std::string_view word,
                std::string_view what, std::string &answer);
// Runs the held work of the connections whose hold may have ended, and the input after it;
// the next time a hold ends by itself is folded into next.
void ServeHeld(Server &server, Clock::time_point now, Clock::time_point &next);
// Takes the results of the password checks.
void TakeChecks(Server &server);
// Closes the connections that have not logged in in time; the next such time is folded into
// next.
void LoginTimeouts(Server &server, Clock::time_point now, Clock::time_point &next);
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
