// The board itself: the cells and their lines, the pieces, the last-move mark, moves drawn.
#include <cstring>

#include "chinesetext/move_font.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/legal.h"
#include "gamemodel/position.h"
#include "gamemodel/user_play.h"
#include "shared/setup_data.h"

namespace {

constexpr int kBoardColour = 13; // the board
constexpr int kLineColour = 10;  // the board's lines
constexpr int kBlackBody = 9;    // black piece disc
constexpr int kBlackGlyph = 6;   // black piece character
constexpr int kRedBody = 5;      // red piece disc
constexpr int kRedGlyph = 4;     // red piece character
constexpr int kGlyphSize = 24;   // dots of a piece glyph, across and down
constexpr int kGlyphX = 5;       // glyph offset in its cell
constexpr int kGlyphY = 3;
constexpr int kBoardRight = 295;  // right edge of the board area (left half)
constexpr int kBoardBottom = 378; // bottom edge of the board area

// Cell programs: the count, then (w, x1, y1, x2, y2) a record; w 0 a box, w > 0 a line w wide.
// clang-format off
// top-left corner
constexpr int8_t CC0[] = {2,  0, 16, 14, 32, 15,  0, 16, 16, 17, 29};
// top edge; the rank below the river
constexpr int8_t CC1[] = {2,  0, 0, 14, 32, 15,  0, 16, 16, 17, 29};
// top edge, palace corner, diagonal down-right
constexpr int8_t CC2[] = {3,  0, 0, 14, 32, 15,  0, 16, 16, 17, 29,  2, 19, 16, 32, 29};
// top edge, palace corner, diagonal down-left
constexpr int8_t CC3[] = {3,  0, 0, 14, 32, 15,  0, 16, 16, 17, 29,  2, 0, 29, 13, 16};
// top-right corner
constexpr int8_t CC4[] = {2,  0, 0, 14, 17, 15,  0, 16, 16, 17, 29};
// left edge
constexpr int8_t CC5[] = {2,  0, 16, 0, 17, 29,  0, 18, 14, 32, 15};
// inner point
constexpr int8_t CC6[] = {2,  0, 0, 14, 32, 15,  0, 16, 0, 17, 29};
// palace centre
constexpr int8_t CC7[] = {6,
    0, 0, 14, 32, 15,  0, 16, 0, 17, 29,  2, 0, 0, 14, 14,  2, 0, 29, 13, 16,
    2, 18, 14, 32, 0,  2, 19, 16, 32, 29};
// right edge
constexpr int8_t CC8[] = {2,  0, 0, 14, 15, 15,  0, 16, 0, 17, 29};
// cannon or pawn point
constexpr int8_t CC9[] = {10,
    0, 0, 14, 32, 15,  0, 16, 0, 17, 29,  1, 12, 6, 12, 11,  1, 7, 11, 11, 11,
    1, 7, 19, 12, 19,  1, 12, 20, 12, 24,  1, 21, 6, 21, 11,  1, 22, 11, 26, 11,
    1, 21, 19, 26, 19,  1, 21, 20, 21, 24};
// palace corner, diagonal up-right
constexpr int8_t CC10[] = {3,  0, 0, 14, 32, 15,  0, 16, 0, 17, 29,  2, 18, 14, 32, 0};
// palace corner, diagonal up-left
constexpr int8_t CC11[] = {3,  0, 0, 14, 32, 15,  0, 16, 0, 17, 29,  2, 0, 0, 14, 14};
// pawn point on the left edge
constexpr int8_t CC12[] = {6,
    0, 16, 0, 17, 29,  0, 18, 14, 32, 15,  1, 21, 6, 21, 11,  1, 22, 11, 26, 11,
    1, 21, 19, 26, 19,  1, 21, 20, 21, 24};
// pawn point on the right edge
constexpr int8_t CC13[] = {6,
    0, 0, 14, 15, 15,  0, 16, 0, 17, 29,  1, 12, 6, 12, 11,  1, 7, 11, 11, 11,
    1, 7, 19, 12, 19,  1, 12, 20, 12, 24};
// bottom edge; the rank above the river
constexpr int8_t CC14[] = {2,  0, 0, 14, 32, 15,  0, 16, 0, 17, 14};
// palace corner, diagonal down-right
constexpr int8_t CC15[] = {3,  0, 0, 14, 32, 15,  0, 16, 0, 17, 29,  2, 19, 16, 32, 29};
// palace corner, diagonal down-left
constexpr int8_t CC16[] = {3,  0, 0, 14, 32, 15,  0, 16, 0, 17, 29,  2, 0, 29, 13, 16};
// bottom-left corner
constexpr int8_t CC17[] = {2,  0, 16, 0, 17, 15,  0, 18, 14, 32, 15};
// bottom edge, palace corner, diagonal up-right
constexpr int8_t CC18[] = {3,  0, 0, 14, 32, 15,  0, 16, 0, 17, 14,  2, 18, 14, 32, 0};
// bottom edge, palace corner, diagonal up-left
constexpr int8_t CC19[] = {3,  0, 0, 14, 32, 15,  0, 16, 0, 17, 14,  2, 0, 0, 14, 14};
// bottom-right corner
constexpr int8_t CC20[] = {2,  0, 0, 14, 17, 15,  0, 16, 0, 17, 13};
// clang-format on

// Each program holds its count and five bytes a record.
template <size_t N> constexpr bool WellFormed(const int8_t (&p)[N]) {
    return N == 1 + 5 * (size_t)p[0];
}
static_assert(WellFormed(CC0) && WellFormed(CC1) && WellFormed(CC2) && WellFormed(CC3) &&
              WellFormed(CC4) && WellFormed(CC5) && WellFormed(CC6) && WellFormed(CC7) &&
              WellFormed(CC8) && WellFormed(CC9) && WellFormed(CC10) && WellFormed(CC11) &&
              WellFormed(CC12) && WellFormed(CC13) && WellFormed(CC14) && WellFormed(CC15) &&
              WellFormed(CC16) && WellFormed(CC17) && WellFormed(CC18) && WellFormed(CC19) &&
              WellFormed(CC20));

bool OnBoard(int s) {
    return s >= 0 && s < kSquares;
}

// Top-left corner of the cell showing square s.
void CellCorner(int x0, const GAME *gp, int s, int *x, int *y) {
    int j, k;
    SquareCell(gp, s, &j, &k);
    *x = x0 + kCellWidth * k;
    *y = kBoardTop + kCellHeight * j;
}

void FillCell(int x, int y) {
    setfillstyle(1, kBoardColour);
    bar(x, y, x + kCellWidth - 1, y + kCellHeight - 1);
}

// The pieces a move puts on the two squares it touches, shown before the position has them.
struct CellChange {
    int leave;
    uint8_t leave_piece;
    int reach;
    uint8_t reach_piece;
};

// Redraws the screen row of cells that shows square s, from the shown position with the
// squares of change as given. A whole row is drawn so that it looks exactly as drawn with the
// board: the palace diagonals reach one pixel into the next cell, and a mark erased took the
// ends of the lines of its cell.
void DrawRow(int x0, const GAME *gp, int s, const CellChange *change) {
    int j, k;
    SquareCell(gp, s, &j, &k);
    const int y = kBoardTop + kCellHeight * j;
    setfillstyle(1, kBoardColour);
    bar(x0, y, x0 + kCellWidth * 9 - 1, y + kCellHeight - 1);
    for (k = 0; k < 9; k++) {
        const int i = 9 * j + k, sq = gp->color ? i : MirrorTurn(i);
        int piece = gp->state[sq];
        if (change && sq == change->leave) piece = change->leave_piece;
        if (change && sq == change->reach) piece = change->reach_piece;
        const int x = x0 + kCellWidth * k;
        if (piece)
            DrawPiece(x, y, piece);
        else
            DrawCell(x, y, j, k, 0);
    }
}

// The marks drawn over a half's board besides the last move's target: that move's start, the
// king in check, a premove's two squares. Kept so that the next move drawn takes them off.
struct Overlay {
    const GAME *gp = nullptr;
    int squares[4] = {-1, -1, -1, -1};
};
Overlay overlay[2];

constexpr int kCheckColour = 12;   // the mark of a king in check (14 when the cursor has 12)
constexpr int kPremoveColour = 11; // the marks of a premove (14 when the cursor has 11)

int Unlike(int colour) {
    return setup.cursor_color == colour ? 14 : colour;
}

void Mark(int x0, const GAME *gp, int s, int colour) {
    int x, y;
    CellCorner(x0, gp, s, &x, &y);
    DrawMask(x, y, 0, colour, -1, 0);
}

// Takes the overlay marks of gp off its board (their rows drawn again).
void EraseOverlay(int x0, const GAME *gp) {
    Overlay &o = overlay[x0 ? 1 : 0];
    if (o.gp == gp)
        for (int s : o.squares)
            if (OnBoard(s)) DrawRow(x0, gp, s, nullptr);
    o = Overlay{};
}

// Draws the overlay marks of gp as its shown position and premove stand.
void DrawOverlay(int x0, const GAME *gp) {
    Overlay &o = overlay[x0 ? 1 : 0];
    o = Overlay{};
    o.gp = gp;
    if (edit_game) return;
    if (gp->hand_no > 0) {
        const int e = PreviousMove(gp, gp->entry_now);
        if (e > 0 && OnBoard(gp->entry[e].move.f_pos)) {
            o.squares[0] = gp->entry[e].move.f_pos;
            Mark(x0, gp, o.squares[0], setup.cursor_color);
        }
    }
    o.squares[1] = KingInCheck(gp->state, SideToMove(gp));
    if (OnBoard(o.squares[1])) Mark(x0, gp, o.squares[1], Unlike(kCheckColour));
    if (premove_gp == gp) {
        o.squares[2] = premove.f_pos;
        o.squares[3] = premove.t_pos;
        for (int i = 2; i < 4; i++)
            if (OnBoard(o.squares[i])) Mark(x0, gp, o.squares[i], Unlike(kPremoveColour));
    }
}

} // namespace

const int8_t *const cellptr[kCellTypes] = {CC0,  CC1,  CC2,  CC3,  CC4,  CC5,  CC6,
                                           CC7,  CC8,  CC9,  CC10, CC11, CC12, CC13,
                                           CC14, CC15, CC16, CC17, CC18, CC19, CC20};

const int16_t curmask_left[kCellHeight] = {12, 10, 8, 7, 5, 4, 4, 3, 2, 2, 2, 1, 1, 1,  1,
                                           1,  1,  1, 1, 2, 2, 2, 3, 4, 4, 5, 7, 8, 10, 12};

void SquareCell(const GAME *gp, int s, int *j, int *k) {
    const int i = gp->color ? s : MirrorTurn(s);
    *j = row[i];
    *k = col[i];
}

void DrawCell(int x, int y, int j, int k, int clear) {
    if (j < 0 || j > 9 || k < 0 || k > 8) return;
    HideMouse();
    if (clear) FillCell(x, y);
    const int8_t *p = cellptr[cellmap[j][k]];
    Setcolor(kLineColour);
    setfillstyle(1, kLineColour);
    for (int n = p[0], i = 0; i < n; i++) {
        const int8_t *r = p + 1 + 5 * i;
        if (r[0] == 0) {
            bar(x + r[1], y + r[2], x + r[3], y + r[4]);
        } else {
            for (int w = 0; w < r[0]; w++) line(x + r[1] + w, y + r[2], x + r[3] + w, y + r[4]);
        }
    }
    ShowMouse();
}

void DrawMask(int x, int y, int fill, int edge, int mode, int wm) {
    HideMouse();
    const int kept = WriteMode();
    if (wm != 0) setwritemode(wm);
    for (int r = 0; r < kCellHeight; r++) {
        const int h = curmask_left[r];
        if (mode != 0) {
            Setcolor(edge);
            LineX(x, y + r, x + h - 1);
            LineX(x + kCellWidth - h, y + r, x + kCellWidth - 1);
        }
        if (mode >= 0) {
            Setcolor(fill);
            LineX(x + h, y + r, x + kCellWidth - 1 - h);
        }
    }
    if (wm != 0) setwritemode(kept);
    ShowMouse();
}

void DrawPiece(int x, int y, int piece) {
    if (piece < 1 || piece > kPieces) return;
    HideMouse();
    const bool black = piece <= 16;
    DrawMask(x, y, black ? kBlackBody : kRedBody, 0, 0, 0);
    const uint8_t *glyph = piece_font[piece_font_kind[piece]];
    Setcolor(black ? kBlackGlyph : kRedGlyph);
    for (int r = 0; r < kGlyphSize; r++) {
        const uint32_t bits =
            (uint32_t)glyph[3 * r] << 16 | glyph[3 * r + 1] << 8 | glyph[3 * r + 2];
        for (int d = 0; d < kGlyphSize;) {
            if (!(bits & (0x800000u >> d))) {
                d++;
                continue;
            }
            const int start = d;
            while (d < kGlyphSize && (bits & (0x800000u >> d))) d++;
            LineX(x + kGlyphX + start, y + kGlyphY + r, x + kGlyphX + d - 1);
        }
    }
    ShowMouse();
}

void MovePiece(int x0, GAME *gp, MOVE move, int direction, int old_mark, int new_mark) {
    if (!gp) return;
    HideMouse();
    int x, y;
    if (OnBoard(old_mark)) {
        if (direction == -1) {
            CellCorner(x0, gp, old_mark, &x, &y);
            DrawMask(x, y, 0, setup.cursor_color, -1, 0);
        } else {
            DrawRow(x0, gp, old_mark, nullptr);
        }
    }
    if (direction != -1) EraseOverlay(x0, gp);
    if (direction != -1 && OnBoard(move.f_pos) && OnBoard(move.t_pos)) {
        // The square left gets the piece taken back (going backward) or nothing; the square
        // reached gets the moving piece.
        const int leave = direction == 1 ? move.f_pos : move.t_pos;
        const int reach = direction == 1 ? move.t_pos : move.f_pos;
        const CellChange change{leave, direction == 0 ? move.t_pce : (uint8_t)0, reach, move.f_pce};
        DrawRow(x0, gp, leave, &change);
        int jl, jr, k;
        SquareCell(gp, leave, &jl, &k);
        SquareCell(gp, reach, &jr, &k);
        if (jr != jl) DrawRow(x0, gp, reach, &change);
        if (OnBoard(new_mark)) {
            CellCorner(x0, gp, new_mark, &x, &y);
            DrawMask(x, y, 0, setup.cursor_color, -1, 0);
        }
    }
    if (direction != -1) DrawOverlay(x0, gp);
    ShowMouse();
}

void DrawGame(GAME *gp) {
    if (!gp || (gp->use != 2 && gp->use != 3)) return;
    const int x0 = HalfX(gp);
    HideMouse();
    setfillstyle(1, kBoardColour);
    bar(x0, kBoardTop, x0 + kBoardRight, kBoardBottom);
    for (int j = 0; j < 10; j++) {
        for (int k = 0; k < 9; k++) {
            const int i = 9 * j + k;
            const int s = gp->color ? i : MirrorTurn(i);
            const int x = x0 + kCellWidth * k, y = kBoardTop + kCellHeight * j;
            if (gp->state[s])
                DrawPiece(x, y, gp->state[s]);
            else
                DrawCell(x, y, j, k, 0);
        }
    }
    if (!edit_game && gp->hand_no != 0) {
        const int e = PreviousMove(gp, gp->entry_now);
        if (e > 0) {
            const MOVE m = gp->entry[e].move;
            MovePiece(x0, gp, m, -1, m.t_pos, -1);
        }
    }
    DrawOverlay(x0, gp);
    ShowMouse();
}
