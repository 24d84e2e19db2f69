// Printing and the setup dialogs end to end, offline: a game printed from its board through
// the printer dialog to PNG pages and to a PDF, the dialog left by its close button, and the
// "Setup" button's changes stored in setup.dat.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "platform/platform.h"
#include "support_e2e.h"

namespace fs = std::filesystem;

namespace {

class Printing : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeKitDir(); }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

TEST_F(Printing, FromTheBoardAndTheSetupButton) {
    const std::string script = Script({
        "waitfor Drive",
        "click 317 470", // a new game, on the right half
        "wait 2",
        "click 394 27", // its "Print": the dialog on the left half
        "wait 2",
        "click 70 182",  // "Current board" YES
        "click 250 142", // "Print"
        "waitfor Printed", "click 394 27",    "wait 2",
        "click 70 92",  // LPT 2
        "click 70 212", // "Game header" YES
        "click 17 18",  // closed: no job, nothing kept
        "wait 2",          "click 394 27",    "wait 2",
        "click 70 92", // LPT 2 again, kept this time
        "click 250 142",   "waitfor Printed",
        "click 127 470", // "Setup"
        "wait 2",
        "click 70 52",     // board glyphs 0 -> 1
        "click 167 162 2", // red of "Red font" 63 -> 62
        "click 17 18",     "wait 2",          "key 0x2E03",
    });
    ClientRun run;
    const fs::path saved = fs::current_path();
    fs::current_path(dir);
    run.Start("xqclient", {"-guest"},
              {{"XQ_EVENTS", WriteScript(dir, script)},
               {"XQ_LPT1", "png:pages"},
               {"XQ_LPT2", "pdf:game.pdf"}});
    fs::current_path(saved);
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    const std::vector<std::string> lines = OutputLines(run.out());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Printed 1 page(s): pages/print-001-01.png"),
              lines.end())
        << run.out();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Printed 1 page(s): game.pdf"), lines.end());
    // The page: the picture beside the line "red moves first" (Epson at 180 dots an inch).
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::LoadPng((dir + "/pages/print-001-01.png").c_str(), rgb, w, h));
    EXPECT_EQ(w, 1488);
    int picture = 0;
    for (int y = 45; y < 45 + 640; y++)
        for (int x = 72 + 936; x < 72 + 936 + 360; x++)
            picture += rgb[3 * ((size_t)y * w + x)] == 0;
    EXPECT_GT(picture, 20000);
    EXPECT_FALSE(fs::exists(dir + "/pages/print-002-01.png")); // the closed dialog printed nothing
    EXPECT_EQ(ReadFile(dir + "/game.pdf").substr(0, 8), "%PDF-1.4");
    // setup.dat: the printer dialog's port and picture, not its header; the main dialog's
    // glyphs and colour.
    const std::string s = ReadFile(dir + "/setup.dat");
    ASSERT_EQ(s.size(), 362u);
    EXPECT_EQ(s[0], 1);       // board_font
    EXPECT_EQ(s[5 + 12], 62); // red of colour 4
    EXPECT_EQ(s[54], 1);      // lpt_no
    EXPECT_EQ(s[57], 1);      // prn_current_board
    EXPECT_EQ(s[58], 0);      // prn_header
    EXPECT_FALSE(fs::exists(dir + "/board.tmp"));
}

} // namespace
