// Interface of the settings record, its byte layout in setup.dat and the screen palette.
#pragma once

#include <cstddef>
#include <cstdint>

// The user's settings. In memory the fields are naturally aligned; setup.dat holds them
// byte for byte in this order, 362 bytes, little-endian (PackSetup / UnpackSetup).
struct SETUPDATA {
    int8_t board_font;        // glyph set 0..4 of font.24 for the pieces on the screen
    int8_t prompt_game_over;  // 0/1 "Prompt game over"
    int8_t double_click;      // 0/1 "Two-click move"
    int8_t upper_board_color; // colour number of the upper panel
    int8_t cursor_color;      // colour number of the board cursor
    uint8_t rgb[16][3];       // the 16 screen colours, 6-bit red, green, blue
    int8_t printer;           // 0 Epson, 1 HP, 2 Canon
    int8_t lpt_no;            // parallel port 0..3
    int8_t prn_board_font;    // glyph set for the printed board
    int8_t prn_move_font;     // glyph set for printed moves
    int8_t prn_current_board; // 0/1 "Current board"
    int8_t prn_header;        // 0/1 "Game header"
    int8_t prn_remark;        // 0/1 "Game remark"
    int8_t prn_board_name;    // 0/1 "Player names beside board"
    int8_t formfeed;          // 0/1 "Formfeed after printing"
    int8_t note_color;        // colour number of standard remarks
    int16_t book_no;          // the book chosen last
    int16_t game_no;          // the game chosen last
    uint8_t reserve[295];     // zero
};

constexpr size_t kSetupFileSize = 362; // bytes of setup.dat
// Offsets of the fields in setup.dat.
constexpr size_t kSetupRgbAt = 5, kSetupPrinterAt = 53, kSetupNoteColorAt = 62, kSetupBookNoAt = 63,
                 kSetupGameNoAt = 65, kSetupReserveAt = 67;
static_assert(offsetof(SETUPDATA, rgb) == kSetupRgbAt);
static_assert(offsetof(SETUPDATA, printer) == kSetupPrinterAt);
static_assert(offsetof(SETUPDATA, note_color) == kSetupNoteColorAt);
static_assert(kSetupReserveAt + sizeof(SETUPDATA::reserve) == kSetupFileSize);
static_assert(kSetupGameNoAt + 2 == kSetupReserveAt && kSetupBookNoAt + 2 == kSetupGameNoAt);

extern SETUPDATA setup;               // the user's settings
extern uint8_t new_rgb[16][3];        // the palette as loaded or reset
extern uint8_t old_rgb[16][3];        // the display's palette found at start-up
extern char save_setup;               // set when book_no or game_no changed; stored at exit
extern const uint8_t pallete_map[16]; // colour register behind each colour number
extern const uint8_t color_map[6];    // colours the setup dialog lets the user change

// Loads the screen's piece glyphs of setup.board_font from font.24 (set by the font code).
extern void (*load_board_glyphs)();

// 1: write the 16 colours of setup to the display; 0: read them from it.
void SetReadRGB(int set);
void Set1RGB(const uint8_t rgb[3], int reg);
void Read1RGB(uint8_t rgb[3], int reg);

// Byte-exact little-endian form of the record (the file's content).
void PackSetup(const SETUPDATA &s, uint8_t out[362]);
void UnpackSetup(const uint8_t in[362], SETUPDATA &s);
