// The game commands: match offers, moves, resign, draw, take-back, adjourn, observe, the lists.
#include "games.h"

#include "users.h"

#include <algorithm>
#include <cstdio>

namespace {

void Say(std::string &answer, std::string_view text) {
    answer.append(text);
    answer.append("\r\n");
}

// A decimal number of at most 9 digits.
bool ReadNumber(std::string_view word, long &value) {
    if (word.empty() || word.size() > 9) return false;
    value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The game number of a command: the only word of args; false (with a usage line) otherwise.
bool GameNumber(std::string_view args, const char *usage, long &number, std::string &answer) {
    std::string_view rest;
    std::string_view word = FirstWord(args, rest);
    if (ReadNumber(word, number) && rest.empty()) return true;
    Say(answer, usage);
    return false;
}

std::string Clock2(long long seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

std::string TimeText(int minutes, int increment) {
    return std::to_string(minutes) + (minutes == 1 ? " minute, " : " minutes, ") +
           std::to_string(increment) + (increment == 1 ? " second a move" : " seconds a move");
}

Session *Opponent(Game &g, const Session &s) {
    return g.red == &s ? g.black : g.red;
}

int SideOf(const Game &g, const Session &s) {
    return g.red == &s ? 1 : 0;
}

const char *SideWord(int side) {
    return side ? "red" : "black";
}

// The open offer from one user to another.
MatchOffer *FindOffer(GameTable &t, const Session *from, const Session *to) {
    for (MatchOffer &o : t.offers)
        if (o.from == from && o.to == to) return &o;
    return nullptr;
}

// The offer to s named by args (the only one to s when no name is given); none with a line.
MatchOffer *OfferTo(Server &server, Session &s, std::string_view args, const char *word,
                    std::string &answer) {
    GameTable &t = Games(server);
    std::string_view rest;
    std::string name(FirstWord(args, rest));
    std::string prefix = std::string(word) + ": ";
    if (!rest.empty() || (!name.empty() && !ValidName(name))) {
        Say(answer, prefix + "Usage: " + word + " NAME");
        return nullptr;
    }
    MatchOffer *found = nullptr;
    int count = 0;
    for (MatchOffer &o : t.offers)
        if (o.to == &s && (name.empty() || SameName(o.from->name, name))) {
            found = &o;
            count++;
        }
    if (count == 1) return found;
    if (count == 0 && name.empty())
        Say(answer, prefix + "You have no match offers.");
    else if (count == 0)
        Say(answer, prefix + "No match offer from " + name + ".");
    else
        Say(answer, prefix + "You have several match offers: " + word + " NAME.");
    return nullptr;
}

// The latest adjourned game between the two users.
Game *AdjournedBetween(Server &server, const Session &a, const Session &b) {
    Game *latest = nullptr;
    for (auto &g : Games(server).games) {
        if (!g || g->state != GameState::Adjourned) continue;
        bool pair =
            (Resumes(*g, 1, a) && Resumes(*g, 0, b)) || (Resumes(*g, 1, b) && Resumes(*g, 0, a));
        if (pair && (!latest || g->ended > latest->ended)) latest = g.get();
    }
    return latest;
}

// The game in play of s for resign, draw and take-back; none with a line.
Game *OwnGame(Server &server, Session &s, const char *word, std::string &answer) {
    GameClocks(server, Clock::now());
    Game *g = PlayingGame(server, s);
    if (!g) Say(answer, std::string(word) + ": You are not playing a game.");
    return g;
}

// The game of a list command: the number given, or the game s plays.
Game *ListedGame(Server &server, Session &s, std::string_view args, const char *word,
                 std::string &answer) {
    std::string prefix = std::string(word) + ": ";
    long number = 0;
    if (args.empty()) {
        if (Game *g = PlayingGame(server, s)) return g;
        Say(answer, prefix + "Usage: " + word + " GAME");
        return nullptr;
    }
    if (!GameNumber(args, (prefix + "Usage: " + word + " GAME").c_str(), number, answer))
        return nullptr;
    Game *g = FindGame(server, number);
    if (!g) Say(answer, prefix + "There is no game " + std::to_string(number) + ".");
    return g;
}

// The "moves:" and "refresh:" groups: the game's heading, then every event.
void EventGroup(Server &server, Session &s, std::string_view args, const char *word,
                std::string &answer) {
    GameClocks(server, Clock::now());
    Game *g = ListedGame(server, s, args, word, answer);
    if (!g) return;
    Clock::time_point now = Clock::now();
    std::string head = std::string(word) + ": " + GameHead(*g) + ": " + std::to_string(g->minutes) +
                       " " + std::to_string(g->increment) + ", " +
                       std::to_string(g->events.size()) + " events, ";
    if (g->state == GameState::Playing)
        head += "red " + Clock2(SecondsLeft(*g, 1, now)) + ", black " +
                Clock2(SecondsLeft(*g, 0, now)) + ", " + SideWord(ToMove(*g)) + " to move.";
    else
        head += g->result;
    Lines lines = {head};
    EventList(*g, lines);
    for (const std::string &l : lines) Say(answer, l);
}

} // namespace

void Match(Server &server, Session &s, std::string_view args, std::string &answer) {
    const char *usage = "match: Usage: match NAME [MINUTES [INCREMENT]]";
    std::string_view rest, more;
    std::string name(FirstWord(args, rest));
    long minutes = kDefaultMinutes, increment = 0;
    std::string_view m = FirstWord(rest, rest), i = FirstWord(rest, more);
    if (!ValidName(name) || (!m.empty() && !ReadNumber(m, minutes)) ||
        (!i.empty() && !ReadNumber(i, increment)) || !more.empty()) {
        Say(answer, usage);
        return;
    }
    if (minutes > kMaxMinutes || increment > kMaxIncrement) {
        Say(answer, "match: At most " + std::to_string(kMaxMinutes) + " minutes and " +
                        std::to_string(kMaxIncrement) + " seconds a move.");
        return;
    }
    if (minutes == 0 && increment == 0) {
        Say(answer, "match: A game needs time: MINUTES or INCREMENT above 0.");
        return;
    }
    Session *to = FindReady(server, name);
    if (!to) {
        Say(answer, "match: " + name + " is not logged in.");
        return;
    }
    if (to == &s) {
        Say(answer, "match: You cannot play yourself.");
        return;
    }
    GameClocks(server, Clock::now());
    if (Game *g = PlayingGame(server, s)) {
        Say(answer, "match: You are playing game " + std::to_string(g->number) + ".");
        return;
    }
    if (Game *g = PlayingGame(server, *to)) {
        Say(answer, "match: " + to->name + " is playing game " + std::to_string(g->number) + ".");
        return;
    }
    if (!MayMessage(server, s, *to, "match", "no offer sent.", answer)) return;
    GameTable &t = Games(server);
    MatchOffer offer{&s, to, int(minutes), int(increment), 0};
    std::string terms;
    int my_side = 1;
    Game *adjourned = m.empty() ? AdjournedBetween(server, s, *to) : nullptr;
    if (Game *g = adjourned) {
        // Without times, an adjourned game between the two is resumed with its times and sides.
        offer = {&s, to, g->minutes, g->increment, g->number};
        my_side = SameName(g->red_name, s.name) ? 1 : 0;
        terms = "resume game " + std::to_string(g->number) + " (" +
                TimeText(g->minutes, g->increment) + ")";
    } else {
        terms = TimeText(int(minutes), int(increment));
    }
    if (MatchOffer *old = FindOffer(t, &s, to))
        *old = offer;
    else
        t.offers.push_back(offer);
    DeliverLines(*to,
                 {"Match offer from " + s.name + ": " + terms + ", you play " +
                  SideWord(1 - my_side) + ". Type accept " + s.name + " or decline " + s.name +
                  "."},
                 &s);
    Say(answer, "match: Offer sent to " + to->name + ": " + terms + ", you play " +
                    SideWord(my_side) + ".");
}

void Accept(Server &server, Session &s, std::string_view args, std::string &answer) {
    MatchOffer *o = OfferTo(server, s, args, "accept", answer);
    if (!o) return;
    MatchOffer offer = *o;
    Session &from = *offer.from;
    if (from.step != Step::Ready || from.dead) {
        Say(answer, "accept: " + from.name + " is not logged in.");
        return;
    }
    GameClocks(server, Clock::now());
    if (Game *g = PlayingGame(server, s)) {
        Say(answer, "accept: You are playing game " + std::to_string(g->number) + ".");
        return;
    }
    if (Game *g = PlayingGame(server, from)) {
        Say(answer, "accept: " + from.name + " is playing game " + std::to_string(g->number) + ".");
        return;
    }
    Game *g = nullptr;
    Clock::time_point now = Clock::now();
    if (offer.resume) {
        g = FindGame(server, offer.resume);
        if (!g || g->state != GameState::Adjourned || AdjournedBetween(server, s, from) != g) {
            std::erase_if(Games(server).offers,
                          [&](const MatchOffer &x) { return x.from == &from && x.to == &s; });
            Say(answer, "accept: The adjourned game " + std::to_string(offer.resume) +
                            " is no longer kept.");
            return;
        }
        bool from_red = SameName(g->red_name, from.name);
        ResumeGame(*g, from_red ? from : s, from_red ? s : from, now);
    } else {
        g = NewGame(server, from, s, offer.minutes, offer.increment, now);
        if (!g) {
            Say(answer, "accept: Every game number is in use: please try again later.");
            return;
        }
    }
    // Both play now: their other offers are void.
    std::erase_if(Games(server).offers, [&](const MatchOffer &x) {
        return x.from == &s || x.to == &s || x.from == &from || x.to == &from;
    });
    Broadcast(*g, CreationLines(*g, now), &s, answer);
}

void Decline(Server &server, Session &s, std::string_view args, std::string &answer) {
    MatchOffer *o = OfferTo(server, s, args, "decline", answer);
    if (!o) return;
    Session &from = *o->from;
    std::erase_if(Games(server).offers,
                  [&](const MatchOffer &x) { return x.from == &from && x.to == &s; });
    DeliverLines(from, {"Match offer declined by " + s.name + "."});
    Say(answer, "decline: Match offer of " + from.name + " declined.");
}

void Resign(Server &server, Session &s, std::string_view, std::string &answer) {
    Game *g = OwnGame(server, s, "resign", answer);
    if (!g) return;
    int side = SideOf(*g, s);
    ChargeClock(*g, Clock::now());
    std::string who = side ? "Red" : "Black", other = side ? "Black" : "Red";
    EndGame(server, *g, GameState::Over, GameHead(*g) + " " + who + " has resigned.",
            other + " wins: " + who + " resigned.", &s, answer);
}

void Draw(Server &server, Session &s, std::string_view, std::string &answer) {
    Game *g = OwnGame(server, s, "draw", answer);
    if (!g) return;
    Session *other = Opponent(*g, s);
    if (g->draw_by == other) {
        ChargeClock(*g, Clock::now());
        EndGame(server, *g, GameState::Over, GameHead(*g) + " draw.", "Draw agreed.", &s, answer);
        return;
    }
    if (g->draw_by == &s) {
        Say(answer, "draw: You have offered a draw already.");
        return;
    }
    g->draw_by = &s;
    DeliverLines(*other, {"Draw offered by " + s.name + " in game " + std::to_string(g->number) +
                          ": type draw to accept."});
    Say(answer, "draw: Draw offer sent to " + other->name + ".");
}

void Takeback(Server &server, Session &s, std::string_view args, std::string &answer) {
    Game *g = OwnGame(server, s, "takeback", answer);
    if (!g) return;
    Session *other = Opponent(*g, s);
    Clock::time_point now = Clock::now();
    if (g->takeback_by == other) {
        Lines lines;
        TakeBack(*g, g->takeback_count, now, lines);
        if (!EndIfOver(server, *g, &s, answer, lines)) Broadcast(*g, lines, &s, answer);
        return;
    }
    long count = 1;
    if (!args.empty() && !GameNumber(args, "takeback: Usage: takeback [HALF-MOVES]", count, answer))
        return;
    long made = long(g->line.size()), room = long(kMaxEvents - g->events.size());
    if (made == 0) {
        Say(answer, "takeback: There is no move to take back.");
        return;
    }
    if (count < 1 || count > made) {
        Say(answer,
            "takeback: Between 1 and " + std::to_string(made) + " half-moves can be taken back.");
        return;
    }
    if (count > room) {
        Say(answer,
            "takeback: The move list has room for " + std::to_string(room) + " more events.");
        return;
    }
    if (!MayMessage(server, s, *other, "takeback", "no request sent.", answer)) return;
    g->takeback_by = &s;
    g->takeback_count = int(count);
    DeliverLines(*other,
                 {"Takeback of " + std::to_string(count) + " half-move" + (count == 1 ? "" : "s") +
                  " requested by " + s.name + " in game " + std::to_string(g->number) +
                  ": type takeback to accept."},
                 &s);
    Say(answer, "takeback: Takeback request sent to " + other->name + ".");
}

void Adjourn(Server &server, Session &s, std::string_view args, std::string &answer) {
    GameClocks(server, Clock::now());
    Game *g = nullptr;
    if (args.empty()) {
        g = PlayingGame(server, s);
        if (!g) {
            Say(answer, "adjourn: You are not playing a game.");
            return;
        }
    } else {
        long number = 0;
        if (!GameNumber(args, "adjourn: Usage: adjourn [GAME]", number, answer)) return;
        g = FindGame(server, number);
        if (!g || g->state != GameState::Playing || (g->red != &s && g->black != &s)) {
            Say(answer, "adjourn: You are not playing game " + std::to_string(number) + ".");
            return;
        }
    }
    ChargeClock(*g, Clock::now());
    EndGame(server, *g, GameState::Adjourned, GameHead(*g) + " has been adjourned.", "Adjourned.",
            &s, answer);
}

void Observe(Server &server, Session &s, std::string_view args, std::string &answer) {
    long number = 0;
    if (!GameNumber(args, "observe: Usage: observe GAME", number, answer)) return;
    GameClocks(server, Clock::now());
    Game *g = FindGame(server, number);
    std::string n = std::to_string(number);
    if (!g) {
        Say(answer, "observe: There is no game " + n + ".");
        return;
    }
    auto at = std::find(g->observers.begin(), g->observers.end(), &s);
    if (at != g->observers.end()) {
        g->observers.erase(at);
        Say(answer, "observe: " + GameHead(*g) + " removed from your observation list.");
        return;
    }
    if (g->state != GameState::Playing) {
        Say(answer, "observe: The game " + n + " is over: look " + n + " shows it.");
        return;
    }
    if (g->red == &s || g->black == &s) {
        Say(answer, "observe: You play game " + n + ".");
        return;
    }
    g->observers.push_back(&s);
    Clock::time_point now = Clock::now();
    Lines lines = {"observe: " + GameHead(*g) + " added to your observation list. " +
                   std::to_string(g->events.size()) + " " +
                   (g->events.empty() ? std::string("none") : g->events.back()) + " " +
                   GameTail(*g, now)};
    EventList(*g, lines);
    for (const std::string &l : lines) Say(answer, l);
}

void Moves(Server &server, Session &s, std::string_view args, std::string &answer) {
    EventGroup(server, s, args, "moves", answer);
}

void Refresh(Server &server, Session &s, std::string_view args, std::string &answer) {
    EventGroup(server, s, args, "refresh", answer);
}

void Look(Server &server, Session &s, std::string_view args, std::string &answer) {
    GameClocks(server, Clock::now());
    Game *g = ListedGame(server, s, args, "look", answer);
    if (!g) return;
    Say(answer,
        "look: Game: " + g->red_name + "." + g->black_name + ". " + std::to_string(g->number));
    for (size_t k = 0; k < g->line.size(); k++)
        Say(answer,
            NumberedLine(k + 1, SquareText(g->line[k].from) + "-" + SquareText(g->line[k].to)));
    Say(answer, "Date: " + g->date + " " +
                    (g->state == GameState::Playing ? std::string("In play.") : g->result));
}

void ListGames(Server &server, Session &, std::string_view, std::string &answer) {
    GameClocks(server, Clock::now());
    Clock::time_point now = Clock::now();
    // Columns that fit the client's output window with names of usual length.
    const char *playing_row = "  %4d %-27s %-7s %6s %7s %6zu %-7s %4zu";
    const char *kept_row = "  %4d %-27s %s";
    Lines playing, kept;
    char line[200];
    for (auto &g : Games(server).games) {
        if (!g) continue;
        std::string players = g->red_name + " vs. " + g->black_name;
        if (g->state == GameState::Playing) {
            std::string time = std::to_string(g->minutes) + " " + std::to_string(g->increment);
            std::snprintf(line, sizeof line, playing_row, g->number, players.c_str(), time.c_str(),
                          Clock2(SecondsLeft(*g, 1, now)).c_str(),
                          Clock2(SecondsLeft(*g, 0, now)).c_str(), g->line.size(),
                          SideWord(ToMove(*g)), g->observers.size());
            playing.push_back(line);
        } else {
            std::snprintf(line, sizeof line, kept_row, g->number, players.c_str(),
                          g->result.c_str());
            kept.push_back(line);
        }
    }
    if (playing.empty()) {
        Say(answer, "No games in play.");
    } else {
        Say(answer, std::to_string(playing.size()) + " game" + (playing.size() == 1 ? "" : "s") +
                        " in play:");
        std::snprintf(line, sizeof line, "  %4s %-27s %-7s %6s %7s %6s %-7s %4s", "Game", "Players",
                      "Time", "Red", "Black", "Moves", "To move", "Obs.");
        Say(answer, line);
    }
    for (const std::string &l : playing) Say(answer, l);
    if (kept.empty()) return;
    Say(answer, std::to_string(kept.size()) + " game" + (kept.size() == 1 ? "" : "s") +
                    " kept (look GAME shows one):");
    std::snprintf(line, sizeof line, "  %4s %-27s %s", "Game", "Players", "Result");
    Say(answer, line);
    for (const std::string &l : kept) Say(answer, l);
}

void MoveCommand(Server &server, Session &s, std::string_view move, std::string_view args,
                 std::string &answer) {
    uint8_t from = 0, to = 0;
    ReadSquareMove(move, from, to);
    std::string text = SquareText(from) + "-" + SquareText(to);
    Clock::time_point now = Clock::now();
    GameClocks(server, now);
    std::string_view rest;
    std::string_view word = FirstWord(args, rest);
    Game *g = nullptr;
    if (word.empty()) {
        g = PlayingGame(server, s);
        if (!g) {
            Say(answer, "You are not playing a game. A move is its square text and the game "
                        "number, for example H2-E2 12.");
            return;
        }
    } else {
        long number = 0;
        if (!ReadNumber(word, number) || !rest.empty()) {
            Say(answer, "Usage: MOVE [GAME], for example H2-E2 12.");
            return;
        }
        g = FindGame(server, number);
        if (!g) {
            Say(answer, "Game " + std::to_string(number) + " ? vs. ? refused " + text +
                            ": there is no such game.");
            return;
        }
    }
    const char *refusal = nullptr;
    Lines lines;
    if (g->state != GameState::Playing)
        refusal = "the game is over.";
    else if (g->red != &s && g->black != &s)
        refusal = "you do not play in this game.";
    else if (SideOf(*g, s) != ToMove(*g))
        refusal = "it is not your move.";
    else if (!PlayMove(*g, from, to, now, lines))
        refusal = "illegal move.";
    if (refusal) {
        Say(answer, GameHead(*g) + " refused " + text + ": " + refusal);
        return;
    }
    if (!EndIfOver(server, *g, &s, answer, lines)) Broadcast(*g, lines, &s, answer);
}
