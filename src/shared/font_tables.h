// Interface of the built-in glyph tables: the 8 x 16 set, the piece names, the remark images.
#pragma once

#include <cstdint>

// The code page 437 character set: 256 glyphs of 16 rows, one byte (8 dots) a row.
extern const uint8_t font8x16[4096];

// The piece names, 16 x 15 dots (15 rows of 2 bytes), one per kind and side.
extern const uint8_t BLANK16[30]; // an empty glyph, for "no piece"
extern const uint8_t BB1[30];     // black king
extern const uint8_t BB2[30];     // black advisor
extern const uint8_t BB3[30];     // black elephant
extern const uint8_t BB4[30];     // black rook
extern const uint8_t BB5[30];     // black horse
extern const uint8_t BB6[30];     // black cannon
extern const uint8_t BB7[30];     // black pawn
extern const uint8_t RR1[30];     // red king
extern const uint8_t RR2[30];     // red advisor
extern const uint8_t RR3[30];     // red elephant
extern const uint8_t RR4[30];     // red rook
extern const uint8_t RR5[30];     // red horse
extern const uint8_t RR6[30];     // red cannon
extern const uint8_t RR7[30];     // red pawn
// Name glyph of each piece number 0..32 (0: BLANK16).
extern const uint8_t *const piece_font16[33];

// The standard remarks as images: 15 rows, 2 bytes a character in each row.
extern const uint8_t REM01[60]; // red wins
extern const uint8_t REM02[90]; // red has a winning position
extern const uint8_t REM03[90]; // red is much better
extern const uint8_t REM04[60]; // red is better
extern const uint8_t REM05[90]; // red has the initiative
extern const uint8_t REM11[60]; // black wins
extern const uint8_t REM12[90]; // black has a winning position
extern const uint8_t REM13[90]; // black is much better
extern const uint8_t REM14[60]; // black is better
extern const uint8_t REM15[90]; // black has the initiative
extern const uint8_t REM21[60]; // a correct draw
extern const uint8_t REM22[60]; // balanced
extern const uint8_t REM23[60]; // mutual attack
// Image of standard remark k (0..12).
extern const uint8_t *const rem_font[13];
