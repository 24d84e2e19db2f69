// Interface of the font files and the drawing of mixed ASCII and Big5 text.
#pragma once

#include <cstdint>
#include <cstdio>

#include "shared/pubvar.h"

extern FILE *SPC16;              // spcfont.15: Big5 symbols, 16 dots
extern FILE *STD16;              // stdfont.15: Big5 characters, 16 dots
extern FILE *STD24;              // stdfont.24: Big5 characters, 24 dots
extern FILE *ASC24;              // ascfont.24: half-width characters, 24 dots
extern FILE *PHONETIC_TAB;       // phonetic.tab: the phonetic index
extern uint8_t font_buffer[300]; // glyph requests land here while font_2_buffer is set
extern int font_2_buffer;        // non-zero: glyph requests fill font_buffer instead of drawing
extern char x_is_0;              // set while a string starting at x 0 is drawn (opaque ASCII)
extern char input_mode[4];       // input modes; elements 2 and 3 set when phonetic.tab opened

// Reads path.et and opens the font files (missing ones leave null handles); never fails.
void OpenFont();
// The font directory named by a first line of path.et, ending in a backslash, or empty for
// the current directory.
void FontDirectory(const char *line, char dir[81]);
// Draws mixed ASCII and Big5 text with its top-left corner at (x, y); sets pixelcolor.
void ShowString(int x, int y, const char *string, int color);
// Draws glyph no of the 8x16 set at (x, y) in pixelcolor (opaque at x 0 or while x_is_0).
void Draw8x16(int no, int x, int y);
// Draws the first h - 1 rows of a bitmap w dots wide (back -1: transparent).
void DrawFont(int w, int h, const uint8_t *map, int x, int y, int color, int back);
// Reads glyph no of an open font file and draws it, or fills font_buffer.
void ShowETFont(int font_size, FILE *font, long no, int x, int y, int color);
// Draws (or fetches) the glyph of a Big5 code; 0 when there is no glyph source for it.
int BIG5toFont(int font_size, int x, int y, unsigned swap_code, int color);
// Combines h rows of w bytes into a bitmap of dx bytes a row at dot (x, y): op 0 copy,
// 1 XOR, 3 AND, 5 OR; any other op changes nothing.
void InsertBlock(const uint8_t *from, int w, int h, uint8_t *to, int x, int y, int dx, int op);
// Detects the resident Chinese system and adapts to it; an unsupported kind ends the program.
void CheckET();
// With the resident system: paints the bottom strip and has the system redraw its status line.
void ShowET_StatusLine();
// Shows (1) or hides (0) the text-mode cursor.
void Caret(int show);
