// TEST-ONLY STAND-INS, TO BE DELETED when the text drawing (ShowString, Draw8x16, ET_POS,
// ShowET_StatusLine) and the input line (ShowPrompt, ChangePrompt, Cursor, show_input_mode)
// are in the core: until then the core does not link without them. They draw a
// deterministic, byte-dependent pattern so that tests can compare what the window draws with
// what ShowString draws at the expected place; the tests hold with the real routines too.
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "devices/graph.h"

int ET_POS = 0;

namespace {
// An 8-dot glyph cell of byte b: rows 1..13, dot i set by the bits of b + row.
void Cell(unsigned b, int x, int y) {
    for (int r = 1; r < 14; r++)
        for (int i = 0; i < 7; i++)
            if (((b + (unsigned)r) >> (i % 7)) & 1) {
                if (x + i <= MaxX && y + r <= MaxY) putpixel(x + i, y + r, (int)pixelcolor);
            }
}
} // namespace

void Draw8x16(int no, int x, int y) { Cell((unsigned)no & 255, x, y); }

void ShowString(int x, int y, const char *string, int color) {
    Setcolor(color);
    const auto *s = reinterpret_cast<const unsigned char *>(string);
    while (*s && x < MaxX) {
        if (*s >= 0x80) {
            if (!s[1]) break;
            if (s[1] >= 0x40 && x <= MaxX - 16) {
                Cell(s[0], x, y);
                Cell(s[1], x + 8, y);
            }
            s += 2;
            x += 16;
        } else {
            if (*s != ' ') Cell(*s, x, y);
            s++;
            x += 8;
        }
    }
}

void ShowET_StatusLine() {}

void show_input_mode() {}

void ShowPrompt(int color) {
    setfillstyle(1, 0);
    if (INPUT_LEFT > 0) bar(0, inp_y - 2, INPUT_LEFT - 1, inp_y + 21);
    ShowString(0, inp_y, prompt_mark, offset_oh != 0 ? 15 : color);
}

void ChangePrompt(const char *str, int color) {
    std::strncpy(prompt_mark, str, sizeof prompt_mark - 1);
    X1 = 78 - (int)std::strlen(prompt_mark);
    INPUT_LEFT = 8 * (int)std::strlen(prompt_mark);
    ShowPrompt(color);
}

void Cursor(int X, int Y, int xx, int minx, int chg) {
    setfillstyle(1, 0);
    if (chg == 1) bar(X, Y - 4, INPUT_RIGHT, Y + 19);
    else if (chg == 2) bar(X + 8 * minx, Y - 4, INPUT_RIGHT, Y + 19);
    else bar(X + 8 * minx, Y + 14, INPUT_RIGHT, Y + 19);
    setfillstyle(1, 15);
    bar(X + 8 * xx, Y + 14, X + 8 * xx + 6, Y + 15 + 3 * insert);
}
