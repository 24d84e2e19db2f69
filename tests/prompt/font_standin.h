// Stand-ins for the font drawing while the core has none: weak definitions, so the real ones
// replace them as soon as the core provides them. Each byte is drawn as a pattern of dots of
// its own, which is all the tests need to tell texts and places apart.
#pragma once

#include <cstdint>
#include <cstdio>

#include "chinesetext/chinese_font.h"
#include "devices/graph.h"

#define XQ_WEAK __attribute__((weak))

XQ_WEAK FILE *SPC16 = nullptr;
XQ_WEAK FILE *STD16 = nullptr;
XQ_WEAK FILE *STD24 = nullptr;
XQ_WEAK FILE *ASC24 = nullptr;
XQ_WEAK FILE *PHONETIC_TAB = nullptr;
XQ_WEAK char input_mode[4] = {0, 0, 0, 0};
XQ_WEAK int ET_POS = 0;

namespace standin {
inline void Bits(unsigned value, int nbits, int x, int y, int color) {
    for (int i = 0; i < nbits; i++)
        if (value & (1u << (nbits - 1 - i))) putpixel(x + i, y, color);
}
} // namespace standin

XQ_WEAK void ShowString(int x, int y, const char *string, int color) {
    Setcolor(color);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(string);
    while (*p && x < 639) {
        if (p[0] >= 0x80) {
            if (!p[1]) break;
            if (p[1] >= 0x40 && x <= MaxX - 16) {
                standin::Bits(p[0] << 8 | p[1], 16, x, y + 2, color);
                LineX(x, y + 4, x + 15);
            }
            p += 2;
            x += 16;
        } else {
            if (*p != ' ') {
                standin::Bits(*p, 8, x, y + 2, color);
                putpixel(x + (*p % 7), y + 6, color);
            }
            p++;
            x += 8;
        }
    }
}

XQ_WEAK void ShowETFont(int, FILE *font, long no, int x, int y, int color) {
    if (font) standin::Bits((unsigned)no, 16, x, y + 3, color);
}

XQ_WEAK int BIG5toFont(int, int x, int y, unsigned swap_code, int color) {
    standin::Bits(swap_code, 16, x, y + 3, color);
    return 1;
}
