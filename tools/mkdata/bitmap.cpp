// One-bit pictures: packing, ink measures and copies.
#include "bitmap.h"

std::vector<uint8_t> Pack(const Bitmap &b) {
    const int stride = (b.w + 7) / 8;
    std::vector<uint8_t> out(size_t(stride) * b.h, 0);
    for (int y = 0; y < b.h; y++)
        for (int x = 0; x < b.w; x++)
            if (b.At(x, y)) out[size_t(y) * stride + x / 8] |= uint8_t(0x80 >> (x % 8));
    return out;
}

Bitmap Unpack(const uint8_t *bytes, int w, int h) {
    Bitmap b(w, h);
    const int stride = (w + 7) / 8;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            b.Set(x, y, (bytes[size_t(y) * stride + x / 8] >> (7 - x % 8)) & 1);
    return b;
}

int Ink(const Bitmap &b) {
    int n = 0;
    for (uint8_t d : b.dot) n += d;
    return n;
}

bool InkBox(const Bitmap &b, int &x0, int &y0, int &x1, int &y1) {
    x0 = b.w, y0 = b.h, x1 = -1, y1 = -1;
    for (int y = 0; y < b.h; y++)
        for (int x = 0; x < b.w; x++)
            if (b.At(x, y)) {
                if (x < x0) x0 = x;
                if (x > x1) x1 = x;
                if (y < y0) y0 = y;
                if (y > y1) y1 = y;
            }
    return x1 >= 0;
}

void Blit(Bitmap &dst, const Bitmap &src, int x, int y) {
    for (int r = 0; r < src.h; r++)
        for (int c = 0; c < src.w; c++)
            if (src.At(c, r)) dst.Set(x + c, y + r);
}

void FillBox(Bitmap &b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) b.Set(x, y);
}
