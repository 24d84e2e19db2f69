// The settings record: its globals, its byte layout and the palette through the colour registers.
#include "shared/setup_data.h"

#include <cstring>

#include "platform/platform.h"

SETUPDATA setup;
uint8_t new_rgb[16][3];
uint8_t old_rgb[16][3];
char save_setup = 0;
const uint8_t pallete_map[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
const uint8_t color_map[6] = {4, 5, 6, 9, 13, 10};

void (*load_board_glyphs)() = nullptr;

void PackSetup(const SETUPDATA &s, uint8_t out[362]) {
    // The bytes up to note_color lie in memory exactly as in the file.
    std::memcpy(out, &s, kSetupBookNoAt);
    out[kSetupBookNoAt] = (uint8_t)s.book_no;
    out[kSetupBookNoAt + 1] = (uint8_t)((uint16_t)s.book_no >> 8);
    out[kSetupGameNoAt] = (uint8_t)s.game_no;
    out[kSetupGameNoAt + 1] = (uint8_t)((uint16_t)s.game_no >> 8);
    std::memcpy(out + kSetupReserveAt, s.reserve, sizeof s.reserve);
}

void UnpackSetup(const uint8_t in[362], SETUPDATA &s) {
    std::memcpy(&s, in, kSetupBookNoAt);
    s.book_no = (int16_t)(in[kSetupBookNoAt] | in[kSetupBookNoAt + 1] << 8);
    s.game_no = (int16_t)(in[kSetupGameNoAt] | in[kSetupGameNoAt + 1] << 8);
    std::memcpy(s.reserve, in + kSetupReserveAt, sizeof s.reserve);
}

void Set1RGB(const uint8_t rgb[3], int reg) {
    plat::DacWrite(reg, rgb);
}
void Read1RGB(uint8_t rgb[3], int reg) {
    plat::DacRead(reg, rgb);
}

void SetReadRGB(int set) {
    for (int i = 0; i < 16; i++) {
        if (set)
            Set1RGB(setup.rgb[i], pallete_map[i]);
        else
            Read1RGB(setup.rgb[i], pallete_map[i]);
    }
}
