// Drawing of mixed ASCII and Big5 text, glyph bitmaps on the screen and in memory.
#include "chinesetext/chinese_font.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/et_services.h"
#include "shared/font_tables.h"

// Draws strings that mix 8-column ASCII with 16-column Big5 glyphs on the screen, and combines
// glyph bitmaps in memory. ShowString sets the color, walks the bytes and hands each character to
// Draw8x16, DrawFont or BIG5toFont. The flag x_is_0 tells Draw8x16 that the string began at column
// 0, so its ASCII characters take the DrawX8 path. InsertBlock stands apart: it works only on the
// caller's buffers.
char x_is_0 = 0;

// The buttons draw their labels and the titles of windows with this text.
static const bool button_text_wired = (draw_char = Draw8x16, draw_string = ShowString, true);

void ShowString(int x, int y, const char *string, int color) {
    if (x == 0) x_is_0 = 1;
    HideMouse();
    Setcolor(color);
    const auto *s = reinterpret_cast<const unsigned char *>(string);
    // Bytes from 0x80 up start a two-byte character only when the resident system or the 16-dot
    // font can supply glyphs; otherwise each is drawn as one 8-column character.
    bool chinese = ET_POS != 0 || STD16 != nullptr;
    while (*s && x < MaxX) {
        if (chinese && *s >= 0x80) {
            if (s[1] == 0) break; // a cut character ends the string
            // Drawn only when all 16 columns fit on the screen; it takes them in any case.
            if (s[1] >= 0x40 && x + 16 <= MaxX + 1) {
                // The lead byte goes into the low half: bytes A4 40 give 0x40A4.
                unsigned swap_code = s[0] | (unsigned)s[1] << 8;
                if (ET_POS) {
                    uint8_t buf[plat::kEtGlyphBuffer];
                    plat::EtGlyph(swap_code, buf);
                    DrawFont(16, 15, buf, x, y, color, -1);
                } else {
                    BIG5toFont(16, x, y, swap_code, color);
                }
            }
            s += 2;
            x += 16;
        } else {
            if (*s != ' ') Draw8x16(*s, x, y);
            s++;
            x += 8;
        }
    }
    ShowMouse();
    // Cleared so that a later direct call of Draw8x16 chooses its path by its own x.
    x_is_0 = 0;
}

void Draw8x16(int no, int x, int y) {
    const uint8_t *glyph = font8x16 + 16 * (no & 0xFF);
    if (x_is_0 || x == 0) {
        DrawX8(glyph, x, y, 1, 15, (int)pixelcolor, -1);
        return;
    }
    // Transparent: each run of dots as one line, kept on the screen.
    for (int r = 0; r < 15; r++) {
        unsigned bits = glyph[r];
        for (int i = 0; i < 8;) {
            if (!(bits & (0x80u >> i))) {
                i++;
                continue;
            }
            // Row bits 0x3C cover columns 2 to 5: start is 2, i stops at 6, and one line runs from
            // x + 2 to x + 5.
            int start = i;
            while (i < 8 && (bits & (0x80u >> i))) i++;
            int x1 = x + start, x2 = x + i - 1;
            if (x1 > MaxX) break;
            if (x2 > MaxX) x2 = MaxX - 1;
            LineX(x1, y + r, x2);
        }
    }
}

void DrawFont(int w, int h, const uint8_t *map, int x, int y, int color, int back) {
    // One row less than h is drawn, so the 15 that ShowString passes gives 14 rows.
    int bytes = w / 8, rows = h - 1;
    if (rows <= 0 || bytes <= 0) return;
    HideMouse();
    if (x % 8 == 0) {
        DrawX8(map, x, y, bytes, rows, color, back);
    } else {
        for (int r = 0; r < rows; r++) {
            for (int d = 0; d < 8 * bytes; d++) {
                if (map[r * bytes + d / 8] & (0x80 >> (d % 8)))
                    putpixel(x + d, y + r, color);
                else if (back != -1)
                    putpixel(x + d, y + r, back);
            }
        }
    }
    ShowMouse();
}

// w and dx count bytes per row, while x and y count dots. op 0 copies, 1 XORs, 3 ANDs and 5 ORs;
// other values change nothing. Only columns are clipped, so the caller must keep rows y to y + h -
// 1 inside the buffer.
void InsertBlock(const uint8_t *from, int w, int h, uint8_t *to, int x, int y, int dx, int op) {
    if (op != 0 && op != 1 && op != 3 && op != 5) return;
    for (int i = 0; i < h; i++) {
        uint8_t *row = to + (long)(y + i) * dx;
        for (int d = 0; d < 8 * w; d++) {
            int col = x + d;
            // Dots outside the destination row are dropped, never carried into the next row.
            if (col < 0 || col >= 8 * dx) continue;
            bool dot = from[i * w + d / 8] & (0x80 >> (d % 8));
            uint8_t &b = row[col / 8];
            // The leftmost dot is the high bit: column 10 lies in byte 1 under mask 0x20.
            uint8_t mask = (uint8_t)(0x80 >> (col % 8));
            switch (op) {
            case 0: b = dot ? (b | mask) : (b & ~mask); break;
            case 1:
                if (dot) b ^= mask;
                break;
            case 3:
                if (!dot) b &= ~mask;
                break;
            case 5:
                if (dot) b |= mask;
                break;
            }
        }
    }
}
