// The server's move text applied to a game (moves and take-backs at the server's position or
// the shown one), the handicap lines, and the token helpers.
#include "connection/server_move.h"

#include <cstring>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "gamemodel/user_play.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsUndo(const char *text) {
    return std::strcmp(text, "undo") == 0;
}

// The board a move of gp is applied to: the server's for a live game, else the shown one.
const uint8_t *MoveBoard(const GAME *gp) {
    return gp->type <= 1 ? gp->xqnt_state : gp->state;
}

// The move the text makes on gp's board, when it is one XQNTMove applies.
bool MoveOf(const GAME *gp, const char *text, MOVE *m) {
    if (!ReadServerMove(text, m) || m->f_pos == m->t_pos) return false;
    const uint8_t *board = MoveBoard(gp);
    const int from = board[m->f_pos], to = board[m->t_pos];
    // A piece stands where the move begins, and no move takes a king: text from files and
    // from the server is not trusted to keep the position playable.
    if (from == 0 || from > kPieces || to > kPieces || piece_kind[to] == kKing) return false;
    *m = MOVE{(uint8_t)from, m->f_pos, (uint8_t)to, m->t_pos};
    return true;
}

// The piece the user carries over gp's board: taken off while the board is drawn under it,
// then drawn again at the pointer over the screen as the drawing left it.
struct Carried {
    bool on = false;
    void Lift(GAME *gp) { on = LiftCarried(gp); }
    void Drop(GAME *gp) {
        if (on) CarriedBoardRedrawn(gp);
    }
};

// The server takes its last move back. The server's cursor is what counts: at its start
// there is nothing to take back (the event still counts); the shown position goes back too
// only when it stands at the server's.
void ServerTakeBack(GAME *gp) {
    if (gp->xqnt_no <= 0 || gp->xqnt_entry_now <= 0) {
        gp->total_xqnt_no++;
        return;
    }
    if (gp->entry_now == gp->xqnt_entry_now && gp->hand_no > 0) {
        BackwardMove(gp, 1);
        return;
    }
    const int c = gp->xqnt_entry_now;
    const MOVE m = gp->entry[c].move;
    gp->total_xqnt_no++;
    gp->xqnt_entry_now = (int16_t)PreviousMove(gp, c - 1);
    gp->xqnt_no--;
    gp->xqnt_state[m.f_pos] = m.f_pce;
    gp->xqnt_state[m.t_pos] = m.t_pce;
    if (gp->use != 1) ScrollBar(gp);
}

// A take-back in a game that does not follow the server (looked at, read from text): the
// shown position goes back one move, leaving a variation's bookkeeping when it steps out of
// one.
void StepBack(GAME *gp) {
    if (gp->hand_no <= 0) return;
    const int m = gp->entry_now;
    if (m > 1 && IsBegin(gp->entry[m - 1])) {
        const int hand = gp->hand_no;
        ChangeBranch(gp, m, -1);
        gp->hand_no = (int16_t)hand;
        gp->entry_now = (int16_t)m;
    }
    BackwardMove(gp, -1);
}

int Apply(GAME *gp, const char *move, int beep) {
    if (IsUndo(move)) {
        if (gp->type <= 1)
            ServerTakeBack(gp);
        else
            StepBack(gp);
        ShowGameStatus(gp, 1);
        return 1;
    }
    MOVE m;
    if (!MoveOf(gp, move, &m)) {
        ArgHis(12, "This move may be wrong: %s", move);
        if (beep) Beep();
        return 0;
    }
    ForwardMove(gp, m, gp->type <= 1 ? 1 : 0);
    ShowGameStatus(gp, 1);
    // A live move is heard (not the moves of a game being listed).
    if (gp->type <= 1 && !gp->read_game_from_server)
        PlayMoveSound(gp->xqnt_state, SideToMove(gp->black_first, gp->xqnt_no), m.t_pce != 0);
    return 1;
}

// The handicaps: their names and the squares of red's horses they empty.
struct Handicap {
    const char *name;
    int squares[2];
};
constexpr Handicap kHandicaps[] = {{"KNIGHT", {82, -1}}, {"TWO-KNIGHTS", {82, 88}}};

} // namespace

int ReadServerMove(const char *text, MOVE *m) {
    if (!text) return 0;
    for (int i = 0; i < 5; i++)
        if (!text[i]) return 0;
    if (text[0] < 'A' || text[0] > 'I' || text[2] != '-') return 0;
    const int from = SquareOfText(text), to = SquareOfText(text + 3);
    if (from < 0 || to < 0 || (text[5] != 0 && !IsBlank(text[5]))) return 0;
    if (m) *m = MOVE{0, (uint8_t)from, 0, (uint8_t)to};
    return 1;
}

int MoveApplies(const GAME *gp, const char *text) {
    MOVE m;
    return IsUndo(text) || MoveOf(gp, text, &m);
}

int XQNTMove(GAME *gp, const char *move, int beep) {
    if (!gp) return 0;
    Carried carried;
    carried.Lift(gp);
    if (!gp->read_game_from_server) ShowTime(gp);
    const int applied = Apply(gp, move, beep);
    carried.Drop(gp);
    return applied;
}

void ShowGameKeepingCarried(GAME *gp) {
    Carried carried;
    carried.Lift(gp);
    ShowGame(gp);
    carried.Drop(gp);
}

int OddsKnight(char *line, GAME *gp, int redraw) {
    if (std::strncmp(line, "ODDS", 4) != 0 || (line[4] && !IsBlank(line[4]))) return 0;
    char *name = line + 4;
    while (IsBlank(*name)) name++;
    if (!*name) return 1;
    char *end = name + std::strcspn(name, " \t\r\n");
    *end = 0; // the line ends after the handicap's name
    if (!gp) return 1;
    // Only a game without moves is set up again: a refreshed handicap game is left alone.
    const bool fresh = gp->total_entry <= 2 && gp->hand_no == 0 && gp->xqnt_no == 0 &&
                       gp->total_xqnt_no == 0 && !gp->middle_end;
    for (const Handicap &h : kHandicaps) {
        if (std::strcmp(name, h.name) != 0 || !fresh) continue;
        for (int sq : h.squares) {
            if (sq < 0) continue;
            gp->state[sq] = 0;
            gp->xqnt_state[sq] = 0;
        }
        gp->middle_end = 1;
        std::memset(gp->piece_pos, kOffBoard, sizeof gp->piece_pos);
        for (int s = 0; s < kSquares; s++)
            if (gp->state[s] >= 1 && gp->state[s] <= kPieces)
                gp->piece_pos[gp->state[s]] = (uint8_t)s;
        if (redraw) DrawGame(gp);
    }
    return 1;
}

int isnumber(const char *text) {
    if (!text) return 0;
    for (; *text; text++)
        if (*text < '0' || *text > '9') return 0;
    return 1;
}
