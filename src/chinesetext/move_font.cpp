// The glyph file font.24: the screen's piece glyphs and the glyphs of printed moves.
#include "chinesetext/move_font.h"

#include <cstring>

#include "chinesetext/chinese_font.h"
#include "devices/memio.h"

uint8_t piece_font[kPieceGlyphs][kFont24GlyphBytes];

namespace {
// The code characters of glyphs 23..34 of a set, in order.
constexpr char kSignCodes[] = "+-=ambRBF:fp";
constexpr int kFirstSign = 23;
constexpr int kFirstNumeral = 13; // glyph of the Chinese numeral n is 13 + n
} // namespace

void ReadMoveFont(int no, int chinese_number, int font_kind) {
    FILE *fp = Copen("font.24", "rb");
    long set = kFont24SetBytes * font_kind;
    if (no == 14) {
        Cseek(fp, set);
        Cread(piece_font, sizeof piece_font, 1, fp);
        Cclose(fp);
        return;
    }
    long offset = set;
    unsigned size = kFont24GlyphBytes;
    const char *sign = no > 0 && no < 128 ? std::strchr(kSignCodes, no) : nullptr;
    if (no >= 0 && no <= 13) {
        offset = set + (long)kFont24GlyphBytes * no;
    } else if (no >= '0' && no <= '9') {
        if (chinese_number) {
            offset = set + (long)kFont24GlyphBytes * (kFirstNumeral + no - '0');
        } else {
            offset = kFont24DigitsAt + (long)kFont24DigitBytes * (no - '0');
            size = kFont24DigitBytes;
        }
    } else if (no == 'M' || no == 'C') {
        offset = no == 'M' ? kFont24DiscAt : kFont24RingAt;
        size = kFont24ShapeBytes;
    } else if (sign) {
        offset = set + (long)kFont24GlyphBytes * (kFirstSign + (sign - kSignCodes));
    }
    Cseek(fp, offset);
    Cread(font_buffer, size, 1, fp);
    Cclose(fp);
}
