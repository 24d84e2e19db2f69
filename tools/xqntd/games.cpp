// The server's games: numbers and kept records, the rules on each board, clocks, event lines.
#include "games.h"

#include "log.h"
#include "users.h"

#include "gamemodel/board_tables.h"
#include "gamemodel/legal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

long long Milliseconds(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

std::string Today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
    return day;
}

const char *SideName(int side) {
    return side ? "Red" : "Black";
}

// The legal moves of side s (1 red, 0 black) on the board, with the project's rules.
int LegalMoves(uint8_t *board, int s, NODE *list) {
    sta = board;
    FillPosit();
    xqnt_deep = 0;
    node_gp = list;
    XQNTGenerateMove(s);
    return XQNTFilterMove(list, xqnt_total_move, s);
}

bool InCheck(uint8_t *board, int s) {
    sta = board;
    FillPosit();
    return XQNTKingAttacked(posit[s ? 17 : 1], s) != 0;
}

// Time left of the side to move at now, in milliseconds (negative once it has run out).
long long LeftToMove(const Game &g, Clock::time_point now) {
    return (ToMove(g) ? g.red_ms : g.black_ms) - Milliseconds(now - g.turn_start);
}

// A free game number of first..last, the one after the number given last first, so that
// numbers come back as late as possible. With all held, the oldest finished record (then the
// oldest adjourned one) gives up its number; 0 when every number belongs to a game in play.
int FreeNumber(GameTable &t, int first, int last) {
    int count = last - first + 1;
    if (count <= 0) return 0;
    int start = t.last_number >= first && t.last_number <= last ? t.last_number - first + 1 : 0;
    for (int k = 0; k < count; k++) {
        int n = first + (start + k) % count;
        if (!t.games[size_t(n)]) return n;
    }
    for (GameState kind : {GameState::Over, GameState::Adjourned}) {
        int oldest = 0;
        for (int n = first; n <= last; n++)
            if (t.games[size_t(n)]->state == kind &&
                (!oldest || t.games[size_t(n)]->ended < t.games[size_t(oldest)]->ended))
                oldest = n;
        if (oldest) {
            Log("game %d: record dropped for a new game", oldest);
            t.games[size_t(oldest)].reset();
            return oldest;
        }
    }
    return 0;
}

// A number the client follows when one can be had, else a higher one.
int FreeNumber(GameTable &t) {
    int low = std::min(kClientGames, t.max_games);
    int n = FreeNumber(t, 1, low);
    return n ? n : FreeNumber(t, low + 1, t.max_games);
}

std::string EventLine(const Game &g, Clock::time_point now) {
    return GameHead(g) + " " + std::to_string(g.events.size()) + " " + g.events.back() + " " +
           GameTail(g, now);
}

// The end that the position brings: checkmate, stalemate, or a full event list.
bool Outcome(Game &g, std::string &end_line, std::string &result) {
    int s = ToMove(g);
    NODE list[kMaxNode];
    if (LegalMoves(g.board, s, list) == 0) {
        const char *how = InCheck(g.board, s) ? "checkmated." : "stalemated.";
        end_line = GameHead(g) + " " + SideName(s) + " has been " + how;
        result = std::string(SideName(1 - s)) + " wins: " + SideName(s) + " " + how;
        return true;
    }
    if (g.events.size() >= kMaxEvents) {
        end_line = GameHead(g) + " draw.";
        result = "Draw: the move list is full.";
        return true;
    }
    return false;
}

} // namespace

GameTable &Games(Server &server) {
    if (!server.games) {
        server.games = std::make_shared<GameTable>();
        server.games->max_games = std::clamp(server.options.max_games, kClientGames, kMaxGames);
        server.games->games.resize(size_t(server.games->max_games) + 1);
    }
    return *server.games;
}

Game *FindGame(Server &server, long number) {
    if (number < 1 || number > Games(server).max_games) return nullptr;
    return Games(server).games[size_t(number)].get();
}

Game *PlayingGame(Server &server, const Session &s) {
    for (auto &g : Games(server).games)
        if (g && g->state == GameState::Playing && (g->red == &s || g->black == &s)) return g.get();
    return nullptr;
}

Game *NewGame(Server &server, Session &red, Session &black, int minutes, int increment,
              Clock::time_point now) {
    GameTable &t = Games(server);
    int n = FreeNumber(t);
    if (!n) return nullptr;
    auto g = std::make_unique<Game>();
    g->number = n;
    g->red_name = red.name;
    g->black_name = black.name;
    g->red_login = red.registered ? 0 : red.number;
    g->black_login = black.registered ? 0 : black.number;
    g->minutes = minutes;
    g->increment = increment;
    // Without minutes each side starts with one increment.
    g->red_ms = g->black_ms = minutes ? minutes * 60000LL : increment * 1000LL;
    std::memcpy(g->board, init_state, sizeof g->board);
    g->date = Today();
    ResumeGame(*g, red, black, now);
    t.last_number = n;
    t.games[size_t(n)] = std::move(g);
    Log("game %d: %s vs. %s created (%d %d)", n, red.name.c_str(), black.name.c_str(), minutes,
        increment);
    return t.games[size_t(n)].get();
}

void ResumeGame(Game &g, Session &red, Session &black, Clock::time_point now) {
    g.state = GameState::Playing;
    g.red = &red;
    g.black = &black;
    g.result.clear();
    g.draw_by = g.takeback_by = nullptr;
    g.turn_start = now;
}

int ToMove(const Game &g) {
    return g.line.size() % 2 == 0 ? 1 : 0;
}

long long SecondsLeft(const Game &g, int side, Clock::time_point now) {
    long long ms = side ? g.red_ms : g.black_ms;
    if (g.state == GameState::Playing && side == ToMove(g)) ms = LeftToMove(g, now);
    return ms > 0 ? ms / 1000 : 0;
}

bool ReadSquareMove(std::string_view text, uint8_t &from, uint8_t &to) {
    if (text.size() != 5 || text[2] != '-') return false;
    int squares[2];
    for (int k = 0; k < 2; k++) {
        char file = text[k * 3], rank = text[k * 3 + 1];
        if (file >= 'a' && file <= 'i') file = char(file - 'a' + 'A');
        if (file < 'A' || file > 'I' || rank < '0' || rank > '9') return false;
        squares[k] = (9 - (rank - '0')) * 9 + (file - 'A');
    }
    from = uint8_t(squares[0]);
    to = uint8_t(squares[1]);
    return true;
}

std::string SquareText(int square) {
    return {char('A' + square % 9), char('0' + 9 - square / 9)};
}

std::string GameHead(const Game &g) {
    return "Game " + std::to_string(g.number) + " " + g.red_name + " vs. " + g.black_name;
}

std::string GameTail(const Game &g, Clock::time_point now) {
    char tail[96];
    std::snprintf(tail, sizeof tail, "%lld %lld %d 0 0 %zu", SecondsLeft(g, 1, now),
                  SecondsLeft(g, 0, now), g.increment, g.observers.size());
    return tail;
}

Lines CreationLines(const Game &g, Clock::time_point now) {
    Lines lines = {GameHead(g) + " created. " + std::to_string(g.events.size()) + " " +
                   (g.events.empty() ? std::string("none") : g.events.back()) + " " +
                   GameTail(g, now)};
    EventList(g, lines);
    return lines;
}

void EventList(const Game &g, Lines &lines) {
    for (size_t k = 0; k < g.events.size(); k++) lines.push_back(NumberedLine(k + 1, g.events[k]));
}

std::string NumberedLine(size_t k, std::string_view move) {
    char line[32];
    std::snprintf(line, sizeof line, "(%zu) %.*s", k, int(move.size()), move.data());
    return line;
}

bool Resumes(const Game &g, int side, const Session &s) {
    int login = side ? g.red_login : g.black_login;
    const std::string &name = side ? g.red_name : g.black_name;
    return SameName(name, s.name) && (login ? login == s.number : s.registered);
}

void DeliverLines(Session &s, const Lines &lines, const Session *from) {
    if (s.step != Step::Ready || s.dead) return;
    std::string text = "\r\n";
    for (const std::string &l : lines) {
        text.append(l, 0, TextCut(l, kMaxDelivered));
        text.append("\r\n");
    }
    text.append(kPrompt);
    SendFrom(s, from, text);
}

void Broadcast(Game &g, const Lines &lines, const Session *actor, std::string &answer) {
    std::vector<Session *> to = {g.red, g.black};
    to.insert(to.end(), g.observers.begin(), g.observers.end());
    for (Session *r : to) {
        if (!r) continue;
        if (r != actor) {
            DeliverLines(*r, lines);
            continue;
        }
        for (const std::string &l : lines) answer.append(l).append("\r\n");
    }
}

void ChargeClock(Game &g, Clock::time_point now) {
    if (g.state != GameState::Playing) return;
    (ToMove(g) ? g.red_ms : g.black_ms) = LeftToMove(g, now);
    g.turn_start = now;
}

bool PlayMove(Game &g, uint8_t from, uint8_t to, Clock::time_point now, Lines &lines) {
    int s = ToMove(g);
    NODE list[kMaxNode];
    int n = LegalMoves(g.board, s, list);
    bool legal = false;
    for (int i = 0; i < n && !legal; i++)
        legal = list[i].mv.f_pos == from && list[i].mv.t_pos == to;
    if (!legal) return false;
    ChargeClock(g, now);
    (s ? g.red_ms : g.black_ms) += g.increment * 1000LL;
    g.line.push_back({from, to, g.board[to]});
    g.board[to] = g.board[from];
    g.board[from] = 0;
    g.events.push_back(SquareText(from) + "-" + SquareText(to));
    // A move closes the open take-back request, and the draw offer of the other side.
    Session *mover = s ? g.red : g.black;
    g.takeback_by = nullptr;
    if (g.draw_by != mover) g.draw_by = nullptr;
    lines.push_back(EventLine(g, now));
    return true;
}

void TakeBack(Game &g, int count, Clock::time_point now, Lines &lines) {
    ChargeClock(g, now);
    for (int k = 0; k < count && !g.line.empty() && g.events.size() < kMaxEvents; k++) {
        PlayedMove m = g.line.back();
        g.line.pop_back();
        g.board[m.from] = g.board[m.to];
        g.board[m.to] = m.taken;
        g.events.push_back("undo");
        lines.push_back(EventLine(g, now));
    }
    g.takeback_by = g.draw_by = nullptr;
}

void EndGame(Server &server, Game &g, GameState state, const std::string &end_line,
             const std::string &result, const Session *actor, std::string &answer, Lines before) {
    before.push_back(end_line);
    Broadcast(g, before, actor, answer);
    g.state = state;
    g.result = result;
    g.ended = ++Games(server).end_count;
    g.red = g.black = g.draw_by = g.takeback_by = nullptr;
    g.observers.clear();
    Log("game %d: %s vs. %s: %s", g.number, g.red_name.c_str(), g.black_name.c_str(),
        result.c_str());
}

bool EndIfOver(Server &server, Game &g, const Session *actor, std::string &answer,
               const Lines &lines) {
    std::string end_line, result;
    if (!Outcome(g, end_line, result)) return false;
    EndGame(server, g, GameState::Over, end_line, result, actor, answer, lines);
    return true;
}

void GameClocks(Server &server, Clock::time_point now) {
    if (!server.games) return;
    for (auto &p : server.games->games) {
        if (!p || p->state != GameState::Playing || LeftToMove(*p, now) > 0) continue;
        Game &g = *p;
        int s = ToMove(g);
        ChargeClock(g, now);
        (s ? g.red_ms : g.black_ms) = 0;
        std::string unused;
        EndGame(server, g, GameState::Over,
                GameHead(g) + " " + SideName(s) + " has run out of time.",
                std::string(SideName(1 - s)) + " wins: " + SideName(s) + " ran out of time.",
                nullptr, unused);
    }
}

int GameTimeout(Server &server, Clock::time_point now) {
    if (!server.games) return -1;
    long long soonest = -1;
    for (auto &g : server.games->games) {
        if (!g || g->state != GameState::Playing) continue;
        long long left = std::max<long long>(0, LeftToMove(*g, now)) + 1;
        if (soonest < 0 || left < soonest) soonest = left;
    }
    return soonest < 0 ? -1 : int(std::min<long long>(soonest, 24 * 3600 * 1000LL));
}

void LeaveGames(Server &server, Session &s) {
    if (!server.games) return;
    GameTable &t = *server.games;
    std::erase_if(t.offers, [&](const MatchOffer &o) { return o.from == &s || o.to == &s; });
    Clock::time_point now = Clock::now();
    for (auto &p : t.games) {
        if (!p) continue;
        std::erase(p->observers, &s);
        if (p->state == GameState::Playing && (p->red == &s || p->black == &s)) {
            ChargeClock(*p, now);
            std::string unused;
            EndGame(server, *p, GameState::Adjourned, GameHead(*p) + " has been adjourned.",
                    "Adjourned.", &s, unused);
        }
        // A guest's adjourned games can no longer be resumed once the guest has gone (anyone
        // may take the name): they are kept as finished records.
        if (p->state == GameState::Adjourned && !s.registered &&
            (p->red_login == s.number || p->black_login == s.number))
            p->state = GameState::Over;
    }
}
