// The board tests' helpers.
#include "support_boards.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "common/game_state.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/game_buttons.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "printsetup/printer_fonts.h"
#include "printsetup/setup_record.h"
#include "shared/pubvar.h"

namespace fs = std::filesystem;

namespace {
bool in_temp = false;

// Sets a pixel of the picture when it lies in the board area.
void Put(Picture &p, int x, int y, uint8_t c) {
    if (y >= 0 && y < (int)p.size() && x >= 0 && x < (int)p[0].size()) p[y][x] = c;
}
} // namespace

void ResetBoards() {
    StartClientOnce();
    if (in_temp) LeaveTempDir();
    EnterTempDir();
    in_temp = true;
    fs::create_symlink(XQ_SHARE_DIR "/font.24", "font.24");
    SaveLoadResetSetup(-1);
    setup.cursor_color = 12;
    ReadMoveFont(14, 0, setup.board_font);
    ResetGamesAndHistory();
    InitialGameButton();
    ClearScreenAndPointer();
}

void LeaveBoards() {
    if (in_temp) LeaveTempDir();
    in_temp = false;
}

GAME *OpenGame() {
    GAME *gp = CreateEditGame(1);
    EXPECT_NE(gp, nullptr);
    return gp;
}

void PlayMove(GAME *gp, const char *text) {
    AppendMove(gp, text);
}

void PointAndPress(int x, int y, int code) {
    SetXY(x, y);
    asc_button = nullptr;
    pressed = code;
}

Picture ComposedBoard(const GAME *gp, bool mark, int mark_colour) {
    Picture p(301, std::vector<uint8_t>(297, 0));
    for (int y = 0; y <= 300; y++)
        for (int x = 0; x <= 295; x++) p[(size_t)y][(size_t)x] = 13;
    uint8_t glyphs[14][72];
    FILE *fp = std::fopen("font.24", "rb");
    EXPECT_NE(fp, nullptr);
    if (!fp) return p;
    EXPECT_EQ(std::fread(glyphs, sizeof glyphs, 1, fp), 1u); // set 0: the default glyphs
    std::fclose(fp);
    auto screen_square = [gp](int i) { return gp->color ? i : 89 - i; };
    for (int j = 0; j < 10; j++) {
        for (int k = 0; k < 9; k++) {
            const int x = 33 * k, y = 30 * j;
            const int piece = gp->state[screen_square(9 * j + k)];
            if (piece) {
                const uint8_t body = piece <= 16 ? 9 : 5, ink = piece <= 16 ? 6 : 4;
                for (int r = 0; r < 30; r++)
                    for (int d = curmask_left[r]; d <= 32 - curmask_left[r]; d++)
                        Put(p, x + d, y + r, body);
                const int kind = piece_font_kind[piece];
                for (int r = 0; r < 24; r++)
                    for (int d = 0; d < 24; d++)
                        if (glyphs[kind][3 * r + d / 8] & (0x80 >> (d % 8)))
                            Put(p, x + 5 + d, y + 3 + r, ink);
                continue;
            }
            const int8_t *prog = cellptr[cellmap[j][k]];
            for (int n = 0; n < prog[0]; n++) {
                const int8_t *r = prog + 1 + 5 * n;
                if (r[0] == 0) {
                    for (int yy = r[2]; yy <= r[4]; yy++)
                        for (int xx = r[1]; xx <= r[3]; xx++) Put(p, x + xx, y + yy, 10);
                    continue;
                }
                for (int w = 0; w < r[0]; w++) {
                    const int x1 = r[1] + w, y1 = r[2], x2 = r[3] + w, y2 = r[4];
                    if (y1 == y2) {
                        for (int xx = x1; xx <= x2; xx++) Put(p, x + xx, y + y1, 10);
                    } else if (x1 == x2) {
                        for (int yy = y1; yy <= y2; yy++) Put(p, x + x1, y + yy, 10);
                    } else {
                        const int dy = y2 > y1 ? 1 : -1;
                        for (int i = 0; i <= (y2 - y1) * dy; i++)
                            Put(p, x + x1 + i, y + y1 + dy * i, 10);
                    }
                }
            }
        }
    }
    if (mark) {
        // The last move's target and its start.
        const int e = PreviousMove(gp, gp->entry_now);
        for (int s : {gp->entry[e].move.t_pos, gp->entry[e].move.f_pos}) {
            const int i = screen_square(s);
            const int x = 33 * (i % 9), y = 30 * (i / 9);
            for (int r = 0; r < 30; r++) {
                const int h = curmask_left[r];
                for (int d = 0; d < h; d++) {
                    Put(p, x + d, y + r, (uint8_t)mark_colour);
                    Put(p, x + 32 - d, y + r, (uint8_t)mark_colour);
                }
            }
        }
    }
    return p;
}

testing::AssertionResult ShowsPicture(const Picture &want, int x0) {
    for (int y = 0; y <= 300; y++)
        for (int x = 0; x <= 295; x++)
            if (plat::frame[78 + y][x0 + x] != want[(size_t)y][(size_t)x])
                return testing::AssertionFailure()
                       << "pixel (" << x0 + x << ", " << 78 + y << ") is "
                       << (int)plat::frame[78 + y][x0 + x] << ", composed "
                       << (int)want[(size_t)y][(size_t)x];
    return testing::AssertionSuccess();
}

int CountColour(int x1, int y1, int x2, int y2, int c) {
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) n += plat::frame[y][x] == c;
    return n;
}
