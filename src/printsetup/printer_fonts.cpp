// The enlarging of 16-row glyphs to 24 rows for the printer.
#include "printsetup/printer_fonts.h"

#include <cstring>

namespace {
// One 16-dot row enlarged to 24 dots (bit 23 leftmost): of each pair of dots k, k + 1 come
// dot k, dot k + 1 and (dot k + 1 or dot k + 2).
uint32_t Widen16(unsigned row) {
    auto dot = [row](int k) -> uint32_t { return k < 16 ? (row >> (15 - k)) & 1 : 0; };
    uint32_t out = 0;
    for (int k = 0; k < 16; k += 2) {
        int o = 3 * k / 2;
        out |= dot(k) << (23 - o);
        out |= dot(k + 1) << (22 - o);
        out |= (dot(k + 1) | dot(k + 2)) << (21 - o);
    }
    if (dot(0) && !dot(1)) out |= 1u << 22;
    return out;
}

void PutRow(uint8_t *to, int r, uint32_t bits) {
    to[3 * r] = (uint8_t)(bits >> 16);
    to[3 * r + 1] = (uint8_t)(bits >> 8);
    to[3 * r + 2] = (uint8_t)bits;
}
} // namespace

void Font8_16to24(int width, const uint8_t *from, uint8_t *to) {
    std::memset(to, 0, 72);
    // Every dot twice across (8 dots wide) or in pairs (16 dots wide).
    uint32_t rows[16];
    for (int r = 0; r < 16; r++) {
        if (width == 8) {
            uint32_t wide = 0;
            for (int j = 0; j < 8; j++)
                if (from[r] & (0x80u >> j)) wide |= 3u << (22 - 2 * j);
            rows[r] = wide;
        } else {
            rows[r] = Widen16((unsigned)(from[2 * r] << 8 | from[2 * r + 1]));
        }
    }
    // All 16 rows in pairs like the dots: r, r + 1, (r + 1 or r + 2); so the descenders of
    // the 8 x 16 set stay, on the baseline of the 16-dot Chinese glyphs.
    for (int r = 0; r < 16; r += 2) {
        int o = 3 * r / 2;
        PutRow(to, o, rows[r]);
        PutRow(to, o + 1, rows[r + 1]);
        PutRow(to, o + 2, rows[r + 1] | (r + 2 < 16 ? rows[r + 2] : 0));
    }
}
