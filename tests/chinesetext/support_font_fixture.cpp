// Font fixtures and pixel checks for the text drawing tests.
#include "support_font_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/child_process.h"
#include "platform/platform.h"

uint8_t FixtureByte(long n, int i) {
    // For two-byte rows an even i is the left byte, so 0x80 sets the first dot, and an odd i the
    // right byte, where 0x01 sets the last. Glyph 0 starts with 5 | 0x80 = 0x85.
    uint8_t v = (uint8_t)(n * 37 + i * 11 + 5);
    return (uint8_t)(v | (i % 2 == 0 ? 0x80 : 0x01));
}

std::vector<uint8_t> FixtureGlyph(long n, int glyph_bytes) {
    std::vector<uint8_t> g((size_t)glyph_bytes);
    for (int i = 0; i < glyph_bytes; i++) g[(size_t)i] = FixtureByte(n, i);
    return g;
}

void WriteFontFile(const std::string &path, int glyph_bytes, std::initializer_list<long> glyphs) {
    long last = 0;
    for (long n : glyphs) last = std::max(last, n);
    // The file reaches just to the end of the highest glyph: number 63 at 30 bytes gives 64 * 30 =
    // 1920 bytes.
    std::vector<uint8_t> data((size_t)((last + 1) * glyph_bytes), 0);
    for (long n : glyphs)
        for (int i = 0; i < glyph_bytes; i++)
            data[(size_t)(n * glyph_bytes + i)] = FixtureByte(n, i);
    // A bare file name has an empty parent, and then there is no directory to create.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    WriteFile(path, std::string(data.begin(), data.end()));
}

void WriteFixtureFonts(const std::string &dir, bool with_std16) {
    std::filesystem::create_directories(dir);
    // path.et goes into the current directory, so the caller must already be in its temporary one.
    WriteFile("path.et", dir + "\n");
    if (with_std16) WriteFontFile(dir + "/stdfont.15", 30, {0, 5400, 5401});
    WriteFontFile(dir + "/spcfont.15", 30, {63});
}

void FillScreen(int c) {
    std::memset(plat::frame, c, sizeof plat::frame);
}

testing::AssertionResult ShowsBitmap(const uint8_t *map, int bytes, int rows, int x, int y, int fg,
                                     int bg) {
    for (int r = 0; r < rows; r++) {
        for (int d = 0; d < 8 * bytes; d++) {
            // The top bit is the leftmost dot: d 10 tests byte 1 with mask 0x20. The box must lie
            // within the frame, as no bounds are checked.
            bool dot = map[r * bytes + d / 8] & (0x80 >> (d % 8));
            int want = dot ? fg : bg, got = plat::frame[y + r][x + d];
            if (got != want)
                return testing::AssertionFailure() << "pixel (" << x + d << ", " << y + r << ") is "
                                                   << got << ", expected " << want;
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult AllColour(int x1, int y1, int x2, int y2, int c) {
    // Both corners belong to the box.
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (plat::frame[y][x] != c)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                   << (int)plat::frame[y][x] << ", expected " << c;
    return testing::AssertionSuccess();
}
