// Interface of the one-bit pictures the kit draws in: a dot per byte, packed rows on output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture of w x h dots, one byte a dot (0 or 1), row by row from the top.
struct Bitmap {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> dot;

    Bitmap() = default;
    Bitmap(int width, int height) : w(width), h(height), dot(size_t(width) * height, 0) {}
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    uint8_t At(int x, int y) const { return Inside(x, y) ? dot[size_t(y) * w + x] : 0; }
    void Set(int x, int y, uint8_t v = 1) {
        if (Inside(x, y)) dot[size_t(y) * w + x] = v;
    }
};

// The bitmap as rows of whole bytes, the most significant bit the leftmost dot.
std::vector<uint8_t> Pack(const Bitmap &b);
// The inverse of Pack: w x h dots from rows of (w + 7) / 8 bytes.
Bitmap Unpack(const uint8_t *bytes, int w, int h);
// Number of dots set.
int Ink(const Bitmap &b);
// Smallest box holding every set dot; false for an empty bitmap.
bool InkBox(const Bitmap &b, int &x0, int &y0, int &x1, int &y1);
// Copies src into dst with its top-left corner at (x, y), ORing the dots.
void Blit(Bitmap &dst, const Bitmap &src, int x, int y);
// Fills the box (x0, y0)..(x1, y1), both corners included.
void FillBox(Bitmap &b, int x0, int y0, int x1, int y1);
