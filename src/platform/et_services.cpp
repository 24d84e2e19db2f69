// The stand-in for the resident Chinese system: install check, glyph service, status line.
#include "platform/et_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace plat {

namespace {
FILE *et_std = nullptr; // stdfont.15 of the stand-in
FILE *et_spc = nullptr; // spcfont.15 of the stand-in

constexpr int kGlyphBytes = 30;    // 15 rows of 2 bytes
constexpr int kStripRows = 18;     // rows of the status strip at the bottom of the screen
constexpr uint8_t kStripColor = 7; // the strip's body
constexpr uint8_t kStripEdge = 15; // the line above it

// The resident kind asked for by XQ_ET, 0 for none.
int Kind() {
    const char *v = std::getenv("XQ_ET");
    if (!v || !*v) return 0;
    char *end = nullptr;
    long k = std::strtol(v, &end, 0);
    if (*end != 0 || k <= 0 || k > 255) return 0;
    return (int)k;
}

// The directory of the glyph files, ending in a separator (empty: the current directory).
std::string FontDir() {
    std::string dir;
    if (const char *v = std::getenv("XQ_ET_FONTS")) {
        dir = v;
    } else if (FILE *fp = std::fopen("path.et", "r")) {
        char line[256];
        if (std::fgets(line, sizeof line, fp)) dir = line;
        std::fclose(fp);
    }
    size_t b = 0, e = dir.size();
    while (b < e && (unsigned char)dir[b] <= 32) b++;
    while (e > b && (unsigned char)dir[e - 1] <= 32) e--;
    dir = dir.substr(b, e - b);
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return NativePath(dir.c_str());
}

void CloseFonts() {
    if (et_std) std::fclose(et_std);
    if (et_spc) std::fclose(et_spc);
    et_std = et_spc = nullptr;
}
} // namespace

void EtInstallCheck(unsigned &ax, unsigned &bx) {
    CloseFonts();
    int kind = Kind();
    if (kind == 0) return;
    ax = (unsigned)kind;
    bx = 0x4554;
    std::string dir = FontDir();
    et_std = std::fopen((dir + "stdfont.15").c_str(), "rb");
    et_spc = std::fopen((dir + "spcfont.15").c_str(), "rb");
}

void EtStartCall(unsigned) {}

void EtGlyph(unsigned swap_code, uint8_t buf[kEtGlyphBuffer]) {
    std::memset(buf, 0, kEtGlyphBuffer);
    int lead = (int)(swap_code & 0xFF), trail = (int)((swap_code >> 8) & 0xFF);
    if (lead < 0xA1 || trail < 0x40) return;
    int col = trail < 0x7F ? trail - 0x40 : trail - 0x62;
    long n;
    FILE *fp;
    if (lead >= 0xA4) {
        n = 157L * (lead - 0xA4) + col;
        if (lead * 256 + trail >= 0xC6A1) n -= 408; // the files leave out C6A1..C8FE
        fp = et_std;
    } else {
        n = 157L * (lead - 0xA1) + col;
        fp = et_spc;
    }
    if (!fp || n < 0 || std::fseek(fp, n * kGlyphBytes, SEEK_SET) != 0) return;
    if (std::fread(buf, kGlyphBytes, 1, fp) != 1) std::memset(buf, 0, kEtGlyphBuffer);
}

void EtStatusLine() {
    int top = kHeight - kStripRows;
    std::memset(frame[top - 1], kStripEdge, kWidth);
    for (int y = top; y < kHeight; y++) std::memset(frame[y], kStripColor, kWidth);
    frame_dirty = true;
}

} // namespace plat
