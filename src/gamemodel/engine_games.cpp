// The engine's work on the open games: the analysis of the game on a board half (a line in the
// output window, the best move marked on the board) and the computer's moves in a local game.
#include "gamemodel/engine_games.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/legal.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "gamemodel/stepping.h"
#include "gamemodel/user_play.h"
#include "platform/netkit_socket.h"
#include "platform/platform.h"
#include "shared/big5_cut.h"
#include "shared/setup_data.h"

namespace {

constexpr int kHalves = 2;             // the board halves: 0 left, 1 right
constexpr int kMarkCheckMs = 500;      // the best move's marks are looked at this often
constexpr int kNotesShownMax = 6;      // the engine's own lines shown while it runs
constexpr int kBoardColour = 13;       // the board (a cell's background)
constexpr int kLineBytes = 78;         // longest analysis line (one line of the history)
constexpr int kComputerType = 4;       // game type while the computer plays ("CPU")
constexpr int kDefaultMoveTime = 1000; // ms a computer move without a setting
constexpr int kDefaultTimeout = 10;    // s an engine may keep an answer waiting

// The piece names in Big5 by glyph kind (red's rook has no Big5 character of its own).
const char *const kPieceNames[14] = {
    "\xB1\x4E", "\xA4\x68", "\xB6\x48", "\xA8\xAE", "\xB0\xA8", "\xA5\x5D", "\xA8\xF2",
    "\xAB\xD3", "\xA5\x4B", "\xAC\xDB", "\xA8\xAE", "\xD8\x58", "\xAC\xB6", "\xA7\x4C",
};

const char *const kHalfName[kHalves] = {"Left", "Right"};
const char *const kSideName[2] = {"black", "red"};
const char *const kSideTitle[2] = {"Black", "Red"};
// The answer to the engine's keys on a game the user plays on the server.
constexpr char kFairPlay[] = "No engine help in a game you play on the server.";

// The engine's own lines dealt with: how many were looked at, how many shown.
struct NOTES_SEEN {
    int seen;
    int shown;
};

// The analysis of one board half.
struct ANALYSIS {
    int on;                                  // switched on
    ENGINE engine;                           // its engine
    GAME *gp;                                // the game whose position is asked, null when none
    char position[kUciCommandMax];           // that position as a command ("" none)
    int searching;                           // the engine has been asked about it
    uint8_t board[kSquares];                 // the position (for the best line's notation)
    int stm;                                 // its side to move
    int shown_count;                         // the engine's info count last shown
    long long shown_at;                      // when a line was last shown
    int lines;                               // lines shown for the position
    char line[kUciLinesMax][kLineBytes + 2]; // the text of each line last shown
    int unfit;                               // the engine's best move is no move of the position
    GAME *mark_gp;                           // the game the best move is marked on, null when none
    int mark_from, mark_to;                  // the marked squares
    long long marked_at;                     // when they were last looked at
    int announced;                           // the engine's name has been shown
    NOTES_SEEN notes;                        // the engine's own lines dealt with
};
ANALYSIS analysis[kHalves];

// The computer's side in one game record.
struct COMPUTER {
    int side;                      // 0 black, 1 red, -1 none
    ENGINE engine;                 // its engine
    int old_type;                  // the game's type before the computer took it
    char position[kUciCommandMax]; // the position it is thinking about ("" none)
    char done[kUciCommandMax];     // the position it has answered without a move ("" none)
    char go[96];                   // its go command
    int limit_ms;                  // the time its search may take (0 by depth)
    NOTES_SEEN notes;              // the engine's own lines dealt with
    ENGINE_SETUP setup;            // the settings it plays by (level, clocks)
    int clocked;                   // the game is played on clocks
    long long clock_ms[2];         // time left of black (0) and red (1)
    int running;                   // the side whose clock runs, -1 none
    long long run_from;            // when it was last counted
    int over;                      // the game ended (time, repetition): no more moves
    char checked[kUciCommandMax];  // the position last looked at for a repetition
};
COMPUTER computer[kMaxGames];

// Every record starts without the computer.
[[maybe_unused]] const bool computers_cleared = [] {
    for (COMPUTER &c : computer) c.side = -1;
    return true;
}();

// A hint on a board half: a short search, its best move marked for a moment.
struct HINT {
    int on;                        // asked for
    ENGINE engine;                 // its engine (none when the analysis gave the move)
    GAME *gp;                      // the game asked about
    char position[kUciCommandMax]; // its position as a command ("" not yet written)
    int from, to;                  // the marked move, once shown
    long long until;               // when the marks go (0: not shown yet)
    NOTES_SEEN notes;              // the engine's own lines dealt with
};
HINT hint[kHalves];

char command[kUciCommandMax]; // a position command being built

void Refuse(const char *text) {
    InsertHistory(text, 12);
    Beep();
}

GAME *HalfGame(int h) {
    GetScreenFlag();
    return h == 0 ? lg : rg;
}

bool Active() {
    for (const ANALYSIS &a : analysis)
        if (a.on) return true;
    for (const HINT &t : hint)
        if (t.on) return true;
    for (const COMPUTER &c : computer)
        if (c.side >= 0) return true;
    return false;
}

void WireIo() {
    engine_f = Active() ? EngineIo : nullptr;
}

// True when the game is one the user plays on the server: the engine does not help there.
bool PlayedOnServer(const GAME *gp) {
    return gp && gp->type == 1;
}

// Shows the engine's own lines (its complaints, its standard error) written since last time:
// while it runs up to kNotesShownMax of them; when it failed its last ones not shown yet, the
// kept-quiet ones (its banner, its "info string" lines) among them.
void ShowNotes(const ENGINE &e, NOTES_SEEN &n, const char *who, bool failed) {
    const int from = failed ? e.note_total - kUciNotesKept : n.seen;
    for (int i = from < 0 ? 0 : from; i < e.note_total; i++) {
        int quiet = 0;
        const char *note = EngineNote(&e, i, &quiet);
        if (!note) continue;
        if (failed ? i < n.seen && !quiet : quiet) continue;
        if (!failed && n.shown >= kNotesShownMax) {
            if (n.shown++ == kNotesShownMax)
                ArgHis(12, "%s: (the engine's further lines not shown)", who);
            continue;
        }
        n.shown++;
        ArgHis(12, "%s engine: %s", who, note);
    }
    n.seen = e.note_total;
}

// Starts an engine with the settings of engine.cfg; false with the reason shown.
bool StartEngine(ENGINE *e, const char *who, ENGINE_SETUP *s) {
    ReadEngineSetup(s);
    if (EngineStart(e, s->command, s->options, s->option_count, s->timeout_ms, s->ranks, s->lines))
        return true;
    ArgHis(12, "%s: %s", who, e->error);
    if (std::strcmp(s->command, kDefaultEngine) == 0 && std::strstr(e->error, "not found"))
        InsertHistory("Install the package fairy-stockfish, or name an engine in engine.cfg.", 12);
    Beep();
    *e = ENGINE{};
    return false;
}

// ---- The board marks of the best move ----

void CellCorner(const GAME *gp, int s, int *x, int *y, int *j, int *k) {
    SquareCell(gp, s, j, k);
    *x = HalfX(gp) + kCellWidth * *k;
    *y = kBoardTop + kCellHeight * *j;
}

void MarkSquare(const GAME *gp, int s, int colour = kBestMoveColour) {
    int x, y, j, k;
    CellCorner(gp, s, &x, &y, &j, &k);
    DrawMask(x, y, 0, colour, -1, 0);
}

// Draws the cell of s as the board shows it: the piece or the empty point, the last-move mark.
void RestoreSquare(GAME *gp, int s) {
    int x, y, j, k;
    CellCorner(gp, s, &x, &y, &j, &k);
    if (gp->state[s]) {
        setfillstyle(1, kBoardColour);
        bar(x, y, x + kCellWidth - 1, y + kCellHeight - 1);
        DrawPiece(x, y, gp->state[s]);
    } else {
        DrawCell(x, y, j, k, 1);
    }
    if (gp->hand_no > 0) {
        const int e = PreviousMove(gp, gp->entry_now);
        if (e > 0 && gp->entry[e].move.t_pos == s) DrawMask(x, y, 0, setup.cursor_color, -1, 0);
    }
}

void EraseMarks(int h) {
    ANALYSIS &a = analysis[h];
    if (a.mark_gp && a.mark_gp == HalfGame(h) && !edit_game) {
        HideMouse();
        RestoreSquare(a.mark_gp, a.mark_from);
        RestoreSquare(a.mark_gp, a.mark_to);
        ShowMouse();
    }
    a.mark_gp = nullptr;
}

void DrawMarks(int h) {
    ANALYSIS &a = analysis[h];
    a.marked_at = EngineClock();
    if (!a.mark_gp || a.mark_gp != HalfGame(h) || edit_game) return;
    HideMouse();
    MarkSquare(a.mark_gp, a.mark_from);
    MarkSquare(a.mark_gp, a.mark_to);
    ShowMouse();
}

// True while the marks of half h are still on the screen (a redrawn board wipes them).
bool MarksShown(int h) {
    const ANALYSIS &a = analysis[h];
    for (int s : {a.mark_from, a.mark_to}) {
        int x, y, j, k;
        CellCorner(a.mark_gp, s, &x, &y, &j, &k);
        if (getpixel(x, y) != kBestMoveColour) return false;
    }
    return true;
}

// ---- The analysis line ----

// True when history line i is the text of an analysis line.
bool IsLine(int i, const char *text) {
    const SCREEN &l = output_history[i];
    return text[0] && l.c == kAnalysisColour && l.len == std::strlen(text) &&
           std::strcmp(l.s, text) == 0;
}

// True when history line i is an analysis line of either half, an analysis announcement or a
// hint, which may stand below a half's line without pushing it out of place.
bool IsAnalysisNote(int i) {
    const SCREEN &l = output_history[i];
    for (const ANALYSIS &a : analysis)
        for (const char *line : a.line)
            if (IsLine(i, line)) return true;
    if (l.c != kAnalysisColour || l.len >= kListingRow) return false;
    for (const char *name : kHalfName) {
        const size_t n = std::strlen(name);
        if (l.len > n + 10 && std::strncmp(l.s, name, n) == 0 &&
            std::strncmp(l.s + n, " analysis: ", 11) == 0)
            return true;
        if (l.len > 8 && l.s[0] == name[0] && std::strncmp(l.s + 1, " hint: ", 7) == 0)
            return true; // a hint
    }
    return false;
}

constexpr int kLeftIndent = 41; // columns left blank before a line of the left half

// Shows line k of half h: in place of its previous text while that is still among the
// newest lines of the history (with only analysis lines or the announcements of the analysis
// below it), else as a new line.
void ShowAnalysisLine(int h, int k, const char *text) {
    ANALYSIS &a = analysis[h];
    // Beside a board on the left half the window's upper rows show only their right half: the
    // left half's lines start there, as a listing beside that board does.
    char beside[kLineBytes + 1];
    if (h == 0) {
        std::snprintf(beside, sizeof beside, "%*s%.*s", kLeftIndent, "",
                      Big5Prefix(text, kLineBytes - kLeftIndent), text);
        text = beside;
    }
    if (!output_history) AllocateHistory();
    const int newest = kHistoryLines - 1;
    int at = -1;
    if (!last_line_has_data) {
        for (int i = newest; i >= newest - 2 * kUciLinesMax - 2 && i >= 0; i--) {
            if (IsLine(i, a.line[k])) {
                at = i;
                break;
            }
            if (!IsAnalysisNote(i)) break;
        }
    }
    if (at >= 0) {
        SCREEN &l = output_history[at];
        const size_t len = std::strlen(text);
        std::memcpy(l.s, text, len + 1);
        l.len = (uint16_t)len;
        if (offset_oh == 0) ShowWindowRow(OH - 1 - (newest - at));
        plat::HistoryLineStored(l.s);
    } else {
        InsertHistory(text, kAnalysisColour);
    }
    std::snprintf(a.line[k], sizeof a.line[k], "%s", text);
}

// Shows the exact lines the engine gave so far (each beside a bound given since), or says the
// engine does not fit the position when its best move is no move of it.
void ShowInfo(int h) {
    ANALYSIS &a = analysis[h];
    const ENGINE &e = a.engine;
    a.shown_count = e.info_count;
    if (e.line_count == 0) return; // bounds only so far: no score to show
    const UCI_INFO &best = e.lines[0];
    a.shown_at = EngineClock();
    a.lines++;
    if (best.pv_count > 0 && !IsLegalMove(a.board, a.stm, best.pv[0][0], best.pv[0][1])) {
        if (a.unfit) return;
        a.unfit = 1;
        EraseMarks(h);
        char move[8], text[kLineBytes + 2];
        UciMoveText(best.pv[0][0], best.pv[0][1], move, e.rank_base);
        std::snprintf(text, sizeof text,
                      "%c: the engine does not fit the position: its move %s is not legal here.",
                      kHalfName[h][0], move);
        ShowAnalysisLine(h, 0, text);
        return;
    }
    a.unfit = 0;
    for (int k = 0; k < e.line_count; k++) {
        const UCI_INFO &info = e.lines[k];
        if (k > 0 && info.pv_count > 0 &&
            !IsLegalMove(a.board, a.stm, info.pv[0][0], info.pv[0][1]))
            continue;
        char prefix[16], text[kLineBytes + 2];
        if (e.multipv > 1)
            std::snprintf(prefix, sizeof prefix, "%c%d", kHalfName[h][0], k + 1);
        else
            std::snprintf(prefix, sizeof prefix, "%c", kHalfName[h][0]);
        const UCI_INFO *bound = e.bounds[k].score_kind != kUciNoScore ? &e.bounds[k] : nullptr;
        AnalysisText(prefix, info, bound, k == 0, a.board, a.stm, text);
        ShowAnalysisLine(h, k, text);
    }
    // The best move marked on the board.
    if (best.pv_count > 0) {
        const int f = best.pv[0][0], t = best.pv[0][1];
        if (a.mark_gp != a.gp || a.mark_from != f || a.mark_to != t) {
            EraseMarks(h);
            a.mark_gp = a.gp;
            a.mark_from = f;
            a.mark_to = t;
            DrawMarks(h);
        }
    }
}

void ServeAnalysis(int h) {
    ANALYSIS &a = analysis[h];
    if (!a.on) return;
    ENGINE &e = a.engine;
    EnginePoll(&e);
    char who[32];
    std::snprintf(who, sizeof who, "%s analysis", kHalfName[h]);
    if (e.state == kUciFailed) {
        ArgHis(12, "%s: %s", who, e.error);
        ShowNotes(e, a.notes, who, true);
        Beep();
        SetAnalysis(h, 0);
        return;
    }
    if (e.note_total != a.notes.seen) ShowNotes(e, a.notes, who, false);
    if (e.state != kUciReady) return; // positions are written in the engine's own coordinates
    if (!a.announced) {
        ArgHis(kAnalysisColour, "%s analysis: %s (F9 stops it)", kHalfName[h],
               e.name[0] ? e.name : "the engine");
        a.announced = 1;
        for (char *line : a.line) line[0] = 0;
    }
    GAME *gp = HalfGame(h);
    if (PlayedOnServer(gp) && !edit_game) {
        // The user's own game on the server: no analysis while it is played.
        if (EngineSearching(&e)) EngineStopSearch(&e);
        if (a.gp != gp || a.position[0]) {
            EraseMarks(h);
            a.gp = gp;
            a.position[0] = 0;
            a.searching = 0;
            char text[kLineBytes + 2];
            std::snprintf(text, sizeof text, "%c: %s", kHalfName[h][0], kFairPlay);
            ShowAnalysisLine(h, 0, text);
        }
        return;
    }
    if (!gp || edit_game) {
        // Nothing to analyse on the half for now (or its position is being edited).
        if (EngineSearching(&e)) EngineStopSearch(&e);
        if (!gp) {
            EraseMarks(h);
            a.gp = nullptr;
            a.position[0] = 0;
            a.searching = 0;
        }
        return;
    }
    if (!UciPositionCommand(gp, command, sizeof command, e.rank_base)) command[0] = 0;
    if (gp != a.gp || std::strcmp(command, a.position) != 0) {
        EraseMarks(h);
        a.gp = gp;
        std::memcpy(a.position, command, sizeof a.position);
        std::memcpy(a.board, gp->state, kSquares);
        a.stm = SideToMove(gp);
        a.lines = 0;
        a.unfit = 0;
        a.searching = 0;
        NODE list[kMaxNode];
        const int n = LegalMoves(gp->state, a.stm, list);
        if (n <= 0 || !command[0]) {
            EngineStopSearch(&e);
            char text[kLineBytes + 2];
            if (n == 0)
                std::snprintf(text, sizeof text, "%c: %s has no move: %s wins.", kHalfName[h][0],
                              kSideName[a.stm], kSideName[1 - a.stm]);
            else
                std::snprintf(text, sizeof text, "%c: this position cannot be analysed.",
                              kHalfName[h][0]);
            ShowAnalysisLine(h, 0, text);
            return;
        }
        if (!EngineSearch(&e, command, "go infinite", 0)) return; // a failure: reported next pass
        a.searching = 1;
        a.shown_count = 0;
    }
    if (!a.searching) return;
    if (e.info_count != a.shown_count && e.info_count > 0 &&
        (a.lines == 0 || EngineClock() - a.shown_at >= kAnalysisIntervalMs))
        ShowInfo(h);
    // A redrawn board has lost the marks: they are drawn again (only then).
    if (a.mark_gp && EngineClock() - a.marked_at >= kMarkCheckMs) {
        a.marked_at = EngineClock();
        if (a.mark_gp == HalfGame(h) && !edit_game && !MarksShown(h)) DrawMarks(h);
    }
}

// ---- The computer's moves ----

void StopComputer(int b, bool say) {
    COMPUTER &c = computer[b];
    if (c.side < 0) return;
    EngineEnd(&c.engine);
    c.side = -1;
    GAME *gp = game[b];
    if (gp && gp->use != 0 && gp->type == kComputerType) {
        gp->type = (int8_t)c.old_type;
        if (gp->use >= 2) ShowGame(gp); // the header names the type
        ShowGameStatus(gp, 1);
        if (say) ArgHis(kAnalysisColour, "Game %d: the computer stops playing.", -gp->game);
    }
    WireIo();
}

// Writes the end of a game against the computer as its result, and says it.
void EndGame(GAME *gp, const char *result) {
    std::snprintf(gp->result, sizeof gp->result, "%.*s", (int)sizeof gp->result - 1, result);
    gp->change = 1;
    ArgHis(kAnalysisColour, "Game %d: %s", -gp->game, result);
}

// The end a position with no move brings: the side to move is checkmated or stalemated.
void NoMoveEnd(GAME *gp, int stm) {
    char result[64];
    std::snprintf(result, sizeof result, "%s wins: %s %s.", kSideTitle[1 - stm], kSideTitle[stm],
                  InCheck(gp->state, stm) ? "checkmated" : "stalemated");
    EndGame(gp, result);
}

bool AtLineEnd(const GAME *gp) {
    const int next = gp->entry_now + 1;
    return next >= gp->total_entry || IsEnd(gp->entry[next]);
}

// The clocks of a game against the computer: the clock of the side to move at the end of the
// line counts down; a move adds the increment to its side's clock; a clock at 0 loses.
void ServeClocks(COMPUTER &c, GAME *gp) {
    if (!c.clocked) return;
    const long long now = EngineClock();
    const int side = SideToMove(gp->black_first, gp->total_no);
    NODE list[kMaxNode];
    const bool moves = LegalMoves(gp->state, SideToMove(gp), list) > 0 || !AtLineEnd(gp);
    if (c.running >= 0) c.clock_ms[c.running] -= now - c.run_from;
    c.run_from = now;
    if (side != c.running) {
        if (c.running >= 0) c.clock_ms[c.running] += 1000LL * c.setup.clock_increment;
        c.running = moves ? side : -1;
    }
    const int32_t red = (int32_t)((c.clock_ms[1] + 999) / 1000);
    const int32_t black = (int32_t)((c.clock_ms[0] + 999) / 1000);
    if (red != gp->red_time || black != gp->black_time) {
        gp->red_time = red > 0 ? red : 0;
        gp->black_time = black > 0 ? black : 0;
        ShowTime(gp);
    }
    if (c.running >= 0 && c.clock_ms[c.running] <= 0) {
        c.clock_ms[c.running] = 0;
        char result[64];
        std::snprintf(result, sizeof result, "%s wins: %s ran out of time.",
                      kSideTitle[1 - c.running], kSideTitle[c.running]);
        EndGame(gp, result);
        c.over = 1;
        c.running = -1;
    }
}

void ServeComputer(int b) {
    COMPUTER &c = computer[b];
    if (c.side < 0) return;
    GAME *gp = game[b];
    ENGINE &e = c.engine;
    EnginePoll(&e);
    if (!gp || gp->use == 0 || gp->type != kComputerType) {
        // The game was closed, or edited (which makes a new game of it).
        StopComputer(b, false);
        ArgHis(kAnalysisColour, "Game %d: the computer stops playing: the game was %s.", b + 1,
               gp && gp->use != 0 ? "edited" : "closed");
        return;
    }
    char who[16];
    std::snprintf(who, sizeof who, "Game %d", -gp->game);
    if (e.state == kUciFailed) {
        ArgHis(12, "%s: %s", who, e.error);
        ShowNotes(e, c.notes, who, true);
        Beep();
        StopComputer(b, true);
        return;
    }
    if (e.note_total != c.notes.seen) ShowNotes(e, c.notes, who, false);
    if (e.state != kUciReady) return; // positions are written in the engine's own coordinates
    if (!c.over) ServeClocks(c, gp);
    if (c.over) {
        if (EngineSearching(&e)) EngineStopSearch(&e);
        return;
    }
    if (AtLineEnd(gp) && UciPositionCommand(gp, command, sizeof command, e.rank_base) &&
        std::strcmp(command, c.checked) != 0) {
        // A new position at the end of the line: a third repetition ends the game.
        std::memcpy(c.checked, command, sizeof c.checked);
        char result[64];
        if (RepetitionResult(gp, result)) {
            EndGame(gp, result);
            c.over = 1;
            c.running = -1;
            if (EngineSearching(&e)) EngineStopSearch(&e);
            return;
        }
    }
    const int stm = SideToMove(gp);
    if (stm != c.side || !AtLineEnd(gp)) {
        // The user's turn, or the user looks at an earlier position: no search.
        if (EngineSearching(&e)) EngineStopSearch(&e);
        c.position[0] = 0;
        return;
    }
    if (!UciPositionCommand(gp, command, sizeof command, e.rank_base)) return;
    if (std::strcmp(command, c.done) == 0) return; // answered: the computer has no move
    if (std::strcmp(command, c.position) != 0) {
        NODE list[kMaxNode];
        const int n = LegalMoves(gp->state, stm, list);
        if (n <= 0) {
            std::memcpy(c.done, command, sizeof c.done);
            if (n == 0) {
                ArgHis(kAnalysisColour, "Game %d: %s (the computer) has no move: %s wins.",
                       -gp->game, kSideName[stm], kSideName[1 - stm]);
                NoMoveEnd(gp, stm);
            }
            return;
        }
        std::memcpy(c.position, command, sizeof c.position);
        if (c.clocked) ComputerGo(c.setup, c.clock_ms[1], c.clock_ms[0], c.go, &c.limit_ms);
        EngineSearch(&e, command, c.go, c.limit_ms);
        return;
    }
    if (e.best < 0) return; // still thinking
    c.position[0] = 0;
    NODE list[kMaxNode];
    const int n = LegalMoves(gp->state, stm, list);
    const MOVE *found = nullptr;
    for (int i = 0; i < n && e.best == 1 && !found; i++)
        if (list[i].mv.f_pos == e.best_from && list[i].mv.t_pos == e.best_to) found = &list[i].mv;
    if (!found) {
        if (e.best == 1) {
            char text[8];
            UciMoveText(e.best_from, e.best_to, text, e.rank_base);
            ArgHis(12,
                   "Game %d: the engine does not fit the position: its move %s is not legal "
                   "here.",
                   -gp->game, text);
        } else {
            ArgHis(12, "Game %d: the engine gave no move it could make.", -gp->game);
        }
        Beep();
        StopComputer(b, true);
        return;
    }
    ForwardMove(gp, *found, 0);
    const int reply = LegalMoves(gp->state, 1 - stm, list);
    if (reply == 0) {
        ArgHis(kAnalysisColour, "Game %d: %s has no move: %s (the computer) wins.", -gp->game,
               kSideName[1 - stm], kSideName[stm]);
        NoMoveEnd(gp, 1 - stm);
    }
}

// ---- Hints ----

void EndHint(int h) {
    HINT &t = hint[h];
    if (!t.on) return;
    if (t.until && t.gp == HalfGame(h) && t.gp->use != 0 && !edit_game) {
        HideMouse();
        RestoreSquare(t.gp, t.from);
        RestoreSquare(t.gp, t.to);
        ShowMouse();
        if (analysis[h].mark_gp == t.gp) DrawMarks(h); // the analysis's own marks again
    }
    EngineEnd(&t.engine);
    t = HINT{};
    WireIo();
}

// Shows the hint's move: said in the history, its two points marked for a moment.
void ShowHint(int h, int from, int to) {
    HINT &t = hint[h];
    char move[8];
    ChineseMoveText(t.gp->state, SideToMove(t.gp), from, to, move);
    ArgHis(kAnalysisColour, "%c hint: %s", kHalfName[h][0], move);
    t.from = from;
    t.to = to;
    t.until = EngineClock() + kHintShowMs;
    EngineEnd(&t.engine);
    HideMouse();
    MarkSquare(t.gp, from, kHintColour);
    MarkSquare(t.gp, to, kHintColour);
    ShowMouse();
}

void ServeHint(int h) {
    HINT &t = hint[h];
    if (!t.on) return;
    if (t.gp != HalfGame(h) || !t.gp || t.gp->use == 0 || edit_game) {
        EndHint(h); // the board shows something else now
        return;
    }
    if (t.until) {
        if (EngineClock() >= t.until) EndHint(h);
        return;
    }
    ENGINE &e = t.engine;
    EnginePoll(&e);
    char who[16];
    std::snprintf(who, sizeof who, "%s hint", kHalfName[h]);
    if (e.state == kUciFailed) {
        ArgHis(12, "%s: %s", who, e.error);
        ShowNotes(e, t.notes, who, true);
        Beep();
        EndHint(h);
        return;
    }
    if (e.note_total != t.notes.seen) ShowNotes(e, t.notes, who, false);
    if (e.state != kUciReady) return;
    if (!UciPositionCommand(t.gp, command, sizeof command, e.rank_base)) command[0] = 0;
    if (!t.position[0]) {
        ENGINE_SETUP s;
        ReadEngineSetup(&s);
        char go[40];
        std::snprintf(go, sizeof go, "go movetime %d", s.movetime_ms);
        std::memcpy(t.position, command, sizeof t.position);
        EngineSearch(&e, command, go, s.movetime_ms);
        return;
    }
    if (std::strcmp(command, t.position) != 0) {
        EndHint(h); // a move was made meanwhile
        return;
    }
    if (e.best < 0) return;
    const int stm = SideToMove(t.gp);
    if (e.best != 1 || !IsLegalMove(t.gp->state, stm, e.best_from, e.best_to)) {
        char move[8] = "?";
        if (e.best == 1) UciMoveText(e.best_from, e.best_to, move, e.rank_base);
        ArgHis(12, "%c hint: the engine does not fit the position: its move %s is not legal here.",
               kHalfName[h][0], move);
        Beep();
        EndHint(h);
        return;
    }
    ShowHint(h, e.best_from, e.best_to);
}

// The half the engine's keys act on: the one under the pointer, or the only one with a game.
int KeyHalf(bool on) {
    int x = mouse_x, y = mouse_y;
    GetXY(&x, &y);
    GetScreenFlag();
    int h = x <= kHalfWidth ? 0 : 1;
    if (!HalfGame(h) && HalfGame(1 - h) && !on) h = 1 - h;
    return h;
}

// The game of the half the keys act on (*h), or null when there is none or the engine does
// not help there (said).
GAME *KeyGame(int *h) {
    *h = KeyHalf(false);
    GAME *gp = HalfGame(*h);
    if (!gp) {
        Refuse("No board to analyse.");
    } else if (PlayedOnServer(gp)) {
        Refuse(kFairPlay);
        gp = nullptr;
    }
    return gp;
}

// Shift-F9: the best move of the half's position, from its analysis when that is on, else from
// a short search.
void AskHint() {
    int h;
    GAME *gp = KeyGame(&h);
    if (!gp) return;
    EndHint(h);
    HINT &t = hint[h];
    const ANALYSIS &a = analysis[h];
    NODE list[kMaxNode];
    if (LegalMoves(gp->state, SideToMove(gp), list) <= 0) {
        Refuse("No move to hint at here.");
        return;
    }
    t.gp = gp;
    if (a.on && a.gp == gp && a.searching && !a.unfit && a.engine.line_count > 0 &&
        a.engine.lines[0].pv_count > 0 && std::memcmp(a.board, gp->state, kSquares) == 0) {
        t.on = 1;
        ShowHint(h, a.engine.lines[0].pv[0][0], a.engine.lines[0].pv[0][1]);
        WireIo();
        return;
    }
    ENGINE_SETUP s;
    char who[16];
    std::snprintf(who, sizeof who, "%s hint", kHalfName[h]);
    if (!StartEngine(&t.engine, who, &s)) {
        t = HINT{};
        return;
    }
    t.on = 1;
    WireIo();
}

// Ctrl-F9: the analysis's best line added to the game at the shown position (a variation
// where the game goes on otherwise); the board stays where it was.
void AddAnalysisLine() {
    int h;
    GAME *gp = KeyGame(&h);
    if (!gp) return;
    const ANALYSIS &a = analysis[h];
    if (!a.on || a.gp != gp || !a.searching || a.unfit || a.engine.line_count == 0 ||
        a.engine.lines[0].pv_count == 0 || std::memcmp(a.board, gp->state, kSquares) != 0) {
        Refuse("No analysis line to add: F9 starts the analysis of the board.");
        return;
    }
    const UCI_INFO line = a.engine.lines[0];
    const int start = gp->hand_no;
    int added = 0;
    for (int i = 0; i < line.pv_count; i++) {
        const int f = line.pv[i][0], t = line.pv[i][1];
        if (!IsLegalMove(gp->state, SideToMove(gp), f, t)) break;
        ForwardMove(gp, MOVE{gp->state[f], (uint8_t)f, gp->state[t], (uint8_t)t}, 0);
        if (gp->hand_no != start + added + 1) break; // the list is full
        added++;
    }
    for (int i = 0; i < added; i++) BackwardMove(gp, -1);
    ArgHis(kAnalysisColour, "%c: the engine's line of %d move%s added to the game.",
           kHalfName[h][0], added, added == 1 ? "" : "s");
}

// The game of the half under the pointer, or the only game shown when that half has none.
GAME *ShownGame() {
    if (GAME *gp = GameUnderPointer()) return gp;
    if (lg && !rg) return lg;
    if (rg && !lg) return rg;
    return nullptr;
}

bool Printable(const std::string &s, size_t max) {
    if (s.empty() || s.size() >= max) return false;
    for (char ch : s)
        if ((unsigned char)ch < 0x20 || (unsigned char)ch >= 0x7F) return false;
    return true;
}

// A whole number setting within lo..hi, else the default (and a message).
int NumberSetting(const std::map<std::string, std::string> &m, const char *key, int lo, int hi,
                  int fallback) {
    auto it = m.find(key);
    if (it == m.end()) return fallback;
    char *end = nullptr;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end || v < lo || v > hi) {
        ArgHis(12, "%s: %s must be a number from %d to %d.", kEngineSettings, key, lo, hi);
        return fallback;
    }
    return (int)v;
}

} // namespace

void ReadEngineSetup(ENGINE_SETUP *s) {
    *s = ENGINE_SETUP{};
    std::snprintf(s->command, sizeof s->command, "%s", kDefaultEngine);
    s->movetime_ms = kDefaultMoveTime;
    s->timeout_ms = kDefaultTimeout * 1000;
    s->ranks = -1;
    s->lines = 1;
    // The keys as written: an option's name goes to the engine as it stands; the other keys
    // are not case sensitive.
    std::map<std::string, std::string> written, m;
    const int r = plat::ReadSettings(kEngineSettings, written, false);
    if (r < 0) return; // no file: the defaults
    if (r > 0) ArgHis(12, "%s: line %d is not key = value.", kEngineSettings, r);
    std::vector<std::pair<std::string, std::string>> options;
    for (const auto &[key, value] : written) {
        std::string folded = key;
        for (char &ch : folded)
            if (ch >= 'A' && ch <= 'Z') ch = (char)(ch - 'A' + 'a');
        if (folded.rfind("option.", 0) == 0)
            options.emplace_back(key.substr(7), value);
        else
            m[folded] = value;
    }
    if (auto it = m.find("time"); it != m.end()) {
        // "MINUTES [INCREMENT]": the clocks of a game against the computer (minutes may have
        // a fraction: 0.5 is half a minute; the increment is in seconds).
        double minutes = 0;
        int increment = 0;
        char rest = 0;
        const int got = std::sscanf(it->second.c_str(), "%lf %d %c", &minutes, &increment, &rest);
        if (got == 1) increment = 0;
        const bool plain = it->second.find_first_not_of("0123456789. \t") == std::string::npos;
        if (plain && (got == 1 || got == 2) && minutes >= 0.01 && minutes <= 600 &&
            increment >= 0 && increment <= 600) {
            s->clock_ms = (int)(minutes * 60000 + 0.5);
            s->clock_increment = increment;
        } else {
            ArgHis(12, "%s: time must be MINUTES (0.01 to 600) and maybe INCREMENT (0 to 600 s).",
                   kEngineSettings);
        }
    }
    s->level = NumberSetting(m, "level", 1, kLevels, 0);
    if (auto it = m.find("engine"); it != m.end()) {
        if (Printable(it->second, sizeof s->command))
            std::snprintf(s->command, sizeof s->command, "%s", it->second.c_str());
        else
            ArgHis(12, "%s: the engine command is empty or too long.", kEngineSettings);
    }
    s->movetime_ms = NumberSetting(m, "movetime", 1, 3600000, kDefaultMoveTime);
    s->depth = NumberSetting(m, "depth", 0, 99, 0);
    s->timeout_ms = 1000 * NumberSetting(m, "timeout", 1, 3600, kDefaultTimeout);
    s->ranks = NumberSetting(m, "ranks", 0, 1, -1);
    s->lines = NumberSetting(m, "lines", 1, kUciLinesMax, 1);
    for (const auto &[name, value] : options) {
        if (!Printable(name, sizeof s->options[0].name) ||
            !Printable(value, sizeof s->options[0].value) || s->option_count >= kUciOptionsMax) {
            ArgHis(12, "%s: the option \"%.60s\" is left out.", kEngineSettings, name.c_str());
            continue;
        }
        UCI_OPTION &o = s->options[s->option_count++];
        std::snprintf(o.name, sizeof o.name, "%s", name.c_str());
        std::snprintf(o.value, sizeof o.value, "%s", value.c_str());
    }
}

int LevelSkill(int level) {
    if (level < 1) level = 1;
    if (level > kLevels) level = kLevels;
    return (20 * (level - 1) + (kLevels - 1) / 2) / (kLevels - 1);
}

void ComputerGo(const ENGINE_SETUP &s, long long red_ms, long long black_ms, char *out,
                int *limit_ms) {
    constexpr size_t kRoom = 96;
    // A level below the top also holds the search to its depth.
    const int depth = s.level > 0 && s.level < kLevels ? s.level : 0;
    int n = 0;
    if (s.clock_ms > 0) {
        const long long inc = 1000LL * s.clock_increment;
        n = std::snprintf(out, kRoom, "go wtime %lld btime %lld winc %lld binc %lld",
                          red_ms > 0 ? red_ms : 0, black_ms > 0 ? black_ms : 0, inc, inc);
        const long long most = (red_ms > black_ms ? red_ms : black_ms) + inc;
        *limit_ms = (int)(most < 1 ? 1 : most > 2000000000 ? 2000000000 : most);
    } else if (s.level > 0) {
        n = std::snprintf(out, kRoom, "go movetime %d", 100 * s.level);
        *limit_ms = 100 * s.level;
    } else if (s.depth > 0) {
        std::snprintf(out, kRoom, "go depth %d", s.depth);
        *limit_ms = 0;
        return;
    } else {
        std::snprintf(out, kRoom, "go movetime %d", s.movetime_ms);
        *limit_ms = s.movetime_ms;
        return;
    }
    if (depth > 0 && n > 0 && n < (int)kRoom)
        std::snprintf(out + n, kRoom - (size_t)n, " depth %d", depth);
}

int RepetitionResult(const GAME *gp, char *result) {
    // The positions of the line from the start to the shown one.
    static int path[kMaxEntry];
    int moves = 0;
    for (int i = PreviousMove(gp, gp->entry_now); i > 0 && moves < kMaxEntry;
         i = PreviousMove(gp, i - 1))
        path[moves++] = i;
    static uint8_t boards[kMaxEntry + 1][kSquares];
    GameStartBoard(gp, boards[0]);
    for (int k = 0; k < moves; k++) {
        const MOVE &m = gp->entry[path[moves - 1 - k]].move;
        std::memcpy(boards[k + 1], boards[k], kSquares);
        if (m.f_pos >= kSquares || m.t_pos >= kSquares) return 0;
        boards[k + 1][m.t_pos] = boards[k + 1][m.f_pos];
        boards[k + 1][m.f_pos] = 0;
    }
    if (std::memcmp(boards[moves], gp->state, kSquares) != 0) return 0;
    // The same position with the same side to move: every second position back.
    int seen = 1, first = moves;
    for (int k = moves - 2; k >= 0 && seen < 3; k -= 2)
        if (std::memcmp(boards[k], boards[moves], kSquares) == 0) {
            seen++;
            first = k;
        }
    if (seen < 3) return 0;
    // Who checked with every move of the repetition.
    bool moved[2] = {false, false}, always[2] = {true, true};
    for (int k = first + 1; k <= moves; k++) {
        const int mover = SideToMove(gp->black_first, k - 1);
        moved[mover] = true;
        if (!InCheck(boards[k], 1 - mover)) always[mover] = false;
    }
    const bool red = moved[kRed] && always[kRed], black = moved[kBlack] && always[kBlack];
    if (red != black) {
        const int loser = red ? kRed : kBlack;
        std::snprintf(result, 64, "%s wins: %s checked with every move of the repetition.",
                      kSideTitle[1 - loser], kSideTitle[loser]);
    } else {
        std::snprintf(result, 64, "Draw: the position was repeated three times.");
    }
    return 1;
}

int LegalMoves(const uint8_t *board, int stm, NODE *list) {
    static uint8_t work[kSquares];
    std::memcpy(work, board, kSquares);
    uint8_t *const saved = sta;
    sta = work;
    FillPosit();
    int n = -1;
    if (posit[1] < kSquares && posit[17] < kSquares &&
        !XQNTKingAttacked(posit[stm ? 1 : 17], 1 - stm)) {
        xqnt_deep = 0;
        node_gp = list;
        XQNTGenerateMove(stm);
        if (!checkmate) n = XQNTFilterMove(list, xqnt_total_move, stm);
    }
    sta = saved;
    return n;
}

int IsLegalMove(const uint8_t *board, int stm, int from, int to) {
    NODE list[kMaxNode];
    const int n = LegalMoves(board, stm, list);
    for (int i = 0; i < n; i++)
        if (list[i].mv.f_pos == from && list[i].mv.t_pos == to) return 1;
    return 0;
}

int InCheck(const uint8_t *board, int stm) {
    static uint8_t work[kSquares];
    std::memcpy(work, board, kSquares);
    uint8_t *const saved = sta;
    sta = work;
    FillPosit();
    const int king = posit[stm ? 17 : 1];
    const int r = king < kSquares && XQNTKingAttacked(king, stm);
    sta = saved;
    return r;
}

void ScoreText(const UCI_INFO &info, int stm, char *out) {
    std::snprintf(out, 16, "?");
    if (info.score_kind == kUciCentipawn) {
        std::snprintf(out, 16, "%+d", stm == kRed ? info.score : -info.score);
    } else if (info.score_kind == kUciMate) {
        // Mate in N for the side to move when N > 0; mated (N <= 0) otherwise.
        const bool red_mates = info.score > 0 ? stm == kRed : stm != kRed;
        std::snprintf(out, 16, "%cM%d", red_mates ? '+' : '-',
                      info.score < 0 ? -info.score : info.score);
    }
}

void AnalysisText(const char *prefix, const UCI_INFO &info, const UCI_INFO *bound, int stats,
                  const uint8_t *board, int stm, char *out) {
    char score[16];
    ScoreText(info, stm, score);
    int len = std::snprintf(out, kLineBytes + 1, "%s", prefix);
    // A mate's depth means nothing (engines give their deepest): the mate says it all.
    if (info.score_kind != kUciMate)
        len += std::snprintf(out + len, (size_t)(kLineBytes + 1 - len), " d%d",
                             info.depth < 0 ? 0 : info.depth);
    if (stats && info.time_ms >= 0) {
        const double s = info.time_ms / 1000.0;
        if (s < 10)
            len += std::snprintf(out + len, (size_t)(kLineBytes + 1 - len), " %.1fs", s);
        else if (s < 600)
            len += std::snprintf(out + len, (size_t)(kLineBytes + 1 - len), " %ds", (int)s);
        else
            len += std::snprintf(out + len, (size_t)(kLineBytes + 1 - len), " %dm", (int)s / 60);
    }
    if (stats && info.nps > 0) {
        if (info.nps < 1000)
            len += std::snprintf(out + len, (size_t)(kLineBytes + 1 - len), " %dn/s", info.nps);
        else if (info.nps < 1000000)
            len += std::snprintf(out + len, (size_t)(kLineBytes + 1 - len), " %dkn/s",
                                 info.nps / 1000);
        else
            len += std::snprintf(out + len, (size_t)(kLineBytes + 1 - len), " %.1fMn/s",
                                 info.nps / 1e6);
    }
    len += std::snprintf(out + len, (size_t)(kLineBytes + 1 - len), " %s", score);
    if (bound) {
        // At least (lower bound for the side to move) or at most, from red's side.
        char limit[16];
        ScoreText(*bound, stm, limit);
        const bool at_least = (bound->bound > 0) == (stm == kRed);
        len += std::snprintf(out + len, (size_t)(kLineBytes + 1 - len), " %s%s",
                             at_least ? "\xA1\xD9" : "\xA1\xD8", limit);
    }
    if (len > kLineBytes) len = kLineBytes;
    uint8_t b[kSquares];
    std::memcpy(b, board, kSquares);
    int side_now = stm;
    for (int i = 0; i < info.pv_count; i++) {
        const int f = info.pv[i][0], t = info.pv[i][1];
        char text[8];
        if (!ChineseMoveText(b, side_now, f, t, text)) break; // the rest is not this position's
        if (len + 6 > kLineBytes) break;
        len += std::snprintf(out + len, (size_t)(kLineBytes + 1 - len), " %s", text);
        b[t] = b[f];
        b[f] = 0;
        side_now = 1 - side_now;
    }
    out[len] = 0;
}

int ChineseMoveText(const uint8_t *board, int stm, int from, int to, char *out) {
    NODE list[kMaxNode];
    const int n = LegalMoves(board, stm, list);
    for (int k = 0; k < n; k++) {
        const MOVE &m = list[k].mv;
        if (m.f_pos != from || m.t_pos != to) continue;
        char text[4];
        ConvertMoveFormat(m, text, SameFileMark(board, from));
        std::snprintf(out, 8, "%s%.4s", kPieceNames[piece_font_kind[m.f_pce] % 14], text);
        return 1;
    }
    out[0] = 0;
    return 0;
}

int EngineShortcut(unsigned key) {
    if (key == kShiftF9Key) {
        AskHint();
        return 1;
    }
    if (key == kCtrlF9Key) {
        AddAnalysisLine();
        return 1;
    }
    if (key == kF9Key) {
        int x = mouse_x, y = mouse_y;
        GetXY(&x, &y);
        GetScreenFlag();
        int h = x <= kHalfWidth ? 0 : 1;
        if (!HalfGame(h) && HalfGame(1 - h) && !analysis[h].on) h = 1 - h;
        if (analysis[h].on) {
            SetAnalysis(h, 0);
            ArgHis(kAnalysisColour, "%s analysis off.", kHalfName[h]);
        } else if (!HalfGame(h)) {
            Refuse("No board to analyse.");
        } else if (PlayedOnServer(HalfGame(h))) {
            Refuse(kFairPlay);
        } else {
            SetAnalysis(h, 1);
        }
        return 1;
    }
    if (key == kF10Key || key == kShiftF10Key) {
        GAME *gp = ShownGame();
        if (!gp) {
            Refuse("No board for the computer to play on.");
            return 1;
        }
        if (PlayedOnServer(gp)) {
            Refuse(kFairPlay);
            return 1;
        }
        const int stm = SideToMove(gp);
        if (key == kF10Key && ComputerSide(gp) >= 0)
            SetComputer(gp, -1);
        else
            SetComputer(gp, key == kF10Key ? 1 - stm : stm);
        return 1;
    }
    return 0;
}

int SetAnalysis(int h, int on) {
    if (h < 0 || h >= kHalves) return 0;
    ANALYSIS &a = analysis[h];
    if (!on) {
        if (a.on) {
            EraseMarks(h);
            EngineEnd(&a.engine);
        }
        a = ANALYSIS{};
        WireIo();
        return 0;
    }
    if (a.on) return 1;
    a = ANALYSIS{};
    ENGINE_SETUP s;
    char who[32];
    std::snprintf(who, sizeof who, "%s analysis", kHalfName[h]);
    if (!StartEngine(&a.engine, who, &s)) return 0;
    a.on = 1;
    WireIo();
    return 1;
}

int AnalysisOn(int h) {
    return h >= 0 && h < kHalves && analysis[h].on;
}

int AnalysisLines(int h) {
    return AnalysisOn(h) ? analysis[h].lines : 0;
}

int SetComputer(GAME *gp, int side) {
    if (!gp || gp->board_no < 0 || gp->board_no >= kMaxGames) return 0;
    const int b = gp->board_no;
    COMPUTER &c = computer[b];
    if (side < 0) {
        StopComputer(b, true);
        return 1;
    }
    if (c.side < 0 && (gp->type <= 2 || gp->type == 5)) {
        Refuse("The computer plays only in a local game (a game button opens one).");
        return 0;
    }
    if (c.side < 0) {
        ENGINE_SETUP s;
        char who[32];
        std::snprintf(who, sizeof who, "Game %d", -gp->game);
        if (!StartEngine(&c.engine, who, &s)) return 0;
        if (s.level > 0) c.engine.skill_level = LevelSkill(s.level);
        c.setup = s;
        c.clocked = s.clock_ms > 0;
        c.clock_ms[0] = c.clock_ms[1] = s.clock_ms;
        c.running = -1;
        c.over = 0;
        c.checked[0] = 0;
        ComputerGo(s, c.clock_ms[1], c.clock_ms[0], c.go, &c.limit_ms);
        if (c.clocked) {
            gp->red_time = gp->black_time = (s.clock_ms + 999) / 1000;
            ShowTime(gp);
        }
        c.old_type = gp->type;
        gp->type = kComputerType;
        if (gp->use >= 2) ShowGame(gp); // the header names the type
        ShowGameStatus(gp, 1);
    }
    c.side = side;
    c.position[0] = 0;
    c.done[0] = 0;
    EngineStopSearch(&c.engine);
    ArgHis(kAnalysisColour, "Game %d: the computer plays %s (F10 stops it).", -gp->game,
           kSideName[side]);
    WireIo();
    return 1;
}

int ComputerSide(const GAME *gp) {
    if (!gp || gp->board_no < 0 || gp->board_no >= kMaxGames) return -1;
    return computer[gp->board_no].side;
}

void EngineService() {
    if (!engine_f) return;
    if (user_click) return; // a piece in hand: the board is left alone
    for (int h = 0; h < kHalves; h++) ServeAnalysis(h);
    for (int h = 0; h < kHalves; h++) ServeHint(h);
    for (int b = 0; b < kMaxGames; b++) ServeComputer(b);
}

void EngineIo() {
    for (ANALYSIS &a : analysis)
        if (a.on) EnginePoll(&a.engine);
    for (HINT &t : hint)
        if (t.on && !t.until) EnginePoll(&t.engine);
    for (COMPUTER &c : computer)
        if (c.side >= 0) EnginePoll(&c.engine);
}

void EndEngines() {
    for (int h = 0; h < kHalves; h++) EndHint(h);
    for (int h = 0; h < kHalves; h++) SetAnalysis(h, 0);
    for (int b = 0; b < kMaxGames; b++) StopComputer(b, false);
}
