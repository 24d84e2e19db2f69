// Interface of the board's constant tables: squares, pieces, sides, the initial position, steps.
#pragma once

#include <cstdint>

// A square is 9 x rank + file: rank 0 is black's back rank, file 0 the leftmost seen from red.
constexpr int kSquares = 90;  // points of the board
constexpr int kOffBoard = 90; // square value of a piece not on the board (90 or more)
constexpr int kPieces = 32;   // 1..16 black, 17..32 red; 0 is an empty square

// Piece kinds of piece_kind.
constexpr int kPawn = 1;
constexpr int kElephant = 2;
constexpr int kAdvisor = 3;
constexpr int kHorse = 4;
constexpr int kCannon = 5;
constexpr int kRook = 6;
constexpr int kKing = 7;

constexpr int kBlack = 0;  // side of pieces 1..16
constexpr int kRed = 1;    // side of pieces 17..32
constexpr int kNoSide = 2; // side of "no piece" (entries 0 and 33)

extern int16_t row[90]; // rank 0..9 of each square (filled at start-up)
extern int16_t col[90]; // file 0..8 of each square (filled at start-up)

extern const uint16_t piece_kind[34];     // kind 1..7 of each piece number, 0 for none
extern const uint8_t piece_font_kind[33]; // glyph kind 0..13 = 7 x side + king..pawn order
extern const uint8_t side[34];            // 0 black, 1 red, 2 no piece
extern const uint8_t begin_piece[33];     // lowest piece number of each glyph kind 0..13
// The initial position, used as 90 bytes (not "initstate": glibc's <cstdlib> declares that).
extern const uint8_t init_state[10][9];
extern const uint8_t my_side[90];     // 0 on black's half (squares 0..44), 1 on red's half
extern const uint8_t palace[90];      // 1 palace point, 2 elephant point outside a palace
extern const uint8_t cellmap[10][9];  // drawing type 0..20 of each point's cell
extern const int16_t direction[4];    // rook, cannon and king steps: 1, -1, 9, -9
extern const int16_t horse_leg[8];    // the square next to the horse that must be empty
extern const int16_t horse_dir[8];    // the horse's eight jumps
extern const int16_t elephant_dir[4]; // the elephant's four jumps
extern const int16_t elephant_eye[4]; // the point between (also the advisor's steps)

// Fills row and col (start-up runs it; it also runs once before main, so they are never empty).
void FillRowCol();

// How many pieces of a glyph kind a position may hold: 1 king, 5 pawns, 2 of the others.
inline int KindCapacity(int glyph_kind) {
    int k = glyph_kind % 7;
    return k == 0 ? 1 : k == 6 ? 5 : 2;
}

// Side to move (1 red, 0 black) after hand_no half-moves of a game whose black_first is given.
inline int SideToMove(int black_first, int hand_no) {
    return black_first == (hand_no & 1) ? kRed : kBlack;
}

// The square shown where the board turned by half a turn shows s.
inline int MirrorTurn(int s) {
    return 89 - s;
}
// The square mirrored left to right on its own rank.
inline int MirrorLeftRight(int s) {
    return s + 8 - 2 * col[s];
}
