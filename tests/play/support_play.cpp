// The board-play tests' helpers: the in-process client with its open games and board buttons.
#include "support_play.h"

#include <cstring>

#include "common/child_process.h"
#include "connection/main_loop.h"
#include "connection/support_connection.h"
#include "devices/buttons.h"
#include "devices/input.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/user_play.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"
#include "shared/pubvar.h"

void PlayTest::SetUp() {
    dir = EnterTempDir(); // question boxes keep the screen under them in a file here
    ResetClient();
    static bool started = false;
    if (!started) {
        started = true;
        AllocateGames();
        InitialBoardButtons();
        AllocateUserPlay();
    }
    for (GAME *gp : game)
        if (gp && gp->use) FreeGame(gp);
    asc_button = nullptr;
    pressed = 0;
    setup.double_click = 0;
    edit_game = 0;
    std::strcpy(my_name, "alice");
    login = 5;
}

void PlayTest::TearDown() {
    CancelUserPlay();
    edit_game = 0;
    asc_button = nullptr;
    pressed = 0;
    setup.double_click = 0;
    LeaveTempDir();
}

GAME *PlayTest::NewLocalGame() {
    GAME *gp = CreateEditGame(1);
    EXPECT_NE(gp, nullptr);
    return gp;
}

GAME *PlayTest::PlayedGame(int play_side) {
    for (GAME *g : game)
        if (g && g->use) FreeGame(g);
    Sent();
    GAME *gp = NewLocalGame();
    gp->type = 1;
    gp->game = 12;
    gp->play_side = (int8_t)play_side;
    gp->color = (int8_t)play_side;
    ShowGame(gp);
    return gp;
}

void PlayTest::Run(const std::string &script, const std::function<void(int)> &after_poll) {
    WriteFile("events.txt", script);
    script_ended = false;
    ASSERT_EQ(plat::ScriptLoad("events.txt"), "");
    GetInput(); // the first poll stands for the empty type-ahead: poll 1 is the first command
    plat::script_end = [] {
        script_ended = true;
        throw ScriptOver{};
    };
    int n = 0;
    try {
        while (!script_ended && n < 2000) {
            Commander();
            if (after_poll) after_poll(++n);
        }
        for (int i = 0; i < 3; i++) Commander();
    } catch (const ScriptOver &) {
    }
    plat::script_end = [] { script_ended = true; };
}

Point At(const GAME *gp, const char *square) {
    int s = 9 * ('9' - square[1]) + (square[0] - 'A');
    if (gp->color == 0) s = 89 - s;
    return {HalfX(gp) + kCellWidth * (s % 9) + 16, kBoardTop + kCellHeight * (s / 9) + 15};
}

std::string MoveTo(const GAME *gp, const char *square) {
    Point p = At(gp, square);
    return "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

std::string Drag(const GAME *gp, const char *from, const char *to, int button) {
    Point a = At(gp, from), b = At(gp, to);
    return MoveTo(gp, from) + "down " + std::to_string(button) + "\n" + "move " +
           std::to_string((a.x + b.x) / 2) + " " + std::to_string((a.y + b.y) / 2) + "\n" +
           MoveTo(gp, to) + "up\n";
}

std::vector<uint8_t> Screen() {
    return std::vector<uint8_t>(&plat::frame[0][0], &plat::frame[0][0] + sizeof plat::frame);
}

std::string Differ(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int x1, int y1,
                   int x2, int y2) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) {
            const size_t i = (size_t)y * plat::kWidth + (size_t)x;
            if (a[i] != b[i]) {
                std::string where = "(";
                where.append(std::to_string(x)).append(", ").append(std::to_string(y));
                where.append("): ").append(std::to_string(a[i])).append(" then ");
                return where.append(std::to_string(b[i]));
            }
        }
    return "";
}

int Pixel(int x, int y) {
    return plat::frame[y][x];
}
