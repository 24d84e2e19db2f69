// The settings file setup.dat: the defaults, loading with checks, storing by rename.
#include "printsetup/setup_record.h"

#include <cstdio>
#include <cstring>

#include "chinesetext/history.h"
#include "devices/memio.h"
#include "platform/platform.h"

namespace {
constexpr const char *kSetupFile = "setup.dat";     // the settings file
constexpr const char *kSetupTemp = "setup.dat.new"; // written first, then renamed over it

struct PaletteException {
    int color;
    uint8_t rgb[3];
};
// Colours whose default differs from the display's palette.
constexpr PaletteException kDefaultColors[] = {
    {4, {63, 21, 21}}, {5, {63, 63, 63}}, {6, {0, 0, 0}},
    {9, {63, 63, 63}}, {10, {0, 0, 0}},   {13, {63, 49, 0}},
};

// Writes the record to a new file and renames it over setup.dat, so that an interrupted
// write never leaves a short or mixed file.
void WriteSetupFile() {
    uint8_t bytes[kSetupFileSize];
    PackSetup(setup, bytes);
    FILE *fp = Copen(kSetupTemp, "wb");
    Cwrite(bytes, sizeof bytes, 1, fp);
    if (std::fflush(fp) != 0) Over("Save Lost or Save Error");
    Cclose(fp);
    if (std::rename(kSetupTemp, kSetupFile) != 0) Over("Save Lost or Save Error");
}

struct SetupIndex {
    int8_t SETUPDATA::*field;
    const char *name;
    int count;     // valid values 0 .. count - 1
    int8_t normal; // the default
};
// The fields that choose one of a few things; a value outside makes the program fail.
constexpr SetupIndex kIndexes[] = {
    {&SETUPDATA::board_font, "board_font", 5, 0},
    {&SETUPDATA::upper_board_color, "upper_board_color", 16, 3},
    {&SETUPDATA::cursor_color, "cursor_color", 16, 0},
    {&SETUPDATA::printer, "printer", 3, 0},
    {&SETUPDATA::lpt_no, "lpt_no", 4, 0},
    {&SETUPDATA::prn_board_font, "prn_board_font", 5, 2},
    {&SETUPDATA::prn_move_font, "prn_move_font", 5, 2},
    {&SETUPDATA::note_color, "note_color", 16, 2},
};

// Values out of range are replaced by their defaults, each with a message; the mended record
// is stored at exit.
void ValidateSetup() {
    for (const SetupIndex &i : kIndexes) {
        int8_t &v = setup.*i.field;
        if (v >= 0 && v < i.count) continue;
        ArgHis(12, "setup.dat: %s %d is out of range, %d is used.", i.name, v, i.normal);
        v = i.normal;
        save_setup = 1;
    }
}

void LoadBoardGlyphs() {
    if (load_board_glyphs) load_board_glyphs();
}
} // namespace

void SaveLoadResetSetup(int flag) {
    // Storing always writes the record as it is: a setup.dat removed during the run must not
    // turn the user's settings back into the defaults.
    if (flag == 1) {
        WriteSetupFile();
        return;
    }
    if (flag >= 0 && File(kSetupFile)) {
        FILE *fp = RWopen(kSetupFile);
        uint8_t bytes[kSetupFileSize];
        Cread(bytes, sizeof bytes, 1, fp);
        UnpackSetup(bytes, setup);
        ValidateSetup();
        SetReadRGB(1);
        std::memcpy(new_rgb, setup.rgb, sizeof new_rgb);
        LoadBoardGlyphs();
        if (setup.note_color == 0) setup.note_color = 2;
        Cclose(fp);
        return;
    }
    if (flag < 0) {
        std::memset(&setup, 0, sizeof setup);
        SetReadRGB(0);
        if (flag == -2) std::memcpy(old_rgb, setup.rgb, sizeof old_rgb);
    }
    setup.prompt_game_over = 1;
    setup.prn_board_font = 2;
    setup.prn_move_font = 2;
    setup.note_color = 2;
    setup.upper_board_color = 3;
    for (const PaletteException &e : kDefaultColors) std::memcpy(setup.rgb[e.color], e.rgb, 3);
    SetReadRGB(1);
    std::memcpy(new_rgb, setup.rgb, sizeof new_rgb);
    if (flag >= 0) {
        LoadBoardGlyphs();
        WriteSetupFile();
    }
}
