// FEN text of a position: reading into a game record and writing out.
#include "gamemodel/fen.h"

#include <cstdio>
#include <cstring>

#include "gamemodel/board_tables.h"
#include "gamemodel/position.h"

namespace {

// Letters of the kinds in glyph order: king, advisor, elephant, rook, horse, cannon, pawn.
constexpr char kLetters[] = "kabrncp";

// Glyph order 0..6 of a lower-case FEN letter, -1 for none ('e' and 'h' are also read).
int KindOfLetter(char c) {
    switch (c) {
    case 'k': return 0;
    case 'a': return 1;
    case 'b':
    case 'e': return 2;
    case 'r': return 3;
    case 'n':
    case 'h': return 4;
    case 'c': return 5;
    case 'p': return 6;
    default: return -1;
    }
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

int ReadFen(GAME *gp, const char *text) {
    // The glyph kind + 1 on each square (0 empty) as the text gives it.
    int kinds[kSquares] = {};
    const char *p = text;
    while (IsSpace(*p)) p++;
    for (int rank = 0; rank < 10; rank++) {
        if (rank > 0) {
            if (*p != '/') return 0;
            p++;
        }
        int file = 0;
        for (; *p && *p != '/' && !IsSpace(*p); p++) {
            char c = *p;
            if (c >= '1' && c <= '9') {
                file += c - '0';
                if (file > 9) return 0;
                continue;
            }
            bool red = c >= 'A' && c <= 'Z';
            int kind = KindOfLetter(red ? (char)(c - 'A' + 'a') : c);
            if (kind < 0 || file >= 9) return 0;
            kinds[9 * rank + file] = 7 * (red ? kRed : kBlack) + kind + 1;
            file++;
        }
        if (file != 9) return 0;
    }
    if (*p && !IsSpace(*p)) return 0;
    while (IsSpace(*p)) p++;
    int black_first = 0;
    if (*p == 'b' || *p == 'B')
        black_first = 1;
    else if (*p && *p != 'w' && *p != 'W' && *p != 'r' && *p != 'R')
        return 0;
    if (*p && p[1] && !IsSpace(p[1])) return 0;

    // Number the pieces in square order, the n-th of a glyph kind begin_piece + n.
    uint8_t piece_pos[33];
    std::memset(piece_pos, kOffBoard, sizeof piece_pos);
    int found[14] = {};
    uint8_t board[kSquares] = {};
    for (int q = 0; q < kSquares; q++) {
        if (!kinds[q]) continue;
        int t = kinds[q] - 1;
        if (found[t] >= KindCapacity(t)) return 0;
        int number = begin_piece[t] + found[t]++;
        board[q] = (uint8_t)number;
        piece_pos[number] = (uint8_t)q;
    }
    // Each king on a point of its own palace: black's in ranks 0..2, red's in ranks 7..9.
    int bk = piece_pos[1], rk = piece_pos[17];
    if (bk >= kSquares || palace[bk] != 1 || row[bk] > 2) return 0;
    if (rk >= kSquares || palace[rk] != 1 || row[rk] < 7) return 0;

    std::memcpy(gp->piece_pos, piece_pos, sizeof piece_pos);
    gp->black_first = (int8_t)black_first;
    gp->hand_no = 0;
    gp->middle_end = (black_first || std::memcmp(board, init_state, kSquares) != 0) ? 1 : 0;
    StartPosition(gp, 0);
    return 1;
}

void WriteFen(const GAME *gp, char out[kFenMax]) {
    char *w = out;
    for (int rank = 0; rank < 10; rank++) {
        if (rank > 0) *w++ = '/';
        int empty = 0;
        for (int file = 0; file < 9; file++) {
            int p = gp->state[9 * rank + file];
            if (p == 0 || p > kPieces) {
                empty++;
                continue;
            }
            if (empty) *w++ = (char)('0' + empty);
            empty = 0;
            char c = kLetters[piece_font_kind[p] % 7];
            *w++ = side[p] == kRed ? (char)(c - 'a' + 'A') : c;
        }
        if (empty) *w++ = (char)('0' + empty);
    }
    int move_no = 1 + (gp->hand_no + gp->black_first) / 2;
    std::snprintf(w, (size_t)(kFenMax - (w - out)), " %c - - 0 %d",
                  SideToMove(gp) == kRed ? 'w' : 'b', move_no);
}
