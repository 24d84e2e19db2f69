// The printing tests' helpers.
#include "support_printing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "common/child_process.h"
#include "common/game_state.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "printsetup/print_spool.h"
#include "printsetup/printed_game.h"
#include "printsetup/printer_fonts.h"
#include "printsetup/printer_output.h"
#include "printsetup/setup_record.h"
#include "shared/pubvar.h"

namespace fs = std::filesystem;

namespace {
// Tells whether a temporary directory is still entered, so that ResetPrinting can be called
// repeatedly without a LeavePrinting in between.
bool in_temp = false;
}

void ResetPrinting(bool et_fonts) {
    StartClientOnce();
    // Jobs of an earlier test are waited for before its directory is left.
    DrainPrintJobs(2);
    if (in_temp) LeaveTempDir();
    EnterTempDir();
    in_temp = true;
    fs::create_symlink(XQ_SHARE_DIR "/font.24", "font.24");
    fs::create_symlink(XQ_SHARE_DIR "/board40.40", "board40.40");
    if (et_fonts) WriteFile("path.et", XQ_SHARE_DIR "/fonts\n");
    OpenFont(); // closes the fonts of an earlier test; opens them with path.et
    // A value set by an earlier test or by the user's shell would otherwise reach the print code.
    for (const char *v :
         {"XQ_LPT1", "XQ_LPT2", "XQ_LPT3", "XQ_LPT4", "XQ_PRINT_TIMEOUT", "XQ_PAPER"})
        unsetenv(v);
    // The defaults come first, because the glyphs loaded next are chosen by setup.board_font.
    SaveLoadResetSetup(-1);
    ReadMoveFont(14, 0, setup.board_font);
    ResetGamesAndHistory();
    ClearScreenAndPointer();
}

void LeavePrinting() {
    DrainPrintJobs(2);
    // The other tests of the program find no font open and no glyph loading wired.
    std::remove("path.et");
    OpenFont();
    load_board_glyphs = nullptr;
    if (in_temp) LeaveTempDir();
    in_temp = false;
}

GAME *NewGame() {
    GAME *gp = CreateEditGame(0);
    EXPECT_NE(gp, nullptr);
    return gp;
}

void Play(GAME *gp, const char *text) {
    AppendMove(gp, text);
}

// hand_no % 4 picks the next step, so the rooks must stand where that count implies. From an empty
// game, n = 6 plays the full cycle and then A0-A1 and A9-A8. When gp already has n half-moves
// nothing is added.
void Shuffle(GAME *gp, int n) {
    // Red's left rook and black's left rook step out and back: A0-A1 A9-A8 A1-A0 A8-A9.
    static const char *const kCycle[4] = {"A0-A1", "A9-A8", "A1-A0", "A8-A9"};
    while (gp->hand_no < n) Play(gp, kCycle[gp->hand_no % 4]);
}

void Vary(GAME *gp, const char *text) {
    // A copy, because the list is changed by InsertBranch below.
    const MOVE last = gp->entry[gp->entry_now].move;
    // Takes the last move back on the board: both squares get the pieces they held before it, a
    // captured one included.
    gp->state[last.f_pos] = last.f_pce;
    gp->state[last.t_pos] = last.t_pce;
    // Both counters step back too, so that the branch opens at the position before the replaced
    // move.
    gp->entry_now--;
    gp->hand_no--;
    ASSERT_EQ(InsertBranch(gp, 0), 1);
    Play(gp, text);
}

void Remark(GAME *gp, int i, const std::string &text) {
    size_t at = 0;
    // With <= an empty text still adds one empty line, and "a\n" adds "a" and an empty one.
    // Without a newline left, at becomes size + 1 and the loop ends.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        InsertRemark(gp, &gp->remark_index[i], text.substr(at, end - at).c_str());
        at = end + 1;
    }
}

std::string JobOf(GAME *gp, int kind) {
    LayOutGame(gp, kind);
    return FinishPrintJob(setup.formfeed);
}

// Rows whose len is kListingRow or more are skipped and not searched as text.
bool HistoryHas(const std::string &text) {
    for (int i = 0; i < oh; i++)
        if (output_history[i].len < kListingRow &&
            std::string(output_history[i].s).find(text) != std::string::npos)
            return true;
    return false;
}

std::vector<std::vector<bool>> FontGlyph(int code, bool chinese, int set, int shift) {
    std::vector<std::vector<bool>> g(24, std::vector<bool>(24, false));
    FILE *fp = std::fopen(XQ_SHARE_DIR "/font.24", "rb");
    EXPECT_NE(fp, nullptr);
    if (!fp) return g;
    static const char kSigns[] = "+-=ambRBF:fp";
    // A set is 35 glyphs of 72 bytes, 2520 in all. The narrow digits begin after five sets, at
    // 12600, with 48 bytes each. Chinese '3' in set 1 is at 2520 + 72 * 16 = 3672.
    long at = 2520L * set;
    int width = 3;
    if (code >= '0' && code <= '9' && !chinese) {
        at = 12600 + 48L * (code - '0');
        width = 2;
    } else if (code >= '0' && code <= '9') {
        at += 72L * (13 + code - '0');
    } else if (code >= 0 && code <= 13) {
        // Tested before the signs, because strchr would find the closing zero of kSigns for code
        // 0.
        at += 72L * code;
    } else if (const char *p = std::strchr(kSigns, code)) {
        at += 72L * (23 + (p - kSigns));
    }
    uint8_t b[72] = {};
    std::fseek(fp, at, SEEK_SET);
    EXPECT_EQ(std::fread(b, (size_t)(24 * width), 1, fp), 1u);
    std::fclose(fp);
    for (int r = 0; r < 24; r++)
        for (int d = 0; d < 8 * width; d++)
            if (b[r * width + d / 8] & (0x80 >> (d % 8)) && d + shift < 24) g[r][d + shift] = true;
    return g;
}

bool ShowsGlyph(const DotPage &page, int x, int y, const std::vector<std::vector<bool>> &glyph,
                int width) {
    for (int r = 0; r < 24; r++)
        for (int d = 0; d < width; d++)
            if (page.Dot(x + d, y + r) != glyph[(size_t)r][(size_t)d]) return false;
    return true;
}

int BandLeft(int kind) {
    return kind == 1 ? 0 : 72;
}
