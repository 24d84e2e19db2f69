// Interface of the whole data kit: everything it generates, held in memory.
#pragma once

#include "et_fonts.h"
#include "move_font.h"
#include "phonetic.h"

#include <cstdint>
#include <string>
#include <vector>

// The generated files and tables, and what was noticed on the way.
struct KitData {
    Big5Table big5;
    std::vector<uint32_t> cp437;
    std::vector<uint8_t> spcfont15, stdfont15, stdfont24, ascfont24, phonetic, font24, board40;
    std::vector<uint8_t> font8x16;
    std::vector<std::vector<uint8_t>> piece_names; // BB1..BB7, RR1..RR7
    std::vector<std::vector<uint8_t>> remarks;     // rem_font
    Bitmap board;                                  // the board picture before cutting
    FontReport report15, report24, report_ascii;
    PhoneticReport report_phonetic;
    MoveFontReport report_move;
};

KitData MakeKit();

// The files written into the share directory, each with its place and contents.
struct OutputFile {
    std::string name; // relative to the share directory
    const std::vector<uint8_t> *data;
};
std::vector<OutputFile> OutputFiles(const KitData &kit);
