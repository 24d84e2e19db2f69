// Time to redraw a whole board half: ShowGame of a game at its start position (header,
// buttons, board with 32 pieces, scroll bar), headless; and the board alone (DrawGame).
// The goal is under 1 ms for the whole half.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "printsetup/printer_fonts.h"
#include "printsetup/setup_record.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The piece glyphs of the built font.24 (next to the bench programs' build), else a pattern
// with about as many dots.
void LoadGlyphs() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path font = exe.parent_path().parent_path() / "share" / "xqclient" / "font.24";
    if (FILE *fp = std::fopen(font.c_str(), "rb")) {
        const bool read = std::fread(piece_font, sizeof piece_font, 1, fp) == 1;
        std::fclose(fp);
        if (read) return;
    }
    for (int g = 0; g < kPieceGlyphs; g++)
        for (int i = 0; i < kFont24GlyphBytes; i++)
            piece_font[g][i] = (uint8_t)((i % 3 == 1 ? 0x3C : 0x66) ^ (g * 7 + i));
}

double MicrosPer(int rounds, void (*fn)(GAME *), GAME *gp) {
    fn(gp); // warm up
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; i++) fn(gp);
    const std::chrono::duration<double, std::micro> d = Clock::now() - t0;
    return d.count() / rounds;
}

} // namespace

int main() {
    setenv("XQ_VIDEO", "headless", 1);
    plat::script_end = [] {};
    InitGraph();
    AllocateHistory();
    AllocateGames();
    SaveLoadResetSetup(-1);
    LoadGlyphs();
    GAME *gp = CreateEditGame(1);
    if (!gp) return 1;
    constexpr int kRounds = 2000;
    const double whole = MicrosPer(kRounds, ShowGame, gp);
    const double board = MicrosPer(kRounds, DrawGame, gp);
    std::printf("ShowGame, start position: %.1f us per redraw of a board half (goal < 1000)\n",
                whole);
    std::printf("DrawGame, start position: %.1f us per board\n", board);
    return whole < 1000.0 ? 0 : 1;
}
