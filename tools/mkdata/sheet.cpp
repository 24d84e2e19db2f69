// The contact sheet: samples of every font and table at their real size and enlarged.
#include "sheet.h"

#include "board.h"
#include "tables.h"

#include <cstdio>
#include <png.h>
#include <stdexcept>
#include <string>

namespace {

// Paints samples of the generated glyph data on one tall canvas and saves it as a PNG. WriteSheet
// moves a running y down the sheet: each section draws its title, then its samples, and steps y
// past them. Packed bytes become bitmaps through Glyph or Unpack, and Dots, Row and Grid paint
// these down to Canvas::Put. ScreenPiece and PrintedCell first build a piece from disc and glyph.
// Positions are fixed pixel numbers, so a new scale or count means checking the neighbouring
// samples.
struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kTitle{20, 40, 140};

// The sheet's pixels; it grows downwards as sections are added.
struct Canvas {
    int w = 1900;
    int h = 0;
    std::vector<Rgb> px;
    // Rows lie one after another at the fixed width, so a longer vector keeps the drawn pixels in
    // place and adds white rows below. Changing w after the first growth would shear the picture.
    void Grow(int rows) {
        if (rows > h) {
            px.resize(size_t(w) * rows, kWhite);
            h = rows;
        }
    }
    // Dots left, right or above the sheet are dropped, while a y below it adds rows. Growth may
    // move px, so keep no reference into it across a call.
    void Put(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w) return;
        Grow(y + 1);
        px[size_t(y) * w + x] = c;
    }
    void Box(int x, int y, int bw, int bh, Rgb c) {
        for (int j = 0; j < bh; j++)
            for (int i = 0; i < bw; i++) Put(x + i, y + j, c);
    }
};

// Draws the dots of b at (x, y), each as a scale x scale square, on `back`, which shows the
// glyph's box.
void Dots(Canvas &c, const Bitmap &b, int x, int y, int scale, Rgb ink, Rgb back) {
    for (int j = 0; j < b.h; j++)
        for (int i = 0; i < b.w; i++)
            c.Box(x + i * scale, y + j * scale, scale, scale, b.At(i, j) ? ink : back);
}

Rgb Checker(int n) {
    return n % 2 ? Rgb{222, 222, 222} : Rgb{246, 246, 246};
}

// A line of ASCII in the generated 8 x 16 set (15 rows drawn, like the client).
void Text(Canvas &c, const KitData &kit, int x, int y, const std::string &s, int scale = 1,
          Rgb ink = kBlack) {
    for (size_t i = 0; i < s.size(); i++) {
        // The cast stops characters from 0x80 up from giving a negative index where char is
        // signed. Each character has 16 bytes though 15 rows are used: 'A' (65) starts at byte
        // 1040.
        const Bitmap g = Unpack(&kit.font8x16[16 * uint8_t(s[i])], 8, 15);
        for (int j = 0; j < 15; j++)
            for (int k = 0; k < 8; k++)
                if (g.At(k, j))
                    c.Box(x + (8 * int(i) + k) * scale, y + j * scale, scale, scale, ink);
    }
}

// Cuts glyph n out of a file of equal-sized glyphs whose rows are padded to whole bytes. A 16 x 15
// glyph takes 2 x 15 = 30 bytes, so glyph 63 starts at byte 1890 and needs a file of at least
// 1920. A number past the end gives an empty box on the sheet instead of an error.
Bitmap Glyph(const std::vector<uint8_t> &file, int n, int w, int h) {
    const size_t size = size_t((w + 7) / 8) * h;
    if ((size_t(n) + 1) * size > file.size()) return Bitmap(w, h);
    return Unpack(&file[size_t(n) * size], w, h);
}

// A row of glyphs side by side (on a checker of their boxes), at one scale.
void Row(Canvas &c, const std::vector<Bitmap> &glyphs, int x, int y, int scale, int gap = 0) {
    int at = x;
    for (size_t i = 0; i < glyphs.size(); i++) {
        Dots(c, glyphs[i], at, y, scale, kBlack, Checker(int(i)));
        at += (glyphs[i].w + gap) * scale;
    }
}

// A grid of `count` glyphs, `cols` a row, with no gap so that joining glyphs join.
int Grid(Canvas &c, const std::vector<uint8_t> &file, int first, int count, int cols, int w, int h,
         int x, int y, int scale) {
    for (int n = 0; n < count; n++) {
        const int col = n % cols, row = n / cols;
        Dots(c, Glyph(file, first + n, w, h), x + col * w * scale, y + row * h * scale, scale,
             kBlack, Checker(col + row));
    }
    // A part-filled last row counts as a whole one: 80 glyphs at 36 a row make (80 + 35) / 36 = 3
    // rows, or 90 pixels for 15 dots at scale 2.
    return ((count + cols - 1) / cols) * h * scale;
}

// The 16-dot glyph of a Big5 code from the generated files.
Bitmap Big5Glyph16(const KitData &kit, unsigned code) {
    if ((code >> 8) < kStandardLeadFirst) return Glyph(kit.spcfont15, SymbolGlyph(code), 16, 15);
    return Glyph(kit.stdfont15, StandardGlyph(code), 16, 15);
}

int Title(Canvas &c, const KitData &kit, int y, const std::string &s) {
    c.Box(0, y, c.w, 2, kTitle);
    Text(c, kit, 8, y + 6, s, 2, kTitle);
    return y + 42;
}

// The screen's piece: the disc of 33 x 30 on the board colour, the glyph at (5, 3) in the
// side's colour.
Bitmap ScreenDisc() {
    // First filled column of each row; the last is its mirror, 32 - kLeft[r]. Row 0 fills 12 to 20
    // and the middle rows 1 to 31, so columns 0 and 32 stay clear.
    static const int kLeft[30] = {12, 10, 8, 7, 5, 4, 4, 3, 2, 2, 2, 1, 1, 1,  1,
                                  1,  1,  1, 1, 2, 2, 2, 3, 4, 4, 5, 7, 8, 10, 12};
    Bitmap d(33, 30);
    for (int r = 0; r < 30; r++)
        for (int x = kLeft[r]; x <= 32 - kLeft[r]; x++) d.Set(x, r);
    return d;
}

void ScreenPiece(Canvas &c, const Bitmap &glyph, bool red, int x, int y, int scale) {
    const Bitmap disc = ScreenDisc();
    const Rgb board{214, 170, 90}, body{250, 220, 180};
    const Rgb ink = red ? Rgb{200, 0, 0} : Rgb{0, 0, 0};
    for (int j = 0; j < 30; j++)
        for (int i = 0; i < 33; i++) {
            Rgb col = disc.At(i, j) ? body : board;
            // Ink comes last so that it covers the disc. The offsets also run outside the glyph (i
            // = 0 asks for column -5), so At must answer false there.
            if (glyph.At(i - 5, j - 3)) col = ink;
            c.Box(x + i * scale, y + j * scale, scale, scale, col);
        }
}

// The printed picture of a cell with a piece, as the printing code composes it.
Bitmap PrintedCell(const Bitmap &cell, const Bitmap &glyph, const Bitmap &mask, const Bitmap &ring,
                   bool red) {
    Bitmap out = cell;
    auto op = [&](const Bitmap &src, int x, int y, int mode) { // 5 OR, 1 XOR
        for (int j = 0; j < src.h; j++)
            for (int i = 0; i < src.w; i++)
                if (src.At(i, j)) out.Set(x + i, y + j, mode == 5 ? 1 : !out.At(x + i, y + j));
    };
    // The order matters. The OR fills the disc over the board lines; for red, the XOR of the same
    // mask at the same place empties it again, lines included, and the ring then draws the
    // outline.
    op(mask, 1, 1, 5);
    if (red) {
        op(mask, 1, 1, 1);
        op(ring, 2, 1, 5);
    }
    // XOR makes the glyph stand out on either disc: white on the filled black one, black on the
    // emptied red one. An OR would lose it on the black disc.
    op(glyph, 8, 7, 1);
    return out;
}

void SavePng(const Canvas &c, const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so the
    // calls below share this cleanup. f, png and info are not changed after it, which keeps their
    // values valid after the jump.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("cannot write " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(c.w), png_uint_32(c.h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < c.h; y++)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&c.px[size_t(y) * c.w]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only at the close, so a full disk can first show here.
    if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

} // namespace

void WriteSheet(const KitData &kit, const std::string &path) {
    // SavePng hands the rows of px to libpng as plain bytes, three a pixel; padding in Rgb would
    // skew them.
    static_assert(sizeof(Rgb) == 3, "rows are written as packed RGB");
    Canvas c;
    int y = 8;
    Text(c, kit, 8, y, "mkdata contact sheet: every glyph at its real size, then enlarged", 2);
    y += 40;

    y = Title(c, kit, y, "font8x16 (built in): code page 437, 8 x 16, 15 rows drawn");
    Grid(c, kit.font8x16, 0, 256, 32, 8, 16, 8, y, 1);
    const int h8 = Grid(c, kit.font8x16, 0, 256, 32, 8, 16, 300, y, 3);
    y += h8 + 12;

    y = Title(c, kit, y, "ascfont.24: code page 437, 16 x 24");
    Grid(c, kit.ascfont24, 0, 256, 32, 16, 24, 8, y, 1);
    y += Grid(c, kit.ascfont24, 0, 256, 32, 16, 24, 560, y, 2) + 12;

    y = Title(c, kit, y, "spcfont.15: Big5 symbols 0xA140..0xA3FE, 16 x 15 (157 a lead byte)");
    Grid(c, kit.spcfont15, 0, kSymbolGlyphs, 40, 16, 15, 8, y, 1);
    y += Grid(c, kit.spcfont15, 0, kSymbolGlyphs, 40, 16, 15, 680, y, 2) + 12;

    y = Title(c, kit, y, "stdfont.15 and stdfont.24: glyphs 0.., 5380..5420, the last 40");
    // Each pair is a first glyph and a count. The middle run includes glyphs 5400 and 5401, where
    // the codes jump from C67E to C940, so a slip in the numbering at that gap would show.
    const int picks[3][2] = {{0, 80}, {5380, 40}, {kStandardGlyphs - 40, 40}};
    for (const auto &p : picks) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X", StandardCode(p[0]));
        Text(c, kit, 8, y, "from glyph " + std::to_string(p[0]) + " (Big5 " + code + ")");
        y += 18;
        const int a1 = Grid(c, kit.stdfont15, p[0], p[1], 36, 16, 15, 8, y, 1);
        const int a2 = Grid(c, kit.stdfont15, p[0], p[1], 36, 16, 15, 680, y, 2);
        y += std::max(a1, a2) + 6;
        const int b1 = Grid(c, kit.stdfont24, p[0], p[1], 36, 24, 24, 8, y, 1);
        // At most 40 glyphs are enlarged: 20 a row at 48 pixels from x = 900 end at 1860, inside
        // the sheet's 1900. The second half of the 80 appears at real size only.
        const int b2 = Grid(c, kit.stdfont24, p[0], std::min(p[1], 40), 20, 24, 24, 900, y, 2);
        y += std::max(b1, b2) + 12;
    }
    // The examples of the numbering: each must show its character.
    {
        Text(c, kit, 8, y,
             "examples: A440 glyph 0, C67E glyph 5400, C940 glyph 5401, symbol A1A1 glyph 63");
        y += 20;
        std::vector<Bitmap> ex15 = {
            Glyph(kit.stdfont15, 0, 16, 15), Glyph(kit.stdfont15, 5400, 16, 15),
            Glyph(kit.stdfont15, 5401, 16, 15), Glyph(kit.spcfont15, 63, 16, 15)};
        std::vector<Bitmap> ex24 = {Glyph(kit.stdfont24, 0, 24, 24),
                                    Glyph(kit.stdfont24, 5400, 24, 24),
                                    Glyph(kit.stdfont24, 5401, 24, 24)};
        Row(c, ex15, 8, y, 1, 4);
        Row(c, ex15, 120, y, 4, 4);
        Row(c, ex24, 520, y, 1, 4);
        Row(c, ex24, 640, y, 4, 4);
        y += 24 * 4 + 16;
    }

    y = Title(c, kit, y, "font.24: five glyph sets of 35 (pieces, numerals, signs, labels, marks)");
    const Bitmap mask = Unpack(&kit.font24[kDiscAt], 40, 37);
    const Bitmap ring = Unpack(&kit.font24[kRingAt], 40, 37);
    for (int s = 0; s < kGlyphSets; s++) {
        Text(c, kit, 8, y, "set " + std::to_string(s) + ": " + kit.report_move.set_names[s]);
        y += 18;
        std::vector<Bitmap> set;
        // A 24 x 24 glyph takes 3 x 24 = 72 bytes, so glyph 10 starts 720 bytes into its set.
        for (int i = 0; i < kSetGlyphs; i++)
            set.push_back(Unpack(&kit.font24[size_t(s) * kSetBytes + size_t(i) * 72], 24, 24));
        Row(c, set, 8, y, 1, 2);
        Row(c, set, 8, y + 30, 2, 2);
        y += 30 + 52 + 6;
        // As the screen shows them (x3), and as the printer composes them on the board.
        for (int i = 0; i < 14; i++) ScreenPiece(c, set[size_t(i)], i >= 7, 8 + i * 36, y, 1);
        // The first 14 glyphs are the pieces, seven black and then seven red. A piece is 99 pixels
        // wide here but the step is 97, so each covers two columns of the one before, which hold
        // only board colour. The last one ends at 540 + 13 x 97 + 99 = 1900, exactly the sheet's
        // width.
        for (int i = 0; i < 14; i++) ScreenPiece(c, set[size_t(i)], i >= 7, 540 + i * 97, y, 3);
        y += 96;
        const Bitmap cell = Glyph(kit.board40, 40, 40, 40); // an inner point
        for (int i = 0; i < 14; i++) {
            const Bitmap pc = PrintedCell(cell, set[size_t(i)], mask, ring, i >= 7);
            Dots(c, pc, 8 + i * 42, y, 1, kBlack, kWhite);
            Dots(c, pc, 620 + i * 90, y, 2, kBlack, kWhite);
        }
        y += 90;
    }
    {
        std::vector<Bitmap> digits;
        for (int d = 0; d < 10; d++)
            digits.push_back(Unpack(&kit.font24[kDigitsAt + 48 * d], 16, 24));
        Text(c, kit, 8, y,
             "digits 16 x 24 at 12600; disc mask at 13080 and ring at 13265 (40 x 37)");
        y += 18;
        Row(c, digits, 8, y, 1);
        Row(c, digits, 200, y, 3);
        Dots(c, mask, 720, y, 2, kBlack, Checker(1));
        Dots(c, ring, 820, y, 2, kBlack, Checker(1));
        y += 90;
    }

    y = Title(c, kit, y,
              "board40.40: 90 cells of 40 x 40, with the opening position (set 2) as printed");
    {
        // The piece number on each point, row by row from the top: 0 for none, 1 to 16 black, 17
        // to 32 red.
        static const int kInit[90] = {
            6, 8,  4,  2, 1,  3, 5,  9, 7,  0, 0,  0, 0,  0,  0,  0,  0,  0,  0,  10, 0, 0, 0,
            0, 0,  11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 16, 0,  0,  0,  0,  0,  0,  0,  0, 0, 0,
            0, 0,  0,  0, 0,  0, 0,  0, 28, 0, 29, 0, 30, 0,  31, 0,  32, 0,  26, 0,  0, 0, 0,
            0, 27, 0,  0, 0,  0, 0,  0, 0,  0, 0,  0, 22, 24, 20, 18, 17, 19, 21, 25, 23};
        // Turns a piece number into its glyph within the set. Point 81, at the bottom left, holds
        // 22, which gives glyph 10, composed as red at (0, 360). Entry 0 is not looked up, since
        // empty points are skipped.
        static const int kGlyphKind[33] = {0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,
                                           5,  6,  6,  6,  6,  6,  7,  8,  8,  9,  9,
                                           10, 10, 11, 11, 12, 12, 13, 13, 13, 13, 13};
        Bitmap printed(360, 400);
        for (int q = 0; q < 90; q++) {
            Bitmap cell = Glyph(kit.board40, q, 40, 40);
            const int piece = kInit[q];
            if (piece)
                cell = PrintedCell(
                    cell, Unpack(&kit.font24[2 * kSetBytes + 72 * kGlyphKind[piece]], 24, 24), mask,
                    ring, piece > 16);
            Blit(printed, cell, 40 * (q % 9), 40 * (q / 9));
        }
        Dots(c, kit.board, 8, y, 1, kBlack, kWhite);
        Dots(c, printed, 400, y, 1, kBlack, kWhite);
        Dots(c, printed, 800, y, 2, kBlack, kWhite);
        y += 800 + 12;
    }

    y = Title(c, kit, y, "piece_font16 (BB1..BB7, RR1..RR7) and rem_font (built in), 15 rows");
    {
        std::vector<Bitmap> names;
        for (const auto &g : kit.piece_names) names.push_back(Unpack(g.data(), 16, 15));
        Row(c, names, 8, y, 1, 2);
        Row(c, names, 300, y, 4, 2);
        y += 15 * 4 + 10;
        int x1 = 8, x4 = 300;
        for (size_t k = 0; k < kit.remarks.size(); k++) {
            // The width comes from the text, 8 dots a byte, so a six-byte remark is 48 wide.
            // kit.remarks must therefore keep the order of kRemarkTexts.
            const int w = 8 * int(kRemarkTexts[k].size());
            const Bitmap img = Unpack(kit.remarks[k].data(), w, 15);
            Dots(c, img, x1, y, 1, kBlack, Checker(int(k)));
            Dots(c, img, x4, y + 20, 3, kBlack, Checker(int(k)));
            x1 += w + 6;
            x4 += 3 * w + 8;
        }
        y += 20 + 45 + 12;
    }

    y = Title(c, kit, y, "phonetic.tab: the first eight candidates of some syllables");
    {
        struct Sample {
            const char *label;
            int initial, medial, final, tone;
        };
        // The digit in a label is the pinyin tone, but the last field counts in the index's order
        // ˉ ˙ ˊ ˇ ˋ: wu3 holds 4, ren2 holds 3 and the neutral tone 2.
        static const Sample kSamples[] = {
            {"zhong1 (5 J 0 space)", 15, 2, 12, 1},
            {"wu3 (J 3)", 0, 2, 0, 4},
            {"de, neutral (2 K 7)", 5, 0, 3, 2},
            {"wo3 (J I 3)", 0, 2, 2, 4},
            {"shi4 (G 4)", 17, 0, 0, 5},
            {"ren2 (B P 6)", 18, 0, 10, 3},
            {"guo2 (E J I 6)", 9, 2, 2, 3},
            {"ma3 (A 8 3)", 3, 0, 1, 4},
            {"pao4 (Q L 4)", 2, 0, 7, 5},
            {"lu:4 (X M 4)", 8, 3, 0, 5},
            {"jiang4 (R U ; 4)", 12, 1, 11, 5},
            {"er2 (- 6)", 0, 0, 13, 3},
        };
        int row = 0;
        for (const Sample &s : kSamples) {
            const int x = row % 2 ? 950 : 8, yy = y + (row / 2) * 40;
            Text(c, kit, x, yy + 8, s.label);
            // For zhong1 the two words are 5 x 15 + 1 = 76 and 16 x 2 + 12 = 44.
            const auto cands =
                PhoneticCandidates(kit.phonetic, 5 * s.initial + s.tone, 16 * s.medial + s.final);
            std::vector<Bitmap> glyphs;
            for (size_t i = 0; i < cands.size() && i < 8; i++)
                glyphs.push_back(Big5Glyph16(kit, cands[i]));
            // Eight small glyphs at 20 pixels each end at x + 340, just before the enlarged ones.
            // The number printed after those counts all candidates, not only the eight drawn.
            Row(c, glyphs, x + 180, yy + 8, 1, 4);
            Row(c, glyphs, x + 350, yy, 2, 4);
            Text(c, kit, x + 350 + 8 * 40 + 8, yy + 8, "of " + std::to_string(cands.size()));
            row++;
        }
        // Twelve samples in two columns fill six rows; a longer list needs a larger number here.
        y += 6 * 40 + 12;
    }
    // Drawing extends the sheet only to the lowest dot painted, so this adds the white margin
    // under the last section.
    c.Grow(y);
    SavePng(c, path);
}
