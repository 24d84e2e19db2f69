// The printer output: command sequences of the three kinds, text rasterised into the band,
// the band sent with the board picture beside it, page counting. A job's bytes are built in
// memory and handed to the spool, which sends them while the program goes on.
#include "printsetup/printer_output.h"

#include <cstdio>
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "printsetup/print_spool.h"
#include "printsetup/printer_fonts.h"
#include "shared/font_tables.h"

int line_num = 0;
uint8_t prn_error = 0;
GAME *prn_gp = nullptr;
int prn_width = 1400;
uint8_t prn_left = 4;
int prn_board_x = 936;
int prn_2move = 436;
int current_board = 0;
uint8_t board_picture[kPictureRows][kPictureStride];
int prn_kind = kEpson;
std::string prn_job;

namespace {
constexpr int kGlyphDots = 24;    // a glyph of the band is 24 x 24
constexpr int kBig5Advance = 26;  // dots a Big5 character takes
constexpr int kAsciiAdvance = 16; // dots a single-byte character takes
constexpr int kBlockColumns = 32; // dot columns of one dot-matrix graphics block
constexpr int kBlockBytes = 96;   // 32 columns of 3 bytes
constexpr int kPclX = 16;         // PCL: horizontal position of every raster row

// Copies the 24 x 24 glyph of font_buffer into the band at dot column x.
void PutGlyph(uint8_t *to, int x) {
    InsertBlock(font_buffer, 3, kGlyphDots, to, x, 0, kBandStride, 0);
}

// The glyph of a Big5 character into font_buffer: the 24-dot font, else (no such font, or a
// symbol it lacks) the 16-dot glyph enlarged; blank when neither has it.
void Big5Glyph(unsigned code) {
    std::memset(font_buffer, 0, 72);
    if (STD24 && BIG5toFont(24, 0, 0, code, 0)) return;
    uint8_t g16[32] = {};
    if (BIG5toFont(16, 0, 0, code, 0)) std::memcpy(g16, font_buffer, 30);
    Font8_16to24(16, g16, font_buffer);
}

// The glyph of a single-byte character into font_buffer.
void ByteGlyph(uint8_t c) {
    std::memset(font_buffer, 0, 72);
    if (ASC24)
        ShowETFont(24, ASC24, c, 0, 0, 0);
    else
        Font8_16to24(8, font8x16 + 16 * c, font_buffer);
}

// The dot-matrix form of 32 columns of the band from dot column x0: per column three bytes,
// rows 0-7, 8-15, 16-23, the top row in the most significant bit.
void Columns(const uint8_t *band, int x0, uint8_t out[kBlockBytes]) {
    std::memset(out, 0, kBlockBytes);
    for (int i = 0; i < kBlockColumns; i++) {
        const int x = x0 + i;
        if (x >= 8 * kBandStride) break;
        const uint8_t mask = (uint8_t)(0x80 >> (x % 8));
        for (int r = 0; r < kBandRows; r++)
            if (band[r * kBandStride + x / 8] & mask)
                out[3 * i + r / 8] |= (uint8_t)(0x80 >> (r % 8));
    }
}

void SendBand(const uint8_t *band) {
    if (prn_kind == kHP) {
        for (int r = 0; r < kBandRows; r++) {
            const uint8_t *row = band + r * kBandStride;
            PrnXY(kPclX, 2 * line_num);
            SendData(row, prn_width / 8);
            PrnXY(kPclX, 2 * line_num + 1);
            SendData(row, prn_width / 8);
            line_num++;
        }
        return;
    }
    for (int i = 0; i < prn_left; i++) PrnChar(' ');
    // Every block that can hold a dot of the printable width, the last one partly.
    const int blocks = (prn_width + kBlockColumns - 1) / kBlockColumns;
    uint8_t block[kBlockBytes];
    for (int b = 0; b < blocks; b++) {
        Columns(band, kBlockColumns * b, block);
        SendData(block, kBlockBytes);
    }
    PrnXY(0, 0);
    line_num += kBandRows;
}
} // namespace

void PrnChar(int c) {
    if (prn_error) return;
    prn_job += (char)c;
}

void PrnString(const char *data, int len) {
    if (len == 0) len = (int)std::strlen(data);
    for (int i = 0; i < len; i++) PrnChar((uint8_t)data[i]);
}

void ResetPrinter() {
    // The real reset of PCL (ESC E), then the raster resolution.
    if (prn_kind == kHP)
        PrnString("\x1B"
                  "E\x1B*t150R",
                  0);
}

void FormFeed() {
    if (prn_kind == kHP) PrnString("\x1B*rB", 0);
    PrnChar('\f');
}

void SendData(const uint8_t *data, int len) {
    char head[32];
    if (prn_kind == kHP) {
        std::snprintf(head, sizeof head, "\x1B*r0A\x1B*b%dW", len);
        PrnString(head, 0);
    } else if (prn_kind == kCanon) {
        static const uint8_t kPreamble[] = {0x1B, 0x5B, 0x5C, 0x04, 0x00, 0x00, 0x00, 0xB4,
                                            0x00, 0x1B, 0x33, 0x18, 0x1B, 0x5B, 0x67};
        PrnString((const char *)kPreamble, sizeof kPreamble);
        PrnChar((uint8_t)(len + 1));
        PrnChar(0);
        PrnChar(0x0B);
    } else {
        PrnString("\x1B*\x27", 3);
        PrnChar((uint8_t)(len / 3));
        PrnChar(0);
    }
    PrnString((const char *)data, len);
}

void PrnXY(int x, int y) {
    if (prn_kind == kHP) {
        char s[40];
        std::snprintf(s, sizeof s, "\x1B*p%03dX\x1B*p%03dY", x, y);
        PrnString(s, 0);
    } else if (prn_kind == kCanon) {
        PrnString("\r\n", 2);
    } else {
        static const char kFeed[] = {0x1B, 0x24, 0x00, 0x00, 0x1B, 0x4A, 0x18};
        PrnString(kFeed, sizeof kFeed);
    }
}

int Prepare24Line(const char *string, uint8_t *to, int x) {
    const int was = font_2_buffer;
    font_2_buffer = 1; // glyph requests fill font_buffer
    // The band's right edge: the last dot that is sent (PCL sends whole bytes of the width).
    const int edge = prn_width / 8 * 8;
    if (!string) {
        if (x + kGlyphDots > edge) {
            Print24Line(to, 0);
            x = 0;
        }
        PutGlyph(to, x);
        font_2_buffer = was;
        return x;
    }
    const auto *s = reinterpret_cast<const unsigned char *>(string);
    while (*s) {
        if (x > prn_width - 30 || (current_board > 0 && x > prn_board_x - 32)) {
            Print24Line(to, 0);
            x = 0;
        }
        int advance = kAsciiAdvance;
        if (s[0] >= 0x80 && s[1] >= 0x40) {
            Big5Glyph(s[0] | (unsigned)s[1] << 8);
            advance = kBig5Advance;
            s += 2;
        } else {
            ByteGlyph(*s);
            s++;
        }
        // A glyph that would pass the band's right edge starts the next line.
        if (x + kGlyphDots > edge) {
            Print24Line(to, 0);
            x = 0;
        }
        PutGlyph(to, x);
        x += advance;
    }
    font_2_buffer = was;
    return x;
}

int Print24Line(uint8_t *line24, int where) {
    for (int band = 0; band < 2; band++) {
        if (prn_error) break;
        for (int r = 0; r < kBandRows && current_board > 0; r++, current_board--)
            std::memcpy(line24 + r * kBandStride + prn_board_x / 8,
                        board_picture[kPictureRows - current_board], kPictureStride);
        if (band == 0 && (where & 1))
            Prepare24Line(".......", line24, (where / 2) * prn_2move + 214);
        SendBand(line24);
        std::memset(line24, 0, kBandBytes);
    }
    if (line_num >= kPageRows) {
        FormFeed();
        line_num = 0;
    }
    return where & 1;
}

void BeginPrintJob(int kind) {
    prn_kind = ((kind % kPrinterKinds) + kPrinterKinds) % kPrinterKinds;
    if (prn_kind == kHP) {
        prn_width = 1180;
        prn_left = 0;
        prn_board_x = prn_width - 384;
        prn_2move = 388;
    } else {
        prn_width = 1400;
        prn_left = 4;
        prn_board_x = prn_width - (prn_left + 54) * 8;
        prn_2move = 436;
    }
    line_num = 0;
    prn_error = 0;
    current_board = 0;
    prn_job.clear();
    ResetPrinter();
}

std::string FinishPrintJob(int formfeed) {
    if (prn_kind == kHP) {
        // The last page always comes out, and the printer is left as it was found.
        if (line_num != 0) FormFeed();
        PrnString("\x1B"
                  "E",
                  0);
    } else if (formfeed && line_num != 0) {
        FormFeed();
    }
    line_num = 0;
    std::string bytes = std::move(prn_job);
    prn_job.clear();
    return bytes;
}

void EndPrintJob(int formfeed, int lpt, const std::string &destination) {
    std::string bytes = FinishPrintJob(formfeed);
    if (destination.empty())
        SpoolJob(lpt & 3, prn_kind, std::move(bytes));
    else
        SpoolJobTo(lpt & 3, prn_kind, std::move(bytes), destination);
}
