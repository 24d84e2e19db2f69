// Interface of the font files and the drawing of mixed ASCII and Big5 text.
#pragma once

#include <cstdint>
#include <cstdio>

extern FILE *SPC16;        // spcfont.15: Big5 symbols, 16 dots
extern FILE *STD16;        // stdfont.15: Big5 characters, 16 dots
extern FILE *STD24;        // stdfont.24: Big5 characters, 24 dots
extern FILE *ASC24;        // ascfont.24: half-width characters, 24 dots
extern FILE *PHONETIC_TAB; // phonetic.tab: the phonetic index
extern uint8_t font_buffer[300]; // glyph requests land here while font_2_buffer is set
extern int font_2_buffer;  // non-zero: glyph requests fill font_buffer instead of drawing
extern char x_is_0;        // set while a string starting at x 0 is drawn (opaque ASCII)
extern int ET_POS;         // 0 without the resident Chinese system, 55 with it
extern char input_mode[4]; // input modes; elements 2 and 3 set when phonetic.tab opened

void OpenFont();
void ShowString(int x, int y, const char *string, int color);
void Draw8x16(int no, int x, int y);
void DrawFont(int w, int h, const uint8_t *map, int x, int y, int color, int back);
void ShowETFont(int font_size, FILE *font, long no, int x, int y, int color);
int BIG5toFont(int font_size, int x, int y, unsigned swap_code, int color);
void InsertBlock(const uint8_t *from, int w, int h, uint8_t *to, int x, int y, int dx, int op);
void CheckET();
void ShowET_StatusLine();
void Caret(int show);
