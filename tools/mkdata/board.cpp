// board40.40: lines, palace diagonals, the river with its words, cannon and pawn marks.
#include "board.h"

#include "typeface.h"

#include <cmath>
#include <cstdlib>

// The point of file f (0..8) and rank r (0..9): the first dot of the two-dot lines.
static int PX(int f) {
    return kCell * f + 19;
}
static int PY(int r) {
    return kCell * r + 18;
}

// A line two dots thick from one point to another (points as above).
static void Line(Bitmap &b, int x0, int y0, int x1, int y1) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; i++) {
        const int x = x0 + int(std::lround(double(x1 - x0) * i / steps));
        const int y = y0 + int(std::lround(double(y1 - y0) * i / steps));
        FillBox(b, x, y, x + 1, y + 1);
    }
}

// The corner marks around a cannon or pawn point, on the sides that lie on the board.
static void Marks(Bitmap &b, int f, int r) {
    const int gap = 4, arm = 7;
    for (int sx = -1; sx <= 1; sx += 2) {
        if ((f == 0 && sx < 0) || (f == 8 && sx > 0)) continue;
        for (int sy = -1; sy <= 1; sy += 2) {
            // The corner's dot nearest the point, outside the two-dot lines.
            const int cx = sx < 0 ? PX(f) - gap - 1 : PX(f) + 2 + gap;
            const int cy = sy < 0 ? PY(r) - gap - 1 : PY(r) + 2 + gap;
            const int ex = cx + sx * (arm - 1), ey = cy + sy * (arm - 1);
            FillBox(b, std::min(cx, ex), sy < 0 ? cy - 1 : cy, std::max(cx, ex),
                    sy < 0 ? cy : cy + 1);
            FillBox(b, sx < 0 ? cx - 1 : cx, std::min(cy, ey), sx < 0 ? cx : cx + 1,
                    std::max(cy, ey));
        }
    }
}

// The words of the river, drawn from the same Kai face as the pieces' first set.
static void RiverWords(Bitmap &b) {
    const Typeface kai = OpenOutline(kUKai, kUKaiTW);
    OutlineStyle style;
    style.size = 28;
    style.embolden = 0.5;
    style.threshold = 0.45;
    const uint32_t words[4] = {0x695A, 0x6CB3, 0x6F22, 0x754C}; // 楚河 漢界
    const int files[4] = {1, 2, 6, 7};
    const double middle = (PY(4) + PY(5) + 1) / 2.0;
    for (int i = 0; i < 4; i++) {
        double x0, y0, x1, y1;
        OutlineBox(kai, 0x6CB3, style.size, x0, y0, x1, y1); // one box: one baseline
        const double left = kCell * files[i] + kPointX + 0.5 - 14;
        DrawOutline(kai, words[i], b, left, middle - (y0 + y1) / 2, style);
    }
}

Bitmap DrawBoard() {
    Bitmap b(9 * kCell, 10 * kCell);
    for (int r = 0; r < 10; r++) Line(b, PX(0), PY(r), PX(8), PY(r));
    for (int f = 0; f < 9; f++) {
        if (f == 0 || f == 8) {
            Line(b, PX(f), PY(0), PX(f), PY(9));
        } else {
            Line(b, PX(f), PY(0), PX(f), PY(4));
            Line(b, PX(f), PY(5), PX(f), PY(9));
        }
    }
    // A frame outside the outer lines.
    const int out = 7;
    for (int t = 0; t < 3; t++) {
        const int x0 = PX(0) - out - t, x1 = PX(8) + 1 + out + t;
        const int y0 = PY(0) - out - t, y1 = PY(9) + 1 + out + t;
        FillBox(b, x0, y0, x1, y0);
        FillBox(b, x0, y1, x1, y1);
        FillBox(b, x0, y0, x0, y1);
        FillBox(b, x1, y0, x1, y1);
    }
    for (int top : {0, 7}) {
        Line(b, PX(3), PY(top), PX(5), PY(top + 2));
        Line(b, PX(5), PY(top), PX(3), PY(top + 2));
    }
    for (int r : {2, 7})
        for (int f : {1, 7}) Marks(b, f, r);
    for (int r : {3, 6})
        for (int f = 0; f < 9; f += 2) Marks(b, f, r);
    RiverWords(b);
    return b;
}

std::vector<uint8_t> MakeBoardFile(const Bitmap &board) {
    std::vector<uint8_t> file;
    for (int r = 0; r < 10; r++)
        for (int f = 0; f < 9; f++) {
            Bitmap cell(kCell, kCell);
            for (int y = 0; y < kCell; y++)
                for (int x = 0; x < kCell; x++)
                    cell.Set(x, y, board.At(kCell * f + x, kCell * r + y));
            const std::vector<uint8_t> bytes = Pack(cell);
            file.insert(file.end(), bytes.begin(), bytes.end());
        }
    return file;
}
