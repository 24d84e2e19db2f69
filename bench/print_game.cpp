// Time to print a game of 120 moves (240 half-moves) with remarks on every tenth half-move,
// the picture of the board, the header and the names: to a PCL file and to a PDF (a job laid
// out, sent or decoded, and written). The goal is under 0.5 s for either.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "devices/graph.h"
#include "gamemodel/game_record.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "printsetup/printed_game.h"
#include "printsetup/printer_output.h"
#include "printsetup/setup_record.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Appends a move given as square text at the end of the game's line.
void Play(GAME *gp, const char *text) {
    const int f = 9 * ('9' - text[1]) + (text[0] - 'A');
    const int t = 9 * ('9' - text[4]) + (text[3] - 'A');
    const MOVE m{gp->state[f], (uint8_t)f, gp->state[t], (uint8_t)t};
    InsertMove(gp, MakeMoveEntry(m), gp->entry_now + 1, gp->state);
    gp->state[t] = gp->state[f];
    gp->state[f] = 0;
    gp->entry_now++;
    gp->hand_no++;
}

// Milliseconds of the fastest of five prints to destination.
double Millis(GAME *gp, int kind, const char *destination) {
    std::vector<double> runs;
    for (int i = 0; i < 5; i++) {
        const auto t0 = Clock::now();
        if (!PrintGameTo(gp, kind, destination)) return -1;
        runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return *std::min_element(runs.begin(), runs.end());
}

} // namespace

int main() {
    setenv("XQ_VIDEO", "headless", 1);
    plat::script_end = [] {};
    std::error_code ec;
    const fs::path share =
        fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "share" / "xqclient";
    const fs::path dir =
        fs::temp_directory_path() /
        ("xq_bench_print_" + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    fs::current_path(dir);
    fs::create_symlink(share / "font.24", "font.24", ec);
    fs::create_symlink(share / "board40.40", "board40.40", ec);
    if (FILE *fp = std::fopen("path.et", "w")) {
        std::fprintf(fp, "%s\n", (share / "fonts").c_str());
        std::fclose(fp);
    }
    InitGraph();
    AllocateHistory();
    AllocateGames();
    OpenFont();
    SaveLoadResetSetup(-1);
    setup.prn_current_board = setup.prn_header = setup.prn_remark = setup.prn_board_name = 1;
    GAME *gp = CreateEditGame(0);
    if (!gp) return 1;
    static const char *const kCycle[4] = {"A0-A1", "A9-A8", "A1-A0", "A8-A9"};
    for (int h = 0; h < 240; h++) {
        Play(gp, kCycle[h % 4]);
        if (h % 10 == 0)
            InsertRemark(gp, &gp->remark_index[gp->entry_now],
                         h % 20 ? "@*\xA5\xBF\xA9\x4D"
                                : "alice: the rook goes out and back, "
                                  "a waiting move of the kind seen often");
    }
    const double pcl = Millis(gp, kHP, "game.prn");
    const double pdf = Millis(gp, kHP, "pdf:game.pdf");
    const double epson_pdf = Millis(gp, kEpson, "pdf:epson.pdf");
    std::printf("print 240 half-moves, remarks, picture: PCL file %.1f ms (%ld bytes), PCL to "
                "PDF %.1f ms (%ld bytes), Epson to PDF %.1f ms; goal < 500 ms\n",
                pcl, plat::FileSize("game.prn"), pdf, plat::FileSize("game.pdf"), epson_pdf);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir, ec);
    const bool ok = pcl >= 0 && pdf >= 0 && pcl < 500 && pdf < 500;
    return ok ? 0 : 1;
}
