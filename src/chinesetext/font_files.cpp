// The font files: finding them through path.et, and reading glyphs to draw or to keep.
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/move_font.h"
#include "devices/input.h"
#include "platform/platform.h"
#include "shared/setup_data.h"

FILE *SPC16 = nullptr;
FILE *STD16 = nullptr;
FILE *STD24 = nullptr;
FILE *ASC24 = nullptr;
FILE *PHONETIC_TAB = nullptr;
uint8_t font_buffer[300];
int font_2_buffer = 0;
char input_mode[4];

namespace {
constexpr int kLineMax = 79; // characters of path.et's first line that count

FILE *OpenBinary(const char *format, const char *dir) {
    char name[kLineMax + 1 + 16];
    std::snprintf(name, sizeof name, format, dir);
    return std::fopen(plat::NativePath(name).c_str(), "rb");
}

void CloseFonts() {
    for (FILE **fp : {&SPC16, &STD16, &STD24, &ASC24, &PHONETIC_TAB}) {
        if (*fp) std::fclose(*fp);
        *fp = nullptr;
    }
}

void LoadBoardGlyphs() {
    ReadMoveFont(14, 0, setup.board_font);
}
} // namespace

void FontDirectory(const char *line, char dir[81]) {
    char s[kLineMax + 2];
    std::snprintf(s, kLineMax + 1, "%s", line);
    size_t n = std::strlen(s);
    while (n > 0 && (unsigned char)s[n - 1] <= 32) s[--n] = 0;
    if (n <= 1) {
        dir[0] = 0;
        return;
    }
    if (s[n - 1] != '\\') {
        s[n++] = '\\';
        s[n] = 0;
    }
    const char *p = s;
    while ((unsigned char)*p <= 32) p++;
    std::snprintf(dir, 81, "%s", p);
}

void OpenFont() {
    // The settings load the board glyphs from font.24 once the fonts are known.
    load_board_glyphs = LoadBoardGlyphs;
    std::memset(input_mode, 0, sizeof input_mode);
    CloseFonts();
    FILE *fp = std::fopen("path.et", "r");
    if (!fp) return;
    char line[kLineMax + 1];
    bool have_line = std::fgets(line, sizeof line, fp) != nullptr;
    std::fclose(fp);
    if (!have_line) return;
    char dir[81];
    FontDirectory(line, dir);
    SPC16 = OpenBinary("%sspcfont.15", dir);
    STD16 = OpenBinary("%sstdfont.15", dir);
    STD24 = OpenBinary("%sstdfont.24", dir);
    ASC24 = OpenBinary("%sascfont.24", dir);
    PHONETIC_TAB = OpenBinary("%sphonetic.tab", dir);
    if (PHONETIC_TAB) input_mode[2] = input_mode[3] = 1;
}

void ShowETFont(int font_size, FILE *font, long no, int x, int y, int color) {
    if (!font) return;
    long size = font == ASC24 ? 48 : font_size == 16 ? 30 : 72;
    uint8_t glyph[72] = {};
    HideMouse();
    bool read = no >= 0 && std::fseek(font, size * no, SEEK_SET) == 0 &&
                std::fread(glyph, (size_t)size, 1, font) == 1;
    if (font_2_buffer) {
        std::memset(font_buffer, 0, 72);
        if (read) {
            if (font == ASC24 && font_2_buffer == 1)
                InsertBlock(glyph, 2, 24, font_buffer, 0, 0, 3, 0);
            else
                std::memcpy(font_buffer, glyph, (size_t)size);
        }
    } else if (read) {
        DrawFont(font_size, font_size, glyph, x, y, color, -1);
    }
    ShowMouse();
}

int BIG5toFont(int font_size, int x, int y, unsigned swap_code, int color) {
    int lead = (int)(swap_code & 0xFF), trail = (int)((swap_code >> 8) & 0xFF);
    long col = trail < 0x7F ? trail - 0x40 : trail - 0x62;
    if (lead >= 0xA4) {
        long n = 157L * (lead - 0xA4) + col;
        if (lead * 256 + trail >= 0xC6A1) n -= 408; // the files leave out C6A1..C8FE
        FILE *font = font_size == 16 ? STD16 : STD24;
        if (!font) return 0;
        ShowETFont(font_size == 16 ? 16 : 24, font, n, x, y, color);
        return 1;
    }
    // Symbols exist only in 16 dots.
    if (font_size != 16 || !SPC16) return 0;
    ShowETFont(16, SPC16, 157L * (lead - 0xA1) + col, x, y, color);
    return 1;
}
