// The font files of the Chinese system (16 and 24 dots, Big5) and the 8 x 16 code page 437 set.
#include "et_fonts.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_map>

// The classic fonts draw the first tone mark (U+02C9) blank; a blank glyph of anything but the
// ideographic space is taken from the other font.
static bool Usable(bool drawn, const Bitmap &g, uint32_t u) {
    return drawn && (Ink(g) > 0 || u == 0x3000);
}

bool Glyph15(const Font15 &f, unsigned big5, uint32_t u, Bitmap &out, int *clipped) {
    out = Bitmap(16, 15);
    if (big5 && Usable(DrawStrike(f.big5, big5, out, 0, 13, clipped), out, u)) return true;
    out = Bitmap(16, 15);
    return u && DrawStrike(f.unicode, u, out, 0, 13, clipped);
}

bool Glyph24(const Font24 &f, unsigned big5, uint32_t u, Bitmap &out, int *clipped) {
    out = Bitmap(24, 24);
    if (big5 && Usable(DrawStrike(f.big5, big5, out, 0, 22, clipped), out, u)) return true;
    out = Bitmap(24, 24);
    OutlineStyle style;
    style.size = 24;
    style.threshold = 0.4;
    return u && DrawOutline(f.unicode, u, out, 0, 21, style, clipped);
}

Bitmap Text15(const Font15 &f, const Big5Table &big5, const std::vector<uint8_t> &text) {
    Bitmap line(8 * int(text.size()), 15);
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const unsigned code = unsigned(text[i]) << 8 | text[i + 1];
        auto it = big5.to_unicode.find(code);
        Bitmap g;
        if (!Glyph15(f, code, it == big5.to_unicode.end() ? 0 : it->second, g))
            throw std::runtime_error("no 16-dot glyph for Big5 " + std::to_string(code));
        Blit(line, g, 8 * int(i), 0);
    }
    return line;
}

// Appends the glyph of every code to the file image, blank where there is none.
template <typename Draw>
static void AddGlyph(std::vector<uint8_t> &file, const Big5Table &big5, unsigned code, int w, int h,
                     Draw draw, FontReport &rep) {
    Bitmap g(w, h);
    auto it = big5.to_unicode.find(code);
    if (it != big5.to_unicode.end() && !draw(code, it->second, g)) rep.missing++;
    const std::vector<uint8_t> bytes = Pack(g);
    file.insert(file.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> MakeSymbolFont15(const Font15 &f, const Big5Table &big5, FontReport &rep) {
    std::vector<uint8_t> file;
    for (int n = 0; n < kSymbolGlyphs; n++)
        AddGlyph(
            file, big5, SymbolCode(n), 16, 15,
            [&](unsigned c, uint32_t u, Bitmap &g) { return Glyph15(f, c, u, g, &rep.clipped); },
            rep);
    return file;
}

std::vector<uint8_t> MakeStandardFont15(const Font15 &f, const Big5Table &big5, FontReport &rep) {
    std::vector<uint8_t> file;
    for (int n = 0; n < kStandardGlyphs; n++)
        AddGlyph(
            file, big5, StandardCode(n), 16, 15,
            [&](unsigned c, uint32_t u, Bitmap &g) { return Glyph15(f, c, u, g, &rep.clipped); },
            rep);
    return file;
}

std::vector<uint8_t> MakeStandardFont24(const Font24 &f, const Big5Table &big5, FontReport &rep) {
    std::vector<uint8_t> file;
    for (int n = 0; n < kStandardGlyphs; n++)
        AddGlyph(
            file, big5, StandardCode(n), 24, 24,
            [&](unsigned c, uint32_t u, Bitmap &g) { return Glyph24(f, c, u, g, &rep.clipped); },
            rep);
    return file;
}

// The box and block characters, drawn to fill their cell so that neighbours join.
static bool IsBoxCharacter(int c) {
    return c >= 0xB0 && c <= 0xDF;
}
// The shades among them, whose dot patterns repeat across the cell.
static bool IsShade(int c) {
    return c >= 0xB0 && c <= 0xB2;
}

std::vector<uint8_t> MakeAsciiFont24(const std::vector<uint32_t> &cp437, FontReport &rep) {
    const Typeface ter = OpenStrike(kTerminus24, 0, 24, false);
    std::vector<uint8_t> file;
    for (int c = 0; c < 256; c++) {
        Bitmap g(16, 24);
        if (cp437[c] != 0) {
            // The 12-dot cell on baseline row 19, two dots from the left.
            Bitmap cell(12, 24);
            if (!DrawStrike(ter, cp437[c], cell, 0, 19, &rep.clipped)) {
                rep.missing++;
            } else if (IsBoxCharacter(c)) {
                // Widen to 16 columns: shades repeat their pattern, lines run on to the edges.
                for (int y = 0; y < 24; y++)
                    for (int x = 0; x < 16; x++) {
                        const int sx =
                            IsShade(c) ? (x + 10) % 12 : std::min(std::max(x - 2, 0), 11);
                        g.Set(x, y, cell.At(sx, y));
                    }
            } else {
                Blit(g, cell, 2, 0);
            }
        }
        const std::vector<uint8_t> bytes = Pack(g);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    return file;
}

static int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

std::vector<uint8_t> MakeFont8x16(const std::vector<uint32_t> &cp437) {
    std::unordered_map<uint32_t, int> wanted; // Unicode -> byte code
    for (int c = 1; c < 256; c++) wanted[cp437[c]] = c;
    std::vector<uint8_t> font(4096, 0);
    std::vector<bool> found(256, false);
    found[0] = true; // glyph 0 stays blank
    const std::vector<unsigned char> hex = ReadAll(kUnifont);
    size_t pos = 0;
    while (pos < hex.size()) {
        size_t end = pos;
        while (end < hex.size() && hex[end] != '\n') end++;
        const std::string line(hex.begin() + long(pos), hex.begin() + long(end));
        pos = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const uint32_t u = uint32_t(std::strtoul(line.substr(0, colon).c_str(), nullptr, 16));
        auto it = wanted.find(u);
        if (it == wanted.end()) continue;
        std::string digits = line.substr(colon + 1);
        while (!digits.empty() && (digits.back() == '\r' || digits.back() == ' '))
            digits.pop_back();
        if (digits.size() != 32)
            throw std::runtime_error("unifont.hex: U+" + line.substr(0, colon) + " is not 8 x 16");
        uint8_t rows[16];
        for (int r = 0; r < 16; r++) {
            const int hi = HexDigit(digits[2 * r]), lo = HexDigit(digits[2 * r + 1]);
            if (hi < 0 || lo < 0) throw std::runtime_error("unifont.hex: bad digits");
            rows[r] = uint8_t(hi << 4 | lo);
        }
        const int c = it->second;
        uint8_t *out = &font[16 * c];
        if (IsBoxCharacter(c)) {
            for (int r = 0; r < 16; r++) out[r] = rows[r];
        } else {
            // Only 15 rows are drawn and Unifont's descenders reach row 15: the whole set moves
            // up one row. Where an accent uses row 0, the gap under it closes instead.
            if (rows[0] != 0)
                for (int r = 1; r < 15; r++)
                    if (rows[r] == 0) {
                        for (int k = r; k > 0; k--) rows[k] = rows[k - 1];
                        rows[0] = 0;
                        break;
                    }
            for (int r = 0; r < 15; r++) out[r] = rows[r + 1];
            out[15] = 0;
        }
        found[c] = true;
    }
    for (int c = 0; c < 256; c++)
        if (!found[c])
            throw std::runtime_error("unifont.hex has no glyph for code " + std::to_string(c));
    return font;
}
