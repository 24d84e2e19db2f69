// The connections' dialogue: input bytes to lines, telnet negotiation and the login.
#include "session.h"

#include "log.h"
#include "password_checks.h"
#include "users.h"

#include <algorithm>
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

std::string LowerName(std::string_view name) {
    std::string l(name);
    for (char &c : l)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return l;
}

Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Failed passwords that cost no wait, the longest wait (in guess delays), and the time after
// which a series of failures is forgotten.
constexpr int kFreeFailures = 3, kMaxDelays = 60;
constexpr auto kForgetFailures = std::chrono::minutes(10);

// When the next password of the series may be checked.
Clock::time_point NextTry(const Server &server, Guesses &g, Clock::time_point now) {
    if (g.failures && now - g.last >= kForgetFailures) g.failures = 0;
    if (g.failures < kFreeFailures) return now;
    double delays = 1;
    for (int k = kFreeFailures; k < g.failures && delays < kMaxDelays; k++) delays *= 2;
    return g.last + Seconds(server.options.guess_delay * std::min<double>(delays, kMaxDelays));
}

// Drops the series that have been forgotten, once there are many.
void ForgetOldGuesses(std::unordered_map<std::string, Guesses> &guesses, Clock::time_point now) {
    if (guesses.size() < 4096) return;
    std::erase_if(guesses, [&](const auto &entry) {
        return !entry.second.checking && now - entry.second.last >= kForgetFailures;
    });
}

// The password held for s goes to the checks' thread once no other password of its name or
// its address is being checked and the wait after their failures is over; the time of that
// end is folded into next.
void TryCheck(Server &server, Session &s, Clock::time_point now, Clock::time_point &next) {
    Guesses &by_name = server.guesses_by_name[LowerName(s.name)];
    Guesses &by_address = server.guesses_by_address[s.address];
    if (by_name.checking || by_address.checking) return; // woken by that check's end
    Clock::time_point at =
        std::max(NextTry(server, by_name, now), NextTry(server, by_address, now));
    if (at > now) {
        next = std::min(next, at);
        return;
    }
    by_name.checking = by_address.checking = true;
    server.checks->Submit(s.number, s.held_line, s.hash);
    server.checking[s.number] = {LowerName(s.name), s.address};
    explicit_bzero(s.held_line.data(), s.held_line.size());
    s.held_line.clear();
    s.hold = Hold::Checking;
}

void HandlePassword(Server &server, Session &s, std::string &password) {
    s.held_line.swap(password);
    s.hold = Hold::Password;
    Clock::time_point next = Clock::time_point::max();
    TryCheck(server, s, Clock::now(), next);
}

// The answer to a checked password.
void PasswordChecked(Server &server, Session &s, bool right) {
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

// Handles the input that came while the connection was held.
void ResumeInput(Server &server, Session &s) {
    std::string rest;
    rest.swap(s.held_input);
    ReceiveBytes(server, s, reinterpret_cast<const unsigned char *>(rest.data()), rest.size());
    explicit_bzero(rest.data(), rest.size()); // it may have held a password
}

// Answers the peer's option requests during the login: the server does none of the options
// (it sets ECHO itself while the password is asked), and it accepts the terminal type it
// asked for. Each option is answered once, so no negotiation loops.
void HandleNegotiation(Session &s, uint8_t command, uint8_t option) {
    // Each negotiation is logged once for the connection: a peer repeating it floods nothing.
    size_t seen = size_t(command - kWill) * 256 + option;
    if (!s.logged[seen]) {
        s.logged[seen] = true;
        Log("#%d telnet: peer sent %s %s (%d)", s.number, TelnetCommandName(command),
            TelnetOptionName(option), option);
    }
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

void StartSession(Server &server, Session &s) {
    s.login_by = Clock::now() + Seconds(server.options.login_timeout);
    Send(s, kBanner);
    Send(s, kDoTerminalType);
    Send(s, "\r\n");
    AskName(s);
}

void ReceiveBytes(Server &server, Session &s, const unsigned char *data, size_t size) {
    for (size_t i = 0; i < size && !s.dead && s.step != Step::Closing; i++) {
        if (s.hold != Hold::None) { // the rest waits until the held line has run
            s.held_input.append(reinterpret_cast<const char *>(data + i), size - i);
            return;
        }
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
    // The user's own output: the rest (a message begun counts whole until it has gone).
    size_t own = s.out.size() > s.from_others ? s.out.size() - s.from_others : 0;
    if (own + text.size() > kMaxPending) {
        Log("#%d more than %zu bytes unread, dropped", s.number, kMaxPending);
        s.dead = true;
        return;
    }
    s.out.append(text);
}

void SendFrom(Session &s, const Session *from, std::string_view text) {
    if (!from || from == &s) {
        Send(s, text);
        return;
    }
    if (s.dead || s.write_shut) return;
    s.out.append(text);
    s.queued.push_back({s.sent + s.out.size(), from->number, text.size()});
    s.from_others += text.size();
    s.from_sender[from->number] += text.size();
}

void Sent(Session &s, size_t bytes) {
    s.sent += bytes;
    while (!s.queued.empty() && s.queued.front().end <= s.sent) {
        const Queued &q = s.queued.front();
        s.from_others -= q.size;
        auto at = s.from_sender.find(q.from);
        if (at != s.from_sender.end() && (at->second -= q.size) == 0) s.from_sender.erase(at);
        s.queued.pop_front();
    }
}

void Deliver(Session &s, std::string_view line, const Session *from) {
    if (s.step != Step::Ready) return;
    std::string text = "\r\n";
    text.append(line);
    text.append("\r\n");
    text.append(kPrompt);
    SendFrom(s, from, text);
}

Room RoomFor(const Server &server, const Session &from, const Session &to, Clock::time_point now) {
    if (&from == &to) return Room::Yes;
    auto at = to.from_sender.find(from.number);
    size_t mine = at == to.from_sender.end() ? 0 : at->second;
    if (mine < kMaxFromOne && to.from_others < kMaxFromOthers) return Room::Yes;
    if (from.held_since == Clock::time_point{} ||
        now - from.held_since < Seconds(server.options.message_wait))
        return Room::Wait;
    return Room::No;
}

void HoldCommand(Session &s, Clock::time_point now) {
    if (s.held_since == Clock::time_point{}) s.held_since = now;
    s.hold = Hold::Message;
}

bool MayMessage(const Server &server, Session &from, const Session &to, std::string_view word,
                std::string_view what, std::string &answer) {
    Clock::time_point now = Clock::now();
    Room room = RoomFor(server, from, to, now);
    if (room == Room::Wait) HoldCommand(from, now);
    if (room == Room::No)
        answer.append(word)
            .append(": ")
            .append(to.name)
            .append(" has not read your messages yet: ")
            .append(what)
            .append("\r\n");
    return room == Room::Yes;
}

void ServeHeld(Server &server, Clock::time_point now, Clock::time_point &next) {
    for (auto &p : server.sessions) {
        Session &s = *p;
        if (s.hold == Hold::None || s.dead || s.step == Step::Closing) continue;
        if (s.hold == Hold::Password) {
            TryCheck(server, s, now, next);
        } else if (s.hold == Hold::Message) {
            s.hold = Hold::None;
            std::string line;
            line.swap(s.held_line);
            RunCommand(server, s, line);
            if (s.hold == Hold::Message)
                next = std::min(next, s.held_since + Seconds(server.options.message_wait));
        }
        if (s.hold == Hold::None && !s.held_input.empty()) ResumeInput(server, s);
    }
    ForgetOldGuesses(server.guesses_by_name, now);
    ForgetOldGuesses(server.guesses_by_address, now);
}

void TakeChecks(Server &server) {
    if (!server.checks) return;
    for (const PasswordChecks::Result &r : server.checks->Take()) {
        auto at = server.checking.find(r.session);
        if (at == server.checking.end()) continue;
        Clock::time_point now = Clock::now();
        Guesses &by_name = server.guesses_by_name[at->second.first];
        Guesses &by_address = server.guesses_by_address[at->second.second];
        by_name.checking = by_address.checking = false;
        if (r.right) {
            server.guesses_by_name.erase(at->second.first); // the name's series ends
        } else {
            for (Guesses *g : {&by_name, &by_address}) {
                g->failures++;
                g->last = now;
            }
        }
        server.checking.erase(at);
        for (auto &p : server.sessions) {
            Session &s = *p;
            if (s.number != r.session) continue;
            if (s.hold != Hold::Checking || s.dead || s.step != Step::Password) break;
            s.hold = Hold::None;
            PasswordChecked(server, s, r.right);
            if (s.hold == Hold::None && !s.held_input.empty()) ResumeInput(server, s);
            break;
        }
    }
}

void LoginTimeouts(Server &server, Clock::time_point now, Clock::time_point &next) {
    for (auto &p : server.sessions) {
        Session &s = *p;
        if (s.dead || (s.step != Step::Name && s.step != Step::Password)) continue;
        if (s.hold != Hold::None) continue; // the server's own wait does not count
        if (now < s.login_by) {
            next = std::min(next, s.login_by);
            continue;
        }
        Log("#%d not logged in within %g seconds, closed", s.number, server.options.login_timeout);
        if (s.will_echo) Send(s, kWontEcho);
        s.will_echo = false;
        CloseSession(s, "\r\nLogin timed out.\r\n");
    }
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
