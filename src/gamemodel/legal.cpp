// The rules of Chinese chess: move generation, the open-king check, and the legality of a move.
#include "gamemodel/legal.h"

#include <cstring>

#include "chinesetext/history.h"
#include "devices/memio.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/position.h"

// The generator's state is kept per thread, so that games can be checked on several at once.
thread_local NODE *node_gp = nullptr;
thread_local int xqnt_total_move = 0;
thread_local int xqnt_deep = 0;
thread_local int checkmate = 0;
thread_local uint8_t posit[33];
thread_local uint8_t *sta = nullptr;

namespace {

thread_local unsigned piece;      // the moving piece
thread_local unsigned pos_tmp;    // its square
thread_local unsigned xpiece;     // the piece on the target square, 0 when empty
thread_local unsigned pos_now;    // the target square
thread_local unsigned piece_mask; // 0 while black is generated, 16 while red is

// Squares from sq to the edge in direction d (index into direction).
inline int EdgeDistance(int sq, int d) {
    switch (d) {
    case 0: return 8 - col[sq];
    case 1: return col[sq];
    case 2: return 9 - row[sq];
    default: return row[sq];
    }
}

inline bool OnBoard(int sq) {
    return sq >= 0 && sq < kSquares;
}

// Records the move described by piece, pos_tmp, xpiece and pos_now.
inline void XQNTLinkMove() {
    if (xpiece == 1 || xpiece == 17) checkmate = 1;
    if (xqnt_deep != 1 && xqnt_total_move < kMaxNode) {
        node_gp->mv.f_pce = (uint8_t)piece;
        node_gp->mv.f_pos = (uint8_t)pos_tmp;
        node_gp->mv.t_pce = (uint8_t)xpiece;
        node_gp->mv.t_pos = (uint8_t)pos_now;
        node_gp++;
        xqnt_total_move++;
    }
}

// Links the move to t unless t holds a piece of side s.
inline void LinkUnlessOwn(const uint8_t *board, int t, int s) {
    unsigned x = board[t];
    if (side[x] != s) {
        xpiece = x;
        pos_now = (unsigned)t;
        XQNTLinkMove();
    }
}

} // namespace

void XQNTGenerateMove(int s) {
    uint8_t *const board = sta; // read once: the thread's position does not change here
    xqnt_total_move = 0;
    checkmate = 0;
    piece_mask = s ? 16 : 0;
    const int enemy = 1 - s;
    const int ahead = s ? -9 : 9;
    const int centre = s ? 76 : 13;
    const unsigned own_king = piece_mask + 1;
    const unsigned enemy_king = s ? 1 : 17;

    // Rooks.
    for (unsigned p = piece_mask + 6; p <= piece_mask + 7; p++) {
        int sq = posit[p];
        if (sq >= kSquares) continue;
        piece = p;
        pos_tmp = (unsigned)sq;
        for (int d = 0; d < 4; d++) {
            int step = direction[d], t = sq;
            for (int n = EdgeDistance(sq, d); n > 0; n--) {
                t += step;
                unsigned x = board[t];
                if (x == 0) {
                    xpiece = 0;
                    pos_now = (unsigned)t;
                    XQNTLinkMove();
                    continue;
                }
                if (side[x] == enemy) {
                    xpiece = x;
                    pos_now = (unsigned)t;
                    XQNTLinkMove();
                }
                break;
            }
        }
    }
    // Cannons: quiet moves up to the first piece, captures over exactly one screen.
    for (unsigned p = piece_mask + 10; p <= piece_mask + 11; p++) {
        int sq = posit[p];
        if (sq >= kSquares) continue;
        piece = p;
        pos_tmp = (unsigned)sq;
        for (int d = 0; d < 4; d++) {
            int step = direction[d], t = sq;
            int n = EdgeDistance(sq, d);
            while (n > 0) {
                t += step;
                n--;
                if (board[t] == 0) {
                    xpiece = 0;
                    pos_now = (unsigned)t;
                    XQNTLinkMove();
                    continue;
                }
                while (n > 0) {
                    t += step;
                    n--;
                    unsigned x = board[t];
                    if (x == 0) continue;
                    if (side[x] == enemy) {
                        xpiece = x;
                        pos_now = (unsigned)t;
                        XQNTLinkMove();
                    }
                    break;
                }
                break;
            }
        }
    }
    // Horses: eight jumps, each blocked by its leg.
    for (unsigned p = piece_mask + 8; p <= piece_mask + 9; p++) {
        int sq = posit[p];
        if (sq >= kSquares) continue;
        piece = p;
        pos_tmp = (unsigned)sq;
        for (int i = 0; i < 8; i++) {
            int t = sq + horse_dir[i];
            if (!OnBoard(t)) continue;
            int dr = row[t] - row[sq], dc = col[t] - col[sq];
            if ((dr < 0 ? -dr : dr) + (dc < 0 ? -dc : dc) != 3) continue;
            if (board[sq + horse_leg[i]] != 0) continue;
            LinkUnlessOwn(board, t, s);
        }
    }
    // Pawns: forward, and sideways once across the river.
    for (unsigned p = piece_mask + 12; p <= piece_mask + 16; p++) {
        int sq = posit[p];
        if (sq >= kSquares) continue;
        piece = p;
        pos_tmp = (unsigned)sq;
        int t = sq + ahead;
        if (OnBoard(t)) LinkUnlessOwn(board, t, s);
        if (my_side[sq] != s) {
            if (col[sq] != 8) LinkUnlessOwn(board, sq + 1, s);
            if (col[sq] != 0) LinkUnlessOwn(board, sq - 1, s);
        }
    }
    // Elephants: the palace table keeps them on their points; the eye must be empty.
    for (unsigned p = piece_mask + 4; p <= piece_mask + 5; p++) {
        int sq = posit[p];
        if (sq >= kSquares) continue;
        piece = p;
        pos_tmp = (unsigned)sq;
        for (int i = 0; i < 4; i++) {
            int t = sq + elephant_dir[i];
            if (!OnBoard(t) || palace[t] == 0) continue;
            if (board[sq + elephant_eye[i]] != 0) continue;
            LinkUnlessOwn(board, t, s);
        }
    }
    // Advisors: from the palace centre to the four corners, from anywhere else to the centre.
    for (unsigned p = piece_mask + 2; p <= piece_mask + 3; p++) {
        int sq = posit[p];
        if (sq >= kSquares) continue;
        piece = p;
        pos_tmp = (unsigned)sq;
        if (sq == centre) {
            for (int i = 0; i < 4; i++) LinkUnlessOwn(board, sq + elephant_eye[i], s);
        } else {
            LinkUnlessOwn(board, centre, s);
        }
    }
    // King: the capture of a facing king, then the steps inside a palace.
    int sq = posit[own_king];
    if (sq >= kSquares) Over("bug");
    piece = own_king;
    pos_tmp = (unsigned)sq;
    int ek = posit[enemy_king];
    if (ek < kSquares && col[sq] == col[ek]) {
        int t = sq + ahead;
        while (OnBoard(t) && board[t] == 0) t += ahead;
        if (t == ek) {
            xpiece = enemy_king;
            pos_now = (unsigned)t;
            XQNTLinkMove();
        }
    }
    for (int d = 0; d < 4; d++) {
        int t = sq + direction[d];
        if (OnBoard(t) && palace[t] == 1) LinkUnlessOwn(board, t, s);
    }
}

void FillPosit() {
    for (uint8_t &p : posit) p = kNoSquare;
    for (int q = 0; q < kSquares; q++)
        if (sta[q] != 0 && sta[q] <= kPieces) posit[sta[q]] = (uint8_t)q;
}

int XQNTKingAttacked(int k, int s) {
    const uint8_t *b = sta;
    const unsigned emask = s ? 0 : 16; // the attackers' piece numbers start after emask
    const int own_ahead = s ? -9 : 9;
    const int enemy_ahead = -own_ahead;
    // Rooks, cannons over one screen and the facing king along the four lines.
    for (int d = 0; d < 4; d++) {
        int step = direction[d], t = k;
        int n = EdgeDistance(k, d);
        unsigned x = 0;
        while (n > 0) {
            t += step;
            n--;
            x = b[t];
            if (x != 0) break;
        }
        if (x == 0) continue;
        if (x - emask - 6 <= 1) return 1;                  // a rook
        if (x == emask + 1 && step == own_ahead) return 1; // the kings face each other
        while (n > 0) {
            t += step;
            n--;
            x = b[t];
            if (x == 0) continue;
            if (x - emask - 10 <= 1) return 1; // a cannon
            break;
        }
    }
    // Horses whose leg is empty.
    for (int i = 0; i < 8; i++) {
        int h = k - horse_dir[i];
        if (!OnBoard(h) || b[h] - emask - 8 > 1) continue;
        int dr = row[k] - row[h], dc = col[k] - col[h];
        if ((dr < 0 ? -dr : dr) + (dc < 0 ? -dc : dc) != 3) continue;
        if (b[h + horse_leg[i]] == 0) return 1;
    }
    // Pawns: from behind the king's square as the attackers see it, or beside it once across.
    const int enemy = 1 - s;
    int p = k - enemy_ahead;
    if (OnBoard(p) && b[p] - emask - 12 <= 4) return 1;
    if (col[k] != 0 && b[k - 1] - emask - 12 <= 4 && my_side[k - 1] != enemy) return 1;
    if (col[k] != 8 && b[k + 1] - emask - 12 <= 4 && my_side[k + 1] != enemy) return 1;
    // Elephants with an empty eye (only where the palace table lets them land).
    if (palace[k] != 0)
        for (int i = 0; i < 4; i++) {
            int e = k - elephant_dir[i];
            if (OnBoard(e) && b[e] - emask - 4 <= 1 && b[e + elephant_eye[i]] == 0) return 1;
        }
    // Advisors: onto their palace centre, or from it to its four corners.
    const int centre = s ? 13 : 76;
    if (k == centre) {
        if (posit[emask + 2] < kSquares || posit[emask + 3] < kSquares) return 1;
    } else {
        int dc = k - centre;
        if ((dc == 8 || dc == -8 || dc == 10 || dc == -10) && b[centre] - emask - 2 <= 1) return 1;
    }
    // The other king's step inside a palace.
    int ek = posit[emask + 1];
    if (ek < kSquares && palace[k] == 1) {
        int dk = k - ek;
        if (dk == 1 || dk == -1 || dk == 9 || dk == -9) return 1;
    }
    return 0;
}

int XQNTFilterMove(NODE *list, int n, int s) {
    const unsigned own_king = s ? 17 : 1;
    const int k = posit[own_king];
    if (k >= kSquares) Over("bug");
    const bool in_check = XQNTKingAttacked(k, s) != 0;
    const int kr = row[k], kc = col[k];
    int kept = 0;
    for (int i = 0; i < n; i++) {
        const MOVE mv = list[i].mv;
        const int f = mv.f_pos, t = mv.t_pos;
        bool test = true;
        if (mv.f_pce != own_king && !in_check) {
            // Without check, only a line through the king, a horse leg or an elephant eye
            // next to it can be opened by vacating f, and only a cannon screen made at t.
            int df = row[f] - kr, cf = col[f] - kc;
            test = df == 0 || cf == 0 || ((df == 1 || df == -1) && (cf == 1 || cf == -1)) ||
                   row[t] == kr || col[t] == kc;
        }
        bool open = false;
        if (test) {
            sta[f] = 0;
            sta[t] = mv.f_pce;
            posit[mv.f_pce] = (uint8_t)t;
            if (mv.t_pce) posit[mv.t_pce] = kNoSquare;
            open = XQNTKingAttacked(posit[own_king], s) != 0;
            sta[f] = mv.f_pce;
            sta[t] = mv.t_pce;
            posit[mv.f_pce] = (uint8_t)f;
            if (mv.t_pce) posit[mv.t_pce] = (uint8_t)t;
        }
        if (!open) list[kept++] = list[i];
    }
    return kept;
}

bool MoveAllowedOn(uint8_t *board, int red, int f, int t) {
    if (f >= kSquares || t >= kSquares) return false;
    const int piece = board[f];
    if (piece == 0 || piece > kPieces) return false;
    if ((piece > 16) != (red == 1)) return false;
    sta = board;
    FillPosit();
    const int own_king = red ? 17 : 1;
    if (posit[own_king] >= kSquares) return false;
    NODE list[kMaxNode];
    xqnt_deep = 0;
    node_gp = list;
    XQNTGenerateMove(red);
    if (checkmate) return false;
    int i = 0;
    while (i < xqnt_total_move && !(list[i].mv.f_pos == f && list[i].mv.t_pos == t)) i++;
    if (i == xqnt_total_move) return false;
    // Made for a moment: the mover's king must not stand open.
    const MOVE &c = list[i].mv;
    sta[c.f_pos] = 0;
    sta[c.t_pos] = c.f_pce;
    posit[c.f_pce] = c.t_pos;
    if (c.t_pce) posit[c.t_pce] = kNoSquare;
    const bool open = XQNTKingAttacked(posit[own_king], red) != 0;
    sta[c.f_pos] = c.f_pce;
    sta[c.t_pos] = c.t_pce;
    return !open;
}

int Legal(GAME *gp, MOVE move) {
    int s = SideToMove(gp);
    sta = gp->state;
    FillPosit();
    NODE list[kMaxNode];
    xqnt_deep = 0;
    node_gp = list;
    XQNTGenerateMove(s);
    int n = xqnt_total_move;
    if (checkmate) {
        InsertHistory("Checkmated", 12);
        return 0;
    }
    // The replies of a side without its king cannot be generated: the position is broken.
    if (n > 0 && posit[s ? 1 : 17] >= kSquares) Over("bug");
    n = XQNTFilterMove(list, n, s);
    for (int i = 0; i < n; i++) {
        const MOVE &c = list[i].mv;
        if (c.f_pos == move.f_pos && (c.t_pos == move.t_pos || move.t_pos == 255)) return 1;
    }
    return 0;
}

int KingInCheck(const uint8_t *board, int s) {
    const int king = s ? 17 : 1;
    int k = -1;
    for (int q = 0; q < kSquares; q++)
        if (board[q] == king) k = q;
    if (k < 0) return -1;
    uint8_t copy[kSquares];
    std::memcpy(copy, board, kSquares);
    uint8_t *const kept_sta = sta;
    uint8_t kept_posit[sizeof posit];
    std::memcpy(kept_posit, posit, sizeof posit);
    sta = copy;
    FillPosit();
    const bool attacked = XQNTKingAttacked(k, s) != 0;
    sta = kept_sta;
    std::memcpy(posit, kept_posit, sizeof posit);
    return attacked ? k : -1;
}
