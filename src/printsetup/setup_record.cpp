// The settings file setup.dat: the defaults, loading with checks, storing by rename.
#include "printsetup/setup_record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "chinesetext/history.h"
#include "devices/memio.h"
#include "platform/platform.h"

namespace {
constexpr const char *kSetupFile = "setup.dat";     // the settings file

struct PaletteException {
    int color;
    uint8_t rgb[3];
};
// Colours whose default differs from the display's palette.
constexpr PaletteException kDefaultColors[] = {
    {4, {63, 21, 21}}, {5, {63, 63, 63}}, {6, {0, 0, 0}},
    {9, {63, 63, 63}}, {10, {0, 0, 0}},   {13, {63, 49, 0}},
};

// The name of this program's own first copy of setup.dat: two programs storing their
// settings at once never write into one file.
std::string TempName() {
    return std::string(kSetupFile) + ".new" + std::to_string(plat::ProcessId());
}

// Writes the record to a new file and renames it over setup.dat, so that an interrupted
// write never leaves a short or mixed file. A write that fails leaves setup.dat as it was
// and the settings in memory; it is told, with the reason.
bool WriteSetupFile() {
    uint8_t bytes[kSetupFileSize];
    PackSetup(setup, bytes);
    const std::string temp = TempName();
    FILE *fp = std::fopen(temp.c_str(), "wb");
    bool ok = fp != nullptr;
    int why = ok ? 0 : errno;
    if (ok && std::fwrite(bytes, sizeof bytes, 1, fp) != 1) ok = false, why = errno;
    if (fp && std::fclose(fp) != 0 && ok) ok = false, why = errno;
    if (ok && !plat::ReplaceFile(temp.c_str(), kSetupFile)) ok = false, why = errno;
    if (!ok) {
        if (fp) plat::Remove(temp.c_str());
        ArgHis(12, "Can not write setup.dat: %s.", std::strerror(why ? why : EIO));
        InsertHistory("The settings are kept for this run only.", 12);
    }
    return ok;
}

// The name a damaged setup.dat is kept under: setup.d01 .. setup.d99, the first one free.
std::string KeptName() {
    for (int n = 1; n <= 99; n++) {
        char name[16];
        std::snprintf(name, sizeof name, "setup.d%02d", n);
        if (!plat::Exists(name)) return name;
    }
    return "";
}

enum class SetupRead { kRead, kSetAside, kKept };

// Reads setup.dat when it holds exactly one record. A file of another length (or one that
// cannot be read) is set aside, so that the defaults can be stored without losing it; one
// that cannot be moved stays as it is (kKept: nothing may be written over it).
SetupRead ReadSetupFile(uint8_t bytes[kSetupFileSize]) {
    const long size = plat::FileSize(kSetupFile);
    if (size < 0) {
        InsertHistory("setup.dat is not a file: the default settings are used for this run.", 12);
        return SetupRead::kKept;
    }
    FILE *fp = size == (long)kSetupFileSize ? std::fopen(kSetupFile, "rb") : nullptr;
    bool ok = fp && std::fread(bytes, kSetupFileSize, 1, fp) == 1;
    if (fp) std::fclose(fp);
    if (ok) return SetupRead::kRead;
    const std::string kept = KeptName();
    if (!kept.empty() && plat::Rename(kSetupFile, kept.c_str())) {
        ArgHis(12, "setup.dat is damaged (%ld bytes, not %d): it is kept as %s, and the default "
                   "settings are used.",
               size, (int)kSetupFileSize, kept.c_str());
        return SetupRead::kSetAside;
    }
    ArgHis(12, "setup.dat is damaged (%ld bytes, not %d) and can not be set aside: the default "
               "settings are used for this run.",
           size, (int)kSetupFileSize);
    return SetupRead::kKept;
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
    // The colours are 6-bit: a colour with a value above 63 takes its default.
    for (int c = 0; c < 16; c++) {
        uint8_t *rgb = setup.rgb[c];
        if (rgb[0] <= 63 && rgb[1] <= 63 && rgb[2] <= 63) continue;
        uint8_t normal[3];
        Read1RGB(normal, pallete_map[c]); // the display's palette, not yet changed
        for (const PaletteException &e : kDefaultColors)
            if (e.color == c) std::memcpy(normal, e.rgb, 3);
        ArgHis(12, "setup.dat: colour %d (%d, %d, %d) is out of range, (%d, %d, %d) is used.", c,
               rgb[0], rgb[1], rgb[2], normal[0], normal[1], normal[2]);
        std::memcpy(rgb, normal, 3);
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
    uint8_t bytes[kSetupFileSize];
    SetupRead read = SetupRead::kSetAside; // missing or empty: made with the defaults
    if (flag >= 0 && File(kSetupFile)) read = ReadSetupFile(bytes);
    if (read == SetupRead::kRead) {
        UnpackSetup(bytes, setup);
        ValidateSetup();
        SetReadRGB(1);
        std::memcpy(new_rgb, setup.rgb, sizeof new_rgb);
        LoadBoardGlyphs();
        if (setup.note_color == 0) setup.note_color = 2;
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
        if (read != SetupRead::kKept) WriteSetupFile();
    }
}
