// The printed game: its bands on the three printer kinds, the picture, the lines of moves,
// variations and remarks, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gamemodel/board_tables.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "printsetup/print_pages.h"
#include "printsetup/printed_game.h"
#include "printsetup/printer_output.h"
#include "printsetup/setup_record.h"
#include "support_decoder.h"
#include "support_printing.h"

namespace {

class PrintedGame : public ::testing::Test {
  protected:
    void SetUp() override { ResetPrinting(); }
    void TearDown() override { LeavePrinting(); }
};

TEST_F(PrintedGame, Smoke) {
    GAME *gp = NewGame();
    const char *moves[] = {"H2-E2", "H9-G7", "H0-G2", "I9-H9", "I0-H0", "B9-C7", "C3-C4"};
    for (const char *m : moves) Play(gp, m);
    setup.prn_current_board = 1;
    setup.prn_header = 1;
    setup.prn_board_name = 1;
    for (int kind : {0, 1, 2}) {
        std::string job = JobOf(gp, kind);
        Decoded d = DecodeStream(kind, job);
        EXPECT_EQ(d.error, "") << kind;
        auto pages = DecodePrinterJob(kind, job, Paper::kA4);
        ASSERT_FALSE(pages.empty());
        std::string name = "/tmp/pr/smoke" + std::to_string(kind) + ".png";
        plat::SaveBitmapPng(name.c_str(), pages[0].width, pages[0].height, pages[0].bits.data(),
                            pages[0].stride, pages[0].dpi);
    }
}

} // namespace
