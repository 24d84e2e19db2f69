// The client's built-in glyph tables, written out as C++.
#include "tables.h"

#include <cstdio>
#include <stdexcept>

const uint32_t kPieceNames[14] = {
    0x5C07, 0x58EB, 0x8C61, 0x8ECA, 0x99AC, 0x5305, 0x5352, // 將士象車馬包卒
    0x5E25, 0x4ED5, 0x76F8, 0x4FE5, 0x508C, 0x70AE, 0x5175, // 帥仕相俥傌炮兵
};

const std::vector<uint8_t> kRemarkTexts[13] = {
    {0xAC, 0xF5, 0xB3, 0xD3},
    {0xAC, 0xF5, 0xB3, 0xD3, 0xB6, 0xD5},
    {0xAC, 0xF5, 0xA4, 0x6A, 0xC0, 0x75},
    {0xAC, 0xF5, 0xC0, 0x75},
    {0xAC, 0xF5, 0xA5, 0xFD, 0xA4, 0xE2},
    {0xB6, 0xC2, 0xB3, 0xD3},
    {0xB6, 0xC2, 0xB3, 0xD3, 0xB6, 0xD5},
    {0xB6, 0xC2, 0xA4, 0x6A, 0xC0, 0x75},
    {0xB6, 0xC2, 0xC0, 0x75},
    {0xB6, 0xC2, 0xA5, 0xFD, 0xA4, 0xE2},
    {0xA5, 0xBF, 0xA9, 0x4D},
    {0xA5, 0xAD, 0xC3, 0xAD},
    {0xB9, 0xEF, 0xA7, 0xF0},
};

std::vector<std::vector<uint8_t>> MakePieceNames(const Font15 &f, const Big5Table &big5) {
    std::vector<std::vector<uint8_t>> out;
    for (uint32_t u : kPieceNames) {
        auto it = big5.from_unicode.find(u); // the red rook has no Big5 code
        Bitmap g;
        if (!Glyph15(f, it == big5.from_unicode.end() ? 0 : it->second, u, g))
            throw std::runtime_error("no 16-dot glyph for a piece name");
        out.push_back(Pack(g));
    }
    return out;
}

std::vector<std::vector<uint8_t>> MakeRemarkImages(const Font15 &f, const Big5Table &big5) {
    std::vector<std::vector<uint8_t>> out;
    for (const std::vector<uint8_t> &text : kRemarkTexts)
        out.push_back(Pack(Text15(f, big5, text)));
    return out;
}

static void Array(std::string &s, const char *name, const std::vector<uint8_t> &bytes) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "const uint8_t %s[%zu] = {", name, bytes.size());
    s += buf;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (i % 16 == 0) s += "\n   ";
        std::snprintf(buf, sizeof buf, " 0x%02X,", bytes[i]);
        s += buf;
    }
    s += "\n};\n";
}

std::string TableSource(const std::vector<uint8_t> &font8x16,
                        const std::vector<std::vector<uint8_t>> &pieces,
                        const std::vector<std::vector<uint8_t>> &remarks) {
    std::string s =
        "// The built-in glyph tables, written by mkdata from Debian's fonts: do not edit.\n"
        "#include \"shared/font_tables.h\"\n\n";
    Array(s, "font8x16", font8x16);
    s += "\nconst uint8_t BLANK16[30] = {};\n";
    static const char *const kPieceArrays[14] = {"BB1", "BB2", "BB3", "BB4", "BB5", "BB6", "BB7",
                                                 "RR1", "RR2", "RR3", "RR4", "RR5", "RR6", "RR7"};
    for (int i = 0; i < 14; i++) Array(s, kPieceArrays[i], pieces[size_t(i)]);
    // Piece numbers: king, 2 advisors, 2 elephants, 2 rooks, 2 horses, 2 cannons, 5 pawns.
    static const int kKindOf[16] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 6, 6};
    s += "\nconst uint8_t *const piece_font16[33] = {\n    BLANK16,";
    for (int side = 0; side < 2; side++) {
        s += "\n   ";
        for (int k : kKindOf) s += std::string(" ") + kPieceArrays[7 * side + k] + ",";
    }
    s += "\n};\n\n";
    static const char *const kRemarkArrays[13] = {"REM01", "REM02", "REM03", "REM04", "REM05",
                                                  "REM11", "REM12", "REM13", "REM14", "REM15",
                                                  "REM21", "REM22", "REM23"};
    for (int k = 0; k < 13; k++) Array(s, kRemarkArrays[k], remarks[size_t(k)]);
    s += "\nconst uint8_t *const rem_font[13] = {";
    for (int k = 0; k < 13; k++)
        s += std::string(k % 5 == 0 ? "\n    " : " ") + kRemarkArrays[k] + ",";
    s += "\n};\n";
    return s;
}
