// Following the server's games: the "Game " lines (creation, moves and take-backs, the ends),
// the look, observe, moves and refresh line groups, server moves in square text, handicap
// lines, the game clocks, and the user's own moves on a game played on the server.
//
// Every field of a server line is read with bounds: names into their fields, numbers within
// a range; a line whose fields do not read is shown and changes nothing.
#include "connection/game_tracking.h"
#include "gamelibrary/game_text_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "connection/line_reader.h"
#include "connection/login.h"
#include "connection/main_loop.h"
#include "connection/server_move.h"
#include "devices/game_sounds.h"
#include "devices/input.h"
#include "gamemodel/board_window.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "gamemodel/user_play.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"
#include "shared/big5_cut.h"
#include "shared/pubvar.h"
#include "shared/text_words.h"

// The open games let the tracking go of a record they release, and the board sends the user's
// moves through it.
static const bool tracking_wired =
    (game_record_freed = GameRecordFreed, send_user_move = SendUserMove, true);

namespace {

constexpr int kNameMax = 15;          // characters kept of a player's name
constexpr int kMaxServerGame = 127;   // the highest server game number a record can hold
constexpr long kMaxCount = 30000;     // the highest move count read
constexpr long kMaxSeconds = 9999999; // the largest clock value read (seconds)
constexpr long kMaxRating = 9999;     // the largest rating read (either sign)

// ---- Reading the fields of a line ----

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Tokens of a text cut at blanks, tabs, CR and LF, without changing the text.
struct Cutter {
    const char *p;
    // The next token into [*start, *start + *len); false when none is left.
    bool Next(const char **start, int *len) {
        while (*p && IsBlank(*p)) p++;
        if (!*p) return false;
        *start = p;
        while (*p && !IsBlank(*p)) p++;
        *len = (int)(p - *start);
        return true;
    }
    // The next token as a string of at most cap - 1 bytes (cut on a character boundary).
    bool Next(char *out, int cap) {
        const char *s;
        int n;
        if (!Next(&s, &n)) return false;
        CopyCut(out, cap, s, n);
        return true;
    }
    static void CopyCut(char *out, int cap, const char *s, int n);
};

void Cutter::CopyCut(char *out, int cap, const char *s, int n) {
    int k = WholeCharacters(s, n, cap - 1);
    std::memcpy(out, s, (size_t)k);
    out[k] = 0;
}

// A decimal number (an optional '-' and digits) in lo..hi.
bool ReadNumber(const char *s, int n, long lo, long hi, long *out) {
    if (n <= 0 || n > 12) return false;
    int i = s[0] == '-' ? 1 : 0;
    if (i == n) return false;
    long v = 0;
    for (; i < n; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    if (s[0] == '-') v = -v;
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

// The next token as a number in lo..hi. A missing token leaves *out (the default) and counts
// as read; a token that is not such a number does not.
bool NextNumber(Cutter &c, long lo, long hi, long *out) {
    const char *s;
    int n;
    if (!c.Next(&s, &n)) return true;
    return ReadNumber(s, n, lo, hi, out);
}

bool AllDigits(const char *s, int n) {
    for (int i = 0; i < n; i++)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

bool TokenIs(const char *s, int n, const char *word) {
    return (int)std::strlen(word) == n && std::strncmp(s, word, (size_t)n) == 0;
}

// A player's name into its record field, cut to kNameMax characters.
void SetName(char (&field)[17], const char *s, int n) {
    Cutter::CopyCut(field, kNameMax + 1, s, n);
}

// The user is this player: the whole name is the login name.
bool IsMe(const char *name) {
    return my_name[0] && std::strcmp(name, my_name) == 0;
}

long NotBelowZero(long t) {
    return t < 0 ? 0 : t;
}

// The values that follow a game's announcement: move count, move text, red time, black time,
// increment, red rating, black rating, observer count. Missing values read as 0.
struct Announcement {
    long count = 0, red_time = 0, black_time = 0, increment = 0;
    long red_rating = 0, black_rating = 0, observers = 0;
    bool Read(Cutter c) {
        char move[8];
        return NextNumber(c, 0, kMaxCount, &count) && (c.Next(move, sizeof move) || true) &&
               NextNumber(c, -kMaxSeconds, kMaxSeconds, &red_time) &&
               NextNumber(c, -kMaxSeconds, kMaxSeconds, &black_time) &&
               NextNumber(c, -kMaxSeconds, kMaxSeconds, &increment) &&
               NextNumber(c, -kMaxRating, kMaxRating, &red_rating) &&
               NextNumber(c, -kMaxRating, kMaxRating, &black_rating) &&
               NextNumber(c, 0, kMaxCount, &observers);
    }
    void Store(GAME *gp) const {
        gp->red_time = (int32_t)NotBelowZero(red_time);
        gp->black_time = (int32_t)NotBelowZero(black_time);
        gp->red_rating = (int16_t)red_rating;
        gp->black_rating = (int16_t)black_rating;
    }
};

// The head of a game line: "Game", the number, the red name, a word, the black name.
struct GameHead {
    long number = 0;       // the server's game number (0 when out of range)
    bool numbered = false; // the second token is a number
    char red[17] = "", black[17] = "";
    bool black_is_me = false; // the whole black name is the login name
    // Reads the head; false when the line is too short for one.
    bool Read(Cutter &c) {
        const char *s;
        int n;
        if (!c.Next(&s, &n)) return false; // "Game"
        if (!c.Next(&s, &n)) return false;
        numbered = AllDigits(s, n);
        if (!numbered) return true;
        long v;
        number = ReadNumber(s, n, 1, kMaxServerGame, &v) ? v : 0;
        if (!c.Next(&s, &n)) return false;
        SetName(red, s, n);
        if (!c.Next(&s, &n) || !c.Next(&s, &n)) return false;
        NoteName(black, &black_is_me, s, n);
        return true;
    }

  private:
    static void NoteName(char (&field)[17], bool *me, const char *s, int n) {
        char whole[kHeadMax + 1];
        std::memcpy(whole, s, (size_t)n);
        whole[n] = 0;
        *me = IsMe(whole);
        SetName(field, s, n);
    }
};

void GameNotFound() {
    InsertHistory("Game not found: please set client on or try it again", 12);
}

// The held server game numbered n (1..127), or none.
GAME *FindServerGame(long n) {
    return n >= 1 && n <= kMaxServerGame ? FindGame((int)n) : nullptr;
}

// ---- The user's moves in flight ----

// A move of the user's sent to the server and shown, not yet counted as a server event.
struct PendingMove {
    GAME *gp = nullptr; // the game, or none
    int number = 0;     // its server number when sent
    MOVE move{};        // the squares
};
PendingMove pending[kMaxGames];

PendingMove *PendingOf(GAME *gp) {
    for (PendingMove &p : pending)
        if (p.gp == gp && gp && gp->use && gp->game == p.number) return &p;
    return nullptr;
}

// Takes the user's unconfirmed move back off the server's position (and the shown one when it
// stands there); the entry stays in the list as a variation, like a take-back's.
void RollBack(PendingMove *p) {
    GAME *gp = p->gp;
    p->gp = nullptr;
    int c = gp->xqnt_entry_now;
    if (c <= 0 || !IsMove(gp->entry[c])) return;
    MOVE m = gp->entry[c].move;
    bool shown_there = gp->entry_now == c;
    gp->xqnt_entry_now = (int16_t)PreviousMove(gp, c - 1);
    gp->xqnt_no--;
    gp->xqnt_state[m.f_pos] = m.f_pce;
    gp->xqnt_state[m.t_pos] = m.t_pce;
    if (shown_there) ToHere(gp, gp->xqnt_entry_now);
    ShowGameStatus(gp, 1);
}

// A server event for gp: the confirmation of the user's move in flight, or something else,
// before which that move is taken back. False when the event is that move (nothing to apply).
bool SettlePending(GAME *gp, const char *text) {
    PendingMove *p = PendingOf(gp);
    if (!p) return true;
    MOVE m;
    if (ReadServerMove(text, &m) && m.f_pos == p->move.f_pos && m.t_pos == p->move.t_pos) {
        p->gp = nullptr;
        gp->total_xqnt_no++;
        ShowGameStatus(gp, 1);
        return false;
    }
    RollBack(p);
    return true;
}

// ---- The ends of games ----

// Games whose "Game Over" question waits for the main loop, by record slot.
GAME *game_over[kMaxGames];
// The server's word on how each of those games ended ("Game 12: Red has resigned."), shown in
// the question.
char game_over_line[kMaxGames][kHeadMax + 1];

// An ended game that stays open: it keeps no live number, so that a new game of the same
// number cannot change it, and its clocks stop.
void KeepEnded(GAME *gp) {
    gp->type = 2;
    if (gp->game > 0) gp->game = (int8_t)-gp->game;
    if (PendingMove *p = PendingOf(gp)) p->gp = nullptr;
    if (premove_gp == gp) premove_gp = nullptr;
    ShowGameKeepingCarried(gp);
    ShowGameStatus(gp, 1);
}

// how: the text after the players' names in the end line ("Red has resigned.").
void GameEnded(GAME *gp, bool adjourned, const char *how) {
    const int number = gp->game;
    PlayGameSound(GameSound::kEnd);
    if (adjourned || gp->use == 1 || setup.prompt_game_over == 0) {
        FreeGame(gp);
        return;
    }
    KeepEnded(gp);
    if (edit_game || gp->board_no < 0 || gp->board_no >= kMaxGames) return;
    game_over[gp->board_no] = gp;
    char *line = game_over_line[gp->board_no];
    std::snprintf(line, sizeof game_over_line[0], "Game %d: %s", number, SkipBlank(how));
    line[std::strcspn(line, "\r\n")] = 0;
}

// ---- The name question ----

// The server announced a game of the user before the client knew the login name.
void AskName(const char *red, const char *black) {
    login = 5;
    InsertHistory("XQCLIENT did not catch your login name from XQNT!", 12);
    Beep();
    char question[64];
    std::snprintf(question, sizeof question, "Is your name  %s ?", red);
    // The lines read meanwhile are held: this line is still being handled.
    network_hold++;
    int yes = Response(300, 200, question, 1, 0);
    network_hold--;
    std::snprintf(my_name, sizeof my_name, "%s", yes ? red : black);
    ArgHis(11, "Your name is  %s  now.", my_name);
}

// The game record of a new server game, filled from the announcement; none when refused.
GAME *NewServerGame(const GameHead &h, const Announcement &a, int type) {
    if (h.number == 0) {
        GameNotFound();
        return nullptr;
    }
    GAME *gp = AllocGame();
    if (!gp) return nullptr;
    gp->read_game_from_server = 1;
    std::memcpy(gp->red, h.red, sizeof gp->red);
    std::memcpy(gp->black, h.black, sizeof gp->black);
    a.Store(gp);
    gp->type = (int8_t)type;
    gp->game = (int8_t)h.number;
    return gp;
}

void Created(const GameHead &h, Cutter rest) {
    Announcement a;
    if (!a.Read(rest)) return;
    GAME *gp = NewServerGame(h, a, 1);
    if (!gp) return;
    bool black_is_me = h.black_is_me;
    if (!my_name[0]) {
        AskName(h.red, h.black);
        black_is_me = IsMe(h.black);
    }
    gp->play_side = black_is_me ? 0 : 1;
    CreateGame(gp);
    PlayGameSound(GameSound::kStart);
    gp->timer = (int32_t)GameClockSeconds();
    // The game's moves follow as a line group of their own.
    global_gp = gp;
    game_func = MovesRefreshRestart;
    read_game = 1;
}

// A move line: T was the count; the move text and the values follow.
void MoveLine(GAME *gp, long count, Cutter rest) {
    if (count != gp->total_xqnt_no + 1) return; // out of order: a refresh fills the gap
    char move[kHeadMax + 1];
    if (!rest.Next(move, sizeof move)) return;
    long red_time = gp->red_time, black_time = gp->black_time, increment = 0;
    long red_rating = gp->red_rating, black_rating = gp->black_rating, observers = 0;
    if (!NextNumber(rest, -kMaxSeconds, kMaxSeconds, &red_time) ||
        !NextNumber(rest, -kMaxSeconds, kMaxSeconds, &black_time) ||
        !NextNumber(rest, -kMaxSeconds, kMaxSeconds, &increment) ||
        !NextNumber(rest, -kMaxRating, kMaxRating, &red_rating) ||
        !NextNumber(rest, -kMaxRating, kMaxRating, &black_rating) ||
        !NextNumber(rest, 0, kMaxCount, &observers))
        return;
    if (std::strcmp(move, "undo") != 0 && !ReadServerMove(move, nullptr)) {
        XQNTMove(gp, move); // says what is wrong; nothing changes
        return;
    }
    // The user's move in flight is confirmed, or taken back before this event.
    const bool apply = SettlePending(gp, move);
    if (apply && !MoveApplies(gp, move)) {
        XQNTMove(gp, move);
        return;
    }
    gp->red_time = (int32_t)NotBelowZero(red_time);
    gp->black_time = (int32_t)NotBelowZero(black_time);
    gp->red_rating = (int16_t)red_rating;
    gp->black_rating = (int16_t)black_rating;
    gp->timer = (int32_t)GameClockSeconds();
    if (apply)
        XQNTMove(gp, move);
    else
        ShowTime(gp);
    // The opponent has moved (or taken a move back): the user's premove goes now or never.
    if (premove_gp == gp) {
        if (std::strcmp(move, "undo") == 0)
            CancelPremove("Premove dropped: a move was taken back.");
        else
            PlayPremove(gp);
    }
}

// A "(count) move" line of a line group: count and move text; false when it does not read.
bool ReadNumberedMove(const char *line, long *count, char *move, int cap) {
    if (line[0] != '(') return false;
    const char *close = std::strchr(line, ')');
    if (!close || !ReadNumber(line + 1, (int)(close - line - 1), 0, kMaxCount, count)) return false;
    Cutter c{close + 1};
    return c.Next(move, cap);
}

// A server event of a line group that follows the server: applied when it is the next one.
void GroupEvent(GAME *gp, long count, const char *move) {
    if (count != gp->total_xqnt_no + 1) return;
    if (SettlePending(gp, move)) XQNTMove(gp, move);
}

} // namespace

// ---- Public routines ----

void DealGame(char *line) {
    InsertHistory(line, 7);
    Cutter c{line};
    GameHead h;
    if (!h.Read(c) || !h.numbered) return;
    const char *t;
    int n;
    const char *how = c.p; // what follows the names
    do {
        if (!c.Next(&t, &n)) return;
    } while (TokenIs(t, n, "Black") || TokenIs(t, n, "Red") || TokenIs(t, n, "has") ||
             TokenIs(t, n, "been"));
    if (TokenIs(t, n, "created.")) {
        Created(h, c);
        return;
    }
    GAME *gp = FindServerGame(h.number);
    if (!gp) {
        GameNotFound();
        return;
    }
    long count;
    if (n > 0 && t[0] >= '0' && t[0] <= '9') {
        if (ReadNumber(t, n, 1, kMaxCount, &count)) MoveLine(gp, count, c);
        return;
    }
    if (TokenIs(t, n, "refused")) {
        // The server did not take a move: the user's move in flight goes back.
        if (PendingMove *p = PendingOf(gp)) RollBack(p);
        return;
    }
    if (TokenIs(t, n, "adjourned.") || TokenIs(t, n, "draw.") || TokenIs(t, n, "resigned.") ||
        TokenIs(t, n, "checkmated.") || TokenIs(t, n, "stalemated.") || TokenIs(t, n, "run"))
        GameEnded(gp, TokenIs(t, n, "adjourned."), how);
}

void MovesRefreshRestart(char *line) {
    if (read_game == 0) {
        global_gp = nullptr;
        if (Begins(line, "Game ")) {
            Cutter c{line + 5};
            const char *s;
            int n;
            long number;
            if (c.Next(&s, &n) && ReadNumber(s, n, 1, kMaxServerGame, &number)) {
                if (GAME *gp = FindGame((int)number)) {
                    global_gp = gp;
                    gp->read_game_from_server = 1;
                    return;
                }
            }
        }
        InsertHistory(line, 12);
        return;
    }
    long count;
    char move[kHeadMax + 1];
    if (global_gp && OddsKnight(line, global_gp, 1) == 0 &&
        ReadNumberedMove(line, &count, move, sizeof move)) {
        GroupEvent(global_gp, count, move);
        return;
    }
    InsertHistory(line, 7);
}

void ObserveGame(char *line) {
    if (read_game == 0) {
        global_gp = nullptr;
        Cutter c{line};
        GameHead h;
        const char *t;
        int n;
        // A line that names no game, or does not read, is shown; the group closes.
        if (!Begins(line, "Game ")) {
            InsertHistory(line, 12);
            read_game = -1;
            return;
        }
        if (!h.Read(c) || !h.numbered || !c.Next(&t, &n)) {
            InsertHistory(line, 12);
            read_game = -1;
            return;
        }
        if (TokenIs(t, n, "added")) {
            const char *dot = std::strchr(t, '.');
            Announcement a;
            if (!dot || !a.Read(Cutter{dot + 1})) {
                InsertHistory(line, 12);
                read_game = -1;
                return;
            }
            GAME *gp = NewServerGame(h, a, 0);
            if (!gp) {
                read_game = -1;
                return;
            }
            gp->play_side = 1;
            CreateGame(gp);
            gp->timer = (int32_t)GameClockSeconds();
            global_gp = gp;
        } else if (TokenIs(t, n, "removed")) {
            if (GAME *gp = FindServerGame(h.number))
                FreeGame(gp);
            else
                InsertHistory("Game not found", 12);
            read_game = -1;
        }
        return;
    }
    if (OddsKnight(line, global_gp, 1) == 1 || !global_gp) {
        InsertHistory(line, 15);
        return;
    }
    if (line[0] != '(') return;
    long count;
    char move[kHeadMax + 1];
    if (!ReadNumberedMove(line, &count, move, sizeof move)) {
        read_game = -1;
        global_gp = nullptr;
        return;
    }
    GroupEvent(global_gp, count, move);
}

void LookGame(char *line) {
    if (read_game == 0) {
        global_gp = nullptr;
        if (!Begins(line, "Game:")) {
            InsertHistory(line, 7);
            return;
        }
        // "Game: RED.BLACK. NUMBER"; a line that does not read so is shown.
        const char *p = SkipBlank(line + 5);
        const char *dot1 = std::strchr(p, '.');
        const char *dot2 = dot1 ? std::strchr(dot1 + 1, '.') : nullptr;
        Cutter c{dot2 ? dot2 + 1 : ""};
        const char *s;
        int n;
        if (!dot2 || !c.Next(&s, &n) || !AllDigits(s, n)) {
            InsertHistory(line, 7);
            return;
        }
        long number;
        if (!ReadNumber(s, n, 1, kMaxServerGame, &number)) {
            GameNotFound();
            return;
        }
        GAME *gp = AllocGame();
        if (!gp) return;
        gp->game = (int8_t)-number; // a looked-at game is never found by a server number
        gp->read_game_from_server = 1;
        char red[kHeadMax + 1], black[kHeadMax + 1];
        Cutter::CopyCut(red, sizeof red, p, (int)(dot1 - p));
        Cutter::CopyCut(black, sizeof black, dot1 + 1, (int)(dot2 - dot1 - 1));
        SetName(gp->red, red, (int)std::strlen(red));
        SetName(gp->black, black, (int)std::strlen(black));
        gp->type = 2;
        gp->play_side = IsMe(red) ? 1 : IsMe(black) ? 0 : 1;
        CreateGame(gp);
        global_gp = gp;
        return;
    }
    if (OddsKnight(line, global_gp, 1) == 1 || !global_gp) {
        InsertHistory(line, 7);
        return;
    }
    if (Begins(line, "Date:")) {
        InsertHistory(line, 7);
        Cutter c{line + 5};
        const char *s;
        int n;
        if (c.Next(&s, &n)) {
            Cutter::CopyCut(global_gp->date, sizeof global_gp->date, s, n);
            const char *rest = SkipBlank(c.p);
            Cutter::CopyCut(global_gp->result, sizeof global_gp->result, rest,
                            (int)std::strlen(rest));
        }
        AddGame(global_gp, 1);
        return;
    }
    long count;
    char move[kHeadMax + 1];
    if (!ReadNumberedMove(line, &count, move, sizeof move)) {
        InsertHistory(line, 7);
        return;
    }
    XQNTMove(global_gp, move);
}

void AskGameOver() {
    for (GAME *&slot : game_over) {
        GAME *gp = slot;
        slot = nullptr;
        if (!gp || !gp->use || gp->type != 2) continue;
        if (gp->use == 1) {
            FreeGame(gp);
            continue;
        }
        if (Response(gp->use == 3 ? 0 : 321, 350, "Game Over ! Quit this game ?", 1, 1,
                     game_over_line[gp->board_no]) &&
            gp->use)
            FreeGame(gp);
    }
}

void SendUserMove(GAME *gp, MOVE move) {
    char text[8];
    MoveSquareText(move, text);
    std::snprintf(send_buf, sizeof send_buf, "%s %d", text, gp->game);
    InsertHistory(send_buf, 14);
    std::strcat(send_buf, "\n");
    SendCmd(send_buf);
    int before = gp->total_xqnt_no;
    ForwardMove(gp, move, 1);
    if (gp->total_xqnt_no != before) {
        // Shown now, counted when the server's line for it comes.
        gp->total_xqnt_no = (int16_t)before;
        pending[gp->board_no] = PendingMove{gp, gp->game, move};
    }
    ShowGameStatus(gp, 1);
}

void GameAnswerEnd() {
    new_gp = nullptr;
    global_gp = nullptr;
    for (GAME *gp : game) {
        if (!gp || !gp->use || gp->send || gp->receive || !gp->read_game_from_server) continue;
        gp->read_game_from_server = 0;
        ScrollBar(gp);
    }
}

void GameRecordFreed(GAME *gp) {
    if (global_gp == gp) global_gp = nullptr;
    if (new_gp == gp) new_gp = nullptr;
    for (PendingMove &p : pending)
        if (p.gp == gp) p.gp = nullptr;
    for (GAME *&g : game_over)
        if (g == gp) g = nullptr;
    if (premove_gp == gp) premove_gp = nullptr;
}
