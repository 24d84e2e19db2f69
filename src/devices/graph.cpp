// The graphics primitives over the 640 x 480 frame of colour numbers.
#include "devices/graph.h"

#include <cstdlib>
#include <cstring>

#include "devices/input.h"
#include "devices/memio.h"
#include "platform/platform.h"
#include "shared/setup_data.h"

int MaxX = 639;
int MaxY = 479;
unsigned pixelcolor = 15;
unsigned fillcolor = 15;
unsigned video_addr = 0xA000;

namespace {
int write_mode = 0; // the display's write mode: 0 copy, 1 XOR, 2 OR, 3 AND

inline void Plot(int x, int y, unsigned c) {
    uint8_t &p = plat::frame[y][x];
    c &= 15;
    switch (write_mode) {
    case 1: p ^= c; break;
    case 2: p |= c; break;
    case 3: p &= c; break;
    default: p = c; break;
    }
}
} // namespace

void Setcolor(int c) {
    pixelcolor = (unsigned)c;
}
void setfillstyle(int, int color) {
    fillcolor = (unsigned)color & 15;
}
void Setwritemode(int mode) {
    write_mode = (mode >= 0 && mode <= 3) ? mode : 0;
}
void setwritemode(int mode) {
    Setwritemode(mode);
}
int WriteMode() {
    return write_mode;
}

void putpixel(int x, int y, int color) {
    Plot(x, y, (unsigned)color);
    plat::frame_dirty = true;
}

int getpixel(int x, int y) {
    return plat::frame[y][x] & 15;
}

void LineX(int x1, int y, int x2, int) {
    for (int x = x1; x <= x2; x++) Plot(x, y, pixelcolor);
    plat::frame_dirty = true;
}

void LineY(int x, int y1, int, int y2) {
    for (int y = y1; y <= y2; y++) Plot(x, y, pixelcolor);
    plat::frame_dirty = true;
}

void line(int x1, int y1, int x2, int y2) {
    if (y1 == y2) {
        LineX(x1, y1, x2);
    } else if (x1 == x2) {
        LineY(x1, y1, x2, y2);
    } else {
        // A 45-degree diagonal that always runs to the right, ending on row y2.
        int dy = y1 < y2 ? 1 : -1;
        for (int x = x1, y = y1;; x++, y += dy) {
            putpixel(x, y, (int)pixelcolor);
            if (y == y2) break;
        }
    }
}

void rectangle(int x1, int y1, int x2, int y2) {
    LineX(x1 + 1, y1, x2);
    LineY(x1, y1, x1, y2);
    LineY(x2, y1 + 1, x2, y2);
    LineX(x1 + 1, y2, x2 - 1);
}

void bar(int x1, int y1, int x2, int y2) {
    if (x1 % 8 == 0 && x2 % 8 == 7) {
        Bar(x1, y1, x2, y2);
        return;
    }
    if (write_mode != 0) return;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) plat::frame[y][x] = (uint8_t)fillcolor;
    plat::frame_dirty = true;
}

void Bar(int x1, int y1, int x2, int y2) {
    if (write_mode != 0) return;
    int left = 8 * (x1 / 8), right = 8 * (x2 / 8) + 7;
    for (int y = y1; y <= y2; y++)
        std::memset(&plat::frame[y][left], (int)fillcolor, (size_t)(right - left + 1));
    plat::frame_dirty = true;
}

void DrawX8(const uint8_t *bitmap, int x, int y, int bytes, int rows, int color, int background) {
    int left = 8 * (x / 8);
    if (background == -1) {
        background = plat::frame[y][x];
        if (background == (color & 15)) background = 0;
    }
    uint8_t fg = (uint8_t)(color & 15), bg = (uint8_t)(background & 15);
    for (int r = 0; r < rows; r++) {
        uint8_t *dst = &plat::frame[y + r][left];
        for (int b = 0; b < bytes; b++) {
            uint8_t bits = bitmap[r * bytes + b];
            for (int i = 0; i < 8; i++) dst[8 * b + i] = (bits & (0x80 >> i)) ? fg : bg;
        }
    }
    write_mode = 0;
    plat::frame_dirty = true;
}

unsigned imagesize(int l, int t, int r, int b) {
    return (uint16_t)((unsigned)((r - l + 1) * (b - t + 1)) / 2 + 5);
}

void getimage(int x1, int y1, int x2, int y2, void *buffer) {
    uint8_t *out = static_cast<uint8_t *>(buffer);
    unsigned w1 = (unsigned)(x2 - x1), h1 = (unsigned)(y2 - y1);
    out[0] = (uint8_t)w1;
    out[1] = (uint8_t)(w1 >> 8);
    out[2] = (uint8_t)h1;
    out[3] = (uint8_t)(h1 >> 8);
    uint8_t *px = out + 4;
    long n = 0;
    for (int y = y1; y <= y2; y++) {
        for (int x = x1; x <= x2; x++, n++) {
            uint8_t c = plat::frame[y][x] & 15;
            if (n % 2 == 0)
                px[n / 2] = c;
            else
                px[n / 2] |= (uint8_t)(c << 4);
        }
    }
}

void putimage(int x, int y, const void *image, int op) {
    const uint8_t *in = static_cast<const uint8_t *>(image);
    int w = (in[0] | in[1] << 8) + 1, h = (in[2] | in[3] << 8) + 1;
    const uint8_t *px = in + 4;
    Setwritemode(op);
    long n = 0;
    for (int r = 0; r < h; r++) {
        for (int c = 0; c < w; c++, n++) {
            uint8_t v = px[n / 2];
            Plot(x + c, y + r, n % 2 == 0 ? (v & 15) : (v >> 4));
        }
    }
    write_mode = 0;
    plat::frame_dirty = true;
}

uint8_t *GetImage(int L, int T, int R, int B) {
    void *block = std::malloc(imagesize(L, T, R, B));
    if (!block) Over("Memory:GetImage");
    getimage(L, T, R, B, block);
    return static_cast<uint8_t *>(block);
}

void ScrollUp(int x1, int y1, int x2, int y2, int y3) {
    if (y2 < y3) return;
    int left = 8 * (x1 / 8);
    size_t width = 8 * (size_t)((x2 - x1) / 8 + 1);
    for (int src = y3, dst = y1; src <= y2; src++, dst++)
        std::memmove(&plat::frame[dst][left], &plat::frame[src][left], width);
    plat::frame_dirty = true;
}

void ScrollDn(int x1, int y1, int x2, int y2, int y3) {
    if (y3 < y1) return;
    int left = 8 * (x1 / 8);
    size_t width = 8 * (size_t)((x2 - x1) / 8 + 1);
    for (int src = y3, dst = y2; src >= y1; src--, dst--)
        std::memmove(&plat::frame[dst][left], &plat::frame[src][left], width);
    plat::frame_dirty = true;
}

void VGA16() {
    plat::SetVideoMode(0x12);
    write_mode = 0;
}

void closegraph() {
    if (old_rgb[15][0] == 63) {
        std::memcpy(setup.rgb, old_rgb, sizeof setup.rgb);
        SetReadRGB(1);
    }
    plat::SetVideoMode(3);
}

void InitGraph() {
    VGA16();
    MouseReset();
    pressed = 0;
    MaxX = 639;
    MaxY = 479;
    SetFullRange();
    plat::Caret(0);
    ShowMouse();
    while (PollInput() != 0) { // the type-ahead emptied, without waiting once it is
    }
}
