// Character codes: Big5 numbering, the CP950 and code page 437 tables from iconv.
#include "codes.h"

#include <cstring>
#include <iconv.h>
#include <stdexcept>
#include <string>

bool IsTrail(int t) {
    return (t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE);
}

int TrailColumn(int t) {
    return t < 0x7F ? t - 0x40 : t - 0x62;
}

bool IsStandardCharacter(unsigned code) {
    if (!IsTrail(int(code & 0xFF))) return false;
    return (code >= 0xA440 && code <= 0xC67E) || (code >= 0xC940 && code <= 0xF9D5);
}

int SymbolGlyph(unsigned code) {
    return kTrailsPerLead * (int(code >> 8) - kSymbolLeadFirst) + TrailColumn(int(code & 0xFF));
}

int StandardGlyph(unsigned code) {
    if (code >= 0xC6A1 && code <= 0xC8FE) return -1;
    int n = kTrailsPerLead * (int(code >> 8) - kStandardLeadFirst) + TrailColumn(int(code & 0xFF));
    return code >= 0xC6A1 ? n - kStandardGap : n;
}

static unsigned CodeOf(int lead_first, int n) {
    const int lead = lead_first + n / kTrailsPerLead;
    const int col = n % kTrailsPerLead;
    const int trail = col < 63 ? 0x40 + col : 0x62 + col;
    return unsigned(lead << 8 | trail);
}

unsigned StandardCode(int n) {
    // Glyphs after 0xC67E (glyph 5400) sit 408 positions lower than their code.
    const int gap_start = StandardGlyph(0xC67E) + 1;
    return CodeOf(kStandardLeadFirst, n >= gap_start ? n + kStandardGap : n);
}

unsigned SymbolCode(int n) {
    return CodeOf(kSymbolLeadFirst, n);
}

// Converts one character of `from` (bytes) to UTF-32; 0 when iconv refuses it.
static uint32_t Convert(iconv_t cd, const char *bytes, size_t len) {
    char in[4];
    std::memcpy(in, bytes, len);
    char *ip = in;
    size_t il = len;
    uint32_t out[2] = {0, 0};
    char *op = reinterpret_cast<char *>(out);
    size_t ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0 || ol != sizeof out - 4) return 0;
    return out[0];
}

static iconv_t Open(const char *from) {
    iconv_t cd = iconv_open("UTF-32LE", from);
    if (cd == iconv_t(-1)) throw std::runtime_error(std::string("iconv has no ") + from);
    return cd;
}

Big5Table LoadBig5() {
    Big5Table t;
    iconv_t cd = Open("CP950");
    for (int lead = kSymbolLeadFirst; lead <= kLeadLast; lead++)
        for (int trail = 0x40; trail <= 0xFE; trail++) {
            if (!IsTrail(trail)) continue;
            const unsigned code = unsigned(lead << 8 | trail);
            if (code >= 0xC6A1 && code <= 0xC8FE) continue; // private use, never drawn
            const char bytes[2] = {char(lead), char(trail)};
            const uint32_t u = Convert(cd, bytes, 2);
            if (u == 0) continue;
            t.to_unicode[code] = u;
            auto it = t.from_unicode.find(u);
            if (it == t.from_unicode.end() || (it->second < 0xA440 && code >= 0xA440))
                t.from_unicode[u] = code;
        }
    iconv_close(cd);
    return t;
}

std::vector<uint32_t> LoadCp437() {
    // iconv gives control codes for these; the VGA set has graphic characters there.
    static const uint32_t kLow[32] = {
        0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    std::vector<uint32_t> map(256, 0);
    iconv_t cd = Open("CP437");
    for (int c = 0; c < 256; c++) {
        if (c < 0x20) {
            map[c] = kLow[c];
        } else if (c == 0x7F) {
            map[c] = 0x2302;
        } else {
            const char byte = char(c);
            map[c] = Convert(cd, &byte, 1);
            if (map[c] == 0)
                throw std::runtime_error("iconv CP437 has no byte " + std::to_string(c));
        }
    }
    iconv_close(cd);
    return map;
}

std::vector<uint32_t> DecodeUtf8(const unsigned char *s, size_t n) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < n) {
        const unsigned c = s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= n) throw std::runtime_error("malformed UTF-8");
        uint32_t u = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; k++) {
            const unsigned d = s[i + k];
            if ((d & 0xC0) != 0x80) throw std::runtime_error("malformed UTF-8");
            u = u << 6 | (d & 0x3F);
        }
        out.push_back(u);
        i += size_t(extra) + 1;
    }
    return out;
}
