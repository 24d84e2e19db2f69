// The setup dialogs through event scripts: every field changed and stored, clicks with each
// mouse button and held repeats, Cancel, Reset, the quit button, and the bytes of setup.dat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "common/event_script.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "printsetup/printer_fonts.h"
#include "printsetup/setup_dialogs.h"
#include "printsetup/setup_record.h"
#include "support_printing.h"

namespace {

class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPrinting();
        plat::ResetPalette();
        SaveLoadResetSetup(-2); // the display's palette kept in old_rgb
        start = setup;
    }
    void TearDown() override { LeavePrinting(); }
    // The record's bytes as setup.dat holds them.
    static std::string Bytes(const SETUPDATA &s) {
        uint8_t b[362];
        PackSetup(s, b);
        return std::string((const char *)b, 362);
    }
    SETUPDATA start;
};

// The printer dialog opens on the right half when the pointer is on the left.
constexpr int kX0 = 320;
std::string At(int x, int y, int button = 1) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(button) +
           "\n";
}
std::string Times(const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; i++) r += s;
    return r;
}

TEST_F(Dialogs, PrinterDialogChangesAndStoresEveryField) {
    std::string script = Times(At(kX0 + 70, 62), 3); // Epson, HP, Canon, Epson again
    script += At(kX0 + 70, 62, 2);                   // HP (any button: the next kind)
    script += At(kX0 + 70, 92);                      // LPT 2
    script += At(kX0 + 90, 122);                     // board glyphs 2 -> 3
    script += Times(At(kX0 + 90, 152), 2);           // move glyphs 2 -> 4
    for (int k = 0; k < 5; k++) script += At(kX0 + 70, 182 + 30 * k);
    script += "type xyz\n";       // keys do nothing
    script += At(kX0 + 200, 300); // nor a click beside the items
    script += "shot printer_dialog.png\n";
    script += At(kX0 + 250, 142); // Print
    ASSERT_EQ(LoadEvents(script), "");
    EXPECT_EQ(PrinterSetup(), 1);
    SETUPDATA want = start;
    want.printer = 1;
    want.lpt_no = 1;
    want.prn_board_font = 3;
    want.prn_move_font = 4;
    want.prn_current_board = want.prn_header = want.prn_remark = want.prn_board_name =
        want.formfeed = 1;
    EXPECT_EQ(Bytes(setup), Bytes(want));
    EXPECT_EQ(ReadFile("setup.dat"), Bytes(want));
    EXPECT_EQ(no_echo_string, 0);
}

// Left by its quit button: nothing of what it changed stays, nothing is written.
TEST_F(Dialogs, PrinterDialogQuitDropsItsChanges) {
    ASSERT_EQ(LoadEvents(At(kX0 + 70, 62) + At(kX0 + 70, 182) + At(kX0 + 17, 18)), "");
    EXPECT_EQ(PrinterSetup(), 0);
    EXPECT_EQ(Bytes(setup), Bytes(start));
    EXPECT_EQ(File("setup.dat"), 0);
    // Print with nothing changed writes nothing either.
    ASSERT_EQ(LoadEvents(At(kX0 + 250, 142)), "");
    EXPECT_EQ(PrinterSetup(), 1);
    EXPECT_EQ(File("setup.dat"), 0);
}

TEST_F(Dialogs, PrinterDialogBringsValuesIntoRange) {
    setup.printer = 4;
    setup.lpt_no = 6;
    setup.prn_move_font = 7;
    SetXY(400, 200); // the pointer on the right: the dialog on the left
    ASSERT_EQ(LoadEvents(At(250, 142)), "");
    EXPECT_EQ(PrinterSetup(), 1);
    EXPECT_EQ(setup.printer, 1);
    EXPECT_EQ(setup.lpt_no, 2);
    EXPECT_EQ(setup.prn_move_font, 2);
    EXPECT_EQ(ReadFile("setup.dat"), Bytes(setup));
}

// Places of the main dialog's buttons.
std::string Row(int k, int button = 1) {
    return At(80, 162 + 30 * k, button);
}
std::string Rgb(int k, int j, int button = 1) {
    return At(167 + 30 * j, 162 + 30 * k, button);
}
const std::string kQuit = At(17, 18);

TEST_F(Dialogs, SetupChangesEveryFieldAndStoresIt) {
    std::string script;
    script += At(70, 52);      // board glyphs 0 -> 1
    script += At(50, 82);      // "Prompt game over" off
    script += At(50, 112);     // "Two-click move" on
    script += Row(1, 2);       // "Red piece" takes register 4 (the red font's)
    script += Rgb(0, 0, 3);    // red of "Red font": both buttons, 0
    script += Rgb(0, 0, 2);    // then right: 63
    script += Rgb(2, 1);       // green of "Black font" 0 -> 1
    script += Rgb(5, 2, 2);    // blue of "Board line" 0 -> 63
    script += Rgb(4, 0, 2);    // red of "Board" 63 -> 62
    script += At(45, 342);     // cursor 0 -> 1
    script += At(150, 342, 2); // upper panel 3 -> 2
    script += At(185, 45);     // note colour 2 -> 3
    script += "type q\n";      // keys do nothing
    script += "shot setup_dialog.png\n";
    script += kQuit;
    ASSERT_EQ(LoadEvents(script), "");
    ::Setup();
    SETUPDATA want = start;
    want.board_font = 1;
    want.prompt_game_over = 0;
    want.double_click = 1;
    std::memcpy(want.rgb[5], old_rgb[4], 3);
    want.rgb[4][0] = 63;
    want.rgb[6][1] = 1;
    want.rgb[10][2] = 63;
    want.rgb[13][0] = 62;
    want.cursor_color = 1;
    want.upper_board_color = 2;
    want.note_color = 3;
    EXPECT_EQ(Bytes(setup), Bytes(want));
    EXPECT_EQ(ReadFile("setup.dat"), Bytes(want));
    // The display shows the colours, the board glyphs are those of set 1.
    uint8_t v[3];
    Read1RGB(v, pallete_map[5]);
    EXPECT_EQ(std::memcmp(v, old_rgb[4], 3), 0);
    Read1RGB(v, pallete_map[13]);
    EXPECT_EQ(v[0], 62);
    EXPECT_EQ(std::string((const char *)piece_font, sizeof piece_font),
              ReadFile(XQ_SHARE_DIR "/font.24").substr(2520, 1008));
    EXPECT_EQ(no_echo_string, 0);
}

TEST_F(Dialogs, ColourStepsRepeatWhileHeld) {
    ASSERT_EQ(LoadEvents("move 197 222\ndown 1\nwait 20\nup\n" + kQuit), "");
    ::Setup();
    // Steps after 0, 5, 9, 12, 14, 15, 16 ... ticks: far more than one in 20 ticks.
    EXPECT_GE(setup.rgb[6][1], 6);
    EXPECT_LE(setup.rgb[6][1], 14);
    // The register numbers wrap too: "Board line" (register 58) up to 63, then 0.
    ASSERT_EQ(LoadEvents(Times(Row(5), 6) + kQuit), "");
    ::Setup();
    uint8_t zero[3];
    Read1RGB(zero, 0);
    EXPECT_EQ(std::memcmp(setup.rgb[10], zero, 3), 0); // register 0's colour
}

// "Cancel" goes back to the record as the dialog found it and the dialog stays open.
TEST_F(Dialogs, CancelRestoresAndNothingIsStored) {
    ASSERT_EQ(LoadEvents(At(70, 52) + Rgb(0, 1) + At(250, 350) + kQuit), "");
    ::Setup();
    EXPECT_EQ(Bytes(setup), Bytes(start));
    uint8_t v[3];
    Read1RGB(v, pallete_map[4]);
    EXPECT_EQ(std::memcmp(v, start.rgb[4], 3), 0);
    EXPECT_EQ(File("setup.dat"), 0);
    ASSERT_EQ(LoadEvents(At(250, 350) + Rgb(0, 1) + kQuit), ""); // open after Cancel
    ::Setup();
    EXPECT_EQ(setup.rgb[4][1], start.rgb[4][1] + 1);
}

// "Reset" gives the defaults but keeps the printer, its port and the book and game chosen
// last; "Cancel" after it keeps the reset values.
TEST_F(Dialogs, ResetKeepsThePrinterThePortAndTheBook) {
    setup.board_font = 3;
    setup.printer = 2;
    setup.lpt_no = 3;
    setup.book_no = 12;
    setup.game_no = 345;
    setup.prn_header = 1;
    setup.rgb[9][0] = 1;
    setup.cursor_color = 9;
    Set1RGB(setup.rgb[9], pallete_map[9]);
    ASSERT_EQ(LoadEvents(At(317, 350) + At(250, 350) + kQuit), "");
    ::Setup();
    SETUPDATA want = start;
    want.printer = 2;
    want.lpt_no = 3;
    want.book_no = 12;
    want.game_no = 345;
    EXPECT_EQ(Bytes(setup), Bytes(want));
    EXPECT_EQ(ReadFile("setup.dat"), Bytes(want));
    EXPECT_EQ(std::string((const char *)piece_font, sizeof piece_font),
              ReadFile(XQ_SHARE_DIR "/font.24").substr(0, 1008));
}

// The game beside the dialog: the last one on the right, else the last in use, else a new
// one; the others hidden.
TEST_F(Dialogs, SampleGameBesideTheDialog) {
    ASSERT_EQ(LoadEvents(kQuit), "");
    ::Setup();
    EXPECT_EQ(total_game, 1);
    ASSERT_NE(game[0], nullptr);
    EXPECT_EQ(game[0]->use, 2);
    GAME *second = NewGame();
    second->use = 3;
    GetScreenFlag();
    ASSERT_EQ(LoadEvents(kQuit), "");
    ::Setup();
    EXPECT_EQ(game[0]->use, 2);
    EXPECT_EQ(second->use, 1);
    game[0]->use = 1;
    ASSERT_EQ(LoadEvents(kQuit), "");
    ::Setup();
    EXPECT_EQ(game[0]->use, 1);
    EXPECT_EQ(second->use, 2); // the last in use
}

} // namespace
