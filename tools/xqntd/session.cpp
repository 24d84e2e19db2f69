// The connections' dialogue: input bytes to lines, telnet negotiation and the login.
#include "session.h"

#include "log.h"
#include "users.h"

#include <cstring>

namespace {

// The greeting; its last line has no line end, the login prompt follows on a line of its own.
constexpr std::string_view kBanner =
    "XQNT -- Chinese chess server (xqntd " XQNTD_VERSION ")\r\n"
    "\r\n"
    "Log in with your registered name, or with any other name as a guest.\r\n"
    "A name has 2 to 15 letters and digits and begins with a letter.\r\n"
    "\r\n"
    "Welcome to XQNT.";

// Telnet sequences the server sends.
const std::string kDoTerminalType = {char(kIac), char(kDo), char(kOptTerminalType)};
const std::string kWillEcho = {char(kIac), char(kWill), char(kOptEcho)};
const std::string kWontEcho = {char(kIac), char(kWont), char(kOptEcho)};

void AskName(Session &s) {
    s.step = Step::Name;
    s.name.clear();
    s.registered = false;
    s.hash.clear();
    s.password_tries = 0;
    Send(s, "Login: ");
}

void AskPassword(Session &s) {
    s.step = Step::Password;
    if (!s.will_echo) Send(s, kWillEcho); // the peer stops echoing: the password stays unseen
    s.will_echo = true;
    Send(s, "Password: ");
}

// Ends the password's hidden echo; the line end the peer did not echo is sent for it.
void EndEcho(Session &s) {
    if (s.will_echo) Send(s, kWontEcho);
    s.will_echo = false;
    Send(s, "\r\n");
}

// One more failed step; true when the connection has been closed for it.
bool CountFailure(Session &s) {
    if (++s.failures < kMaxFailures) return false;
    Log("#%d too many failed logins, closed", s.number);
    CloseSession(s, "Too many failed logins.\r\n");
    return true;
}

void RefuseName(Session &s, const std::string &why) {
    Send(s, why + "\r\n");
    if (!CountFailure(s)) AskName(s);
}

void CompleteLogin(Server &server, Session &s) {
    if (s.registered) {
        // A registered user logging in again takes over from the older connection.
        Session *old = FindReady(server, s.name);
        if (old && old != &s) {
            Log("#%d %s logged in again on #%d, closed", old->number, old->name.c_str(), s.number);
            CloseSession(*old, "\r\nYou have logged in from another connection: this one is "
                               "closed.\r\n");
        }
    }
    s.step = Step::Ready;
    s.hash.clear();
    Log("#%d logged in as %s (%s)", s.number, s.name.c_str(),
        s.registered ? "registered" : "guest");
    Send(s, "Login as " + s.name + "\r\n");
    Send(s, "Welcome to XQNT, " + s.name + (s.registered ? "" : " (guest)") +
                ". Type help for a list of commands.\r\n");
    Send(s, kPrompt);
}

void HandleName(Server &server, Session &s, std::string_view text) {
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    std::string name(b == std::string_view::npos ? "" : text.substr(b, e - b + 1));
    if (name.empty()) {
        AskName(s);
        return;
    }
    if (SameName(name, "quit")) {
        CloseSession(s, "Goodbye.\r\n");
        return;
    }
    if (!ValidName(name)) {
        Log("#%d invalid login name refused", s.number);
        RefuseName(s, "Invalid name: a name has 2 to 15 letters and digits and begins with a "
                      "letter.");
        return;
    }
    std::vector<UserRecord> users;
    if (LoadUsers(server.users_path, users) == UsersStatus::Unreadable) {
        Log("#%d %s cannot be read: login refused", s.number, server.users_path.c_str());
        CloseSession(s, "Names cannot be checked now: please try again later.\r\n");
        return;
    }
    if (const UserRecord *user = FindUser(users, name)) {
        s.name = user->name;
        s.registered = true;
        s.hash = user->hash;
        s.password_tries = 0;
        AskPassword(s);
        return;
    }
    if (FindReady(server, name)) {
        Log("#%d guest name %s in use, refused", s.number, name.c_str());
        RefuseName(s, "The name " + name + " is in use: please choose another one.");
        return;
    }
    s.name = name;
    s.registered = false;
    CompleteLogin(server, s);
}

void HandlePassword(Server &server, Session &s, std::string &password) {
    bool right = CheckPassword(password, s.hash);
    explicit_bzero(password.data(), password.size());
    if (right) {
        EndEcho(s);
        CompleteLogin(server, s);
        return;
    }
    Log("#%d wrong password for %s", s.number, s.name.c_str());
    s.password_tries++;
    bool last_try = s.failures + 1 >= kMaxFailures || s.password_tries >= kPasswordTries;
    if (last_try)
        EndEcho(s);
    else
        Send(s, "\r\n");
    Send(s, "Invalid password.\r\n");
    if (CountFailure(s)) return;
    if (s.password_tries >= kPasswordTries)
        AskName(s);
    else
        AskPassword(s); // the second try
}

// Answers the peer's option requests during the login: the server does none of the options
// (it sets ECHO itself while the password is asked), and it accepts the terminal type it
// asked for. Each option is answered once, so no negotiation loops.
void HandleNegotiation(Session &s, uint8_t command, uint8_t option) {
    Log("#%d telnet: peer sent %s %s (%d)", s.number, TelnetCommandName(command),
        TelnetOptionName(option), option);
    if (s.step != Step::Name && s.step != Step::Password) return; // after the login: text only
    if (command == kDo) {
        if (option == kOptEcho && s.will_echo) return; // agrees to the hidden echo
        if (s.answered[option]) return;
        s.answered[option] = true;
        Send(s, std::string{char(kIac), char(kWont), char(option)});
    } else if (command == kWill) {
        if (option == kOptTerminalType || s.answered[option]) return;
        s.answered[option] = true;
        Send(s, std::string{char(kIac), char(kDont), char(option)});
    }
}

void HandleLine(Server &server, Session &s) {
    std::string line;
    line.swap(s.line);
    if (s.line_cut) {
        Log("#%d input line longer than %zu bytes, cut", s.number, kMaxLine);
        s.line_cut = false;
    }
    line.resize(TextCut(line, kMaxLine));
    switch (s.step) {
    case Step::Name: HandleName(server, s, line); break;
    case Step::Password: HandlePassword(server, s, line); break;
    case Step::Ready: RunCommand(server, s, line); break;
    case Step::Closing: break;
    }
}

} // namespace

void StartSession(Server &, Session &s) {
    Send(s, kBanner);
    Send(s, kDoTerminalType);
    Send(s, "\r\n");
    AskName(s);
}

void ReceiveBytes(Server &server, Session &s, const unsigned char *data, size_t size) {
    for (size_t i = 0; i < size && !s.dead && s.step != Step::Closing; i++) {
        TelnetEvent ev = FeedTelnet(s.telnet, data[i]);
        switch (ev.kind) {
        case TelnetEvent::None: break;
        case TelnetEvent::Negotiation: HandleNegotiation(s, ev.command, ev.byte); break;
        case TelnetEvent::LineEnd: HandleLine(server, s); break;
        case TelnetEvent::Byte: {
            uint8_t b = ev.byte;
            if (b == '\t') b = ' ';
            // Control bytes are dropped, except the byte 1 that marks a game record in a tell.
            if ((b < 0x20 && b != 0x01) || b == 0x7F || b == 0xFF) break;
            if (s.line.size() >= kMaxLine) {
                s.line_cut = true;
                break;
            }
            s.line.push_back(char(b));
            break;
        }
        }
    }
}

void Send(Session &s, std::string_view text) {
    if (s.dead || s.write_shut) return;
    if (s.out.size() + text.size() > kMaxPending) {
        Log("#%d more than %zu bytes unread, dropped", s.number, kMaxPending);
        s.dead = true;
        return;
    }
    s.out.append(text);
}

void Deliver(Session &s, std::string_view line) {
    if (s.step != Step::Ready) return;
    std::string text = "\r\n";
    text.append(line);
    text.append("\r\n");
    text.append(kPrompt);
    Send(s, text);
}

void CloseSession(Session &s, std::string_view farewell) {
    if (s.step == Step::Closing) return;
    Send(s, farewell);
    s.step = Step::Closing;
    s.close_by = Clock::now() + std::chrono::seconds(5);
    explicit_bzero(s.line.data(), s.line.size());
    s.line.clear();
}

Session *FindReady(Server &server, std::string_view name) {
    for (auto &p : server.sessions)
        if (p->step == Step::Ready && !p->dead && SameName(p->name, name)) return p.get();
    return nullptr;
}

size_t TextCut(std::string_view text, size_t max) {
    size_t i = 0;
    while (i < text.size()) {
        size_t width = (unsigned char)text[i] >= 0x80 ? 2 : 1;
        if (i + width > max || i + width > text.size()) break;
        i += width;
    }
    return i;
}
