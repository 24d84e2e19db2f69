// The commands of a logged-in user and their dispatch: who, tell, shout, set, help, quit, and
// the game commands and moves (game_commands.cpp).
#include "session.h"

#include "games.h"
#include "log.h"
#include "users.h"

#include <algorithm>
#include <cstdio>

namespace {

// One command: its name, what it does, and its line in the help list.
struct Command {
    const char *name;
    void (*run)(Server &server, Session &s, std::string_view args, std::string &answer);
    const char *usage;
    const char *help;
};

void Line(std::string &answer, std::string_view text) {
    answer.append(text);
    answer.append("\r\n");
}

std::string Lower(std::string_view text) {
    std::string l(text);
    for (char &c : l)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return l;
}

// The text without the game-record mark (byte 1), which only a tell may carry.
std::string WithoutMarks(std::string_view text) {
    std::string t(text);
    t.erase(std::remove(t.begin(), t.end(), '\x01'), t.end());
    return t;
}

// A line delivered to others, cut to what the client's line buffer holds.
std::string Delivered(std::string line) {
    line.resize(TextCut(line, kMaxDelivered));
    return line;
}

void Who(Server &server, Session &, std::string_view, std::string &answer) {
    std::vector<const Session *> users;
    for (auto &p : server.sessions)
        if (p->step == Step::Ready && !p->dead) users.push_back(p.get());
    std::sort(users.begin(), users.end(),
              [](const Session *a, const Session *b) { return Lower(a->name) < Lower(b->name); });
    char head[64];
    std::snprintf(head, sizeof head, "%zu user%s logged in:", users.size(),
                  users.size() == 1 ? "" : "s");
    Line(answer, head);
    for (const Session *u : users) Line(answer, "  " + u->name + (u->registered ? "" : " (guest)"));
}

void Tell(Server &server, Session &s, std::string_view args, std::string &answer) {
    std::string_view text;
    std::string target(FirstWord(args, text));
    if (target.empty() || text.empty()) {
        Line(answer, "tell: Usage: tell NAME TEXT");
        return;
    }
    if (target == ".") {
        target = !s.last_told.empty() ? s.last_told : s.last_teller;
        if (target.empty()) {
            Line(answer, "tell: You have told nobody yet.");
            return;
        }
    }
    Session *to = FindReady(server, target);
    if (!to) {
        Line(answer, "tell: " + WithoutMarks(target) + " is not logged in.");
        return;
    }
    if (!MayMessage(server, s, *to, "tell", "not told.", answer)) return;
    s.last_told = to->name;
    to->last_teller = s.name;
    std::string message = Delivered("#" + s.name + ":: " + std::string(text));
    // A game record (text beginning with the byte 1) is answered with the prompt alone.
    if (text[0] != '\x01') Line(answer, "tell: Told " + to->name + ".");
    if (to == &s)
        Line(answer, message);
    else
        Deliver(*to, message, &s);
}

void Shout(Server &server, Session &s, std::string_view args, std::string &answer) {
    std::string text = WithoutMarks(args);
    if (text.find_first_not_of(' ') == std::string::npos) {
        Line(answer, "shout: Usage: shout TEXT");
        return;
    }
    // A shout waits for nobody (one user who does not read would hold up every shout): the
    // users without room for it are passed by.
    Clock::time_point now = Clock::now();
    std::string message = Delivered("!" + s.name + " shouts: " + text);
    size_t missed = 0;
    for (auto &p : server.sessions) {
        if (p.get() == &s || p->step != Step::Ready || p->dead) continue;
        if (RoomFor(server, s, *p, now) == Room::Yes)
            Deliver(*p, message, &s);
        else
            missed++;
    }
    Line(answer, message);
    if (missed)
        Line(answer, "shout: " + std::to_string(missed) +
                         (missed == 1 ? " user has" : " users have") +
                         " not read your messages yet and did not get this one.");
}

void Set(Server &, Session &s, std::string_view args, std::string &answer) {
    std::string_view value;
    std::string variable = Lower(FirstWord(args, value));
    if (variable.empty()) {
        Line(answer, "set: Usage: set prompt TEXT");
        return;
    }
    if (std::string_view("prompt").substr(0, variable.size()) != variable) {
        Line(answer, "set: No such variable: " + WithoutMarks(variable) + ".");
        return;
    }
    std::string prompt = WithoutMarks(value);
    if (prompt.empty()) {
        Line(answer, "set: Usage: set prompt TEXT");
        return;
    }
    if (prompt.size() > kMaxPrompt) {
        Line(answer, "set: A prompt has at most " + std::to_string(kMaxPrompt) + " characters.");
        return;
    }
    s.prompt = prompt;
    // The client takes its new prompt from the 15th character of the text after "prompt: ".
    Line(answer, "prompt: Set your . to " + prompt);
}

void Help(Server &, Session &, std::string_view args, std::string &answer);

void Quit(Server &, Session &s, std::string_view, std::string &) {
    Log("#%d %s quit", s.number, s.name.c_str());
    CloseSession(s, "Goodbye, " + s.name + ".\r\n");
}

// The commands, in alphabetical order; each may be shortened to an unambiguous beginning.
// None of the game commands begins with "sh", "te" or "w": the client's leading strings and
// buttons send those.
constexpr Command kCommands[] = {
    {"accept", Accept, "accept [NAME]", "accept the match offer of NAME"},
    {"adjourn", Adjourn, "adjourn [GAME]", "adjourn your game (match resumes it)"},
    {"decline", Decline, "decline [NAME]", "decline the match offer of NAME"},
    {"draw", Draw, "draw", "offer a draw, or accept the one offered"},
    {"games", ListGames, "games", "list the games in play and the games kept"},
    {"help", Help, "help [COMMAND]", "show this list, or the line of one command"},
    {"look", Look, "look GAME", "the moves of a game and how it ended"},
    {"match", Match, "match NAME [MIN [INC]]", "offer NAME a game (10 minutes, 0 seconds a move)"},
    {"moves", Moves, "moves [GAME]", "every move and take-back of a game"},
    {"observe", Observe, "observe GAME", "watch a game, or stop watching it"},
    {"quit", Quit, "quit", "log out"},
    {"refresh", Refresh, "refresh [GAME]", "the same as moves"},
    {"resign", Resign, "resign", "resign your game"},
    {"set", Set, "set prompt TEXT", "make TEXT the prompt of your client"},
    {"shout", Shout, "shout TEXT", "send TEXT to every user logged in"},
    {"takeback", Takeback, "takeback [HALF-MOVES]", "ask to take moves back (1), or agree"},
    {"tell", Tell, "tell NAME TEXT", "send TEXT to NAME (\".\": the user you told last)"},
    {"who", Who, "who", "list the users logged in"},
};
// The help line of a move, which is no command word.
constexpr const char *kMoveHelp =
    "  H2-E2 [GAME]           make a move: square text, the game number";

// The command that the word names or begins; ambiguous gets the candidates when there are
// several.
const Command *FindCommand(std::string_view word, std::string &ambiguous) {
    std::string w = Lower(word);
    const Command *found = nullptr;
    int count = 0;
    for (const Command &c : kCommands) {
        std::string_view name = c.name;
        if (name == w) return &c;
        if (name.substr(0, w.size()) == w) {
            found = &c;
            ambiguous += (count++ ? ", " : "") + std::string(name);
        }
    }
    return count == 1 ? found : nullptr;
}

std::string HelpLine(const Command &c) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-22s %s", c.usage, c.help);
    return line;
}

void Help(Server &, Session &, std::string_view args, std::string &answer) {
    std::string_view rest;
    std::string_view word = FirstWord(args, rest);
    if (word.empty()) {
        Line(answer, "Commands (each may be shortened to an unambiguous beginning):");
        for (const Command &c : kCommands) Line(answer, HelpLine(c));
        Line(answer, kMoveHelp);
        return;
    }
    std::string ambiguous;
    const Command *c = FindCommand(word, ambiguous);
    if (!c)
        Line(answer,
             "help: No such command: " + WithoutMarks(word.substr(0, TextCut(word, 20))) + ".");
    else
        Line(answer, HelpLine(*c));
}

} // namespace

std::string_view FirstWord(std::string_view text, std::string_view &rest) {
    size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) {
        rest = {};
        return {};
    }
    text.remove_prefix(b);
    size_t e = text.find(' ');
    std::string_view word = text.substr(0, e);
    rest = e == std::string_view::npos ? std::string_view{} : text.substr(e);
    size_t r = rest.find_first_not_of(' ');
    rest = r == std::string_view::npos ? std::string_view{} : rest.substr(r);
    return word;
}

void RunCommand(Server &server, Session &s, std::string_view line) {
    std::string_view args;
    std::string_view word = FirstWord(line, args);
    std::string shown = WithoutMarks(word.substr(0, TextCut(word, 20)));
    std::string answer;
    if (shown.empty()) {
        // An empty line, or one made of the byte 1 alone: the prompt again.
    } else {
        std::string ambiguous;
        const Command *c = FindCommand(word, ambiguous);
        uint8_t from = 0, to = 0;
        if (ReadSquareMove(word, from, to)) {
            MoveCommand(server, s, word, args, answer);
        } else if (c) {
            c->run(server, s, args, answer);
            if (s.step == Step::Closing) return;
            if (s.hold != Hold::None) { // runs again once the recipient has read
                s.held_line = std::string(line);
                return;
            }
        } else if (!ambiguous.empty()) {
            Line(answer, "Ambiguous command: " + shown + " (" + ambiguous + ").");
        } else {
            Line(answer, "Unknown command: " + shown + ". Type help for a list of commands.");
        }
    }
    answer.append(kPrompt);
    Send(s, answer);
    s.held_since = {};
}
