// Interface of the board-play tests' helpers: the in-process client with its open games and
// board buttons, event scripts run through the main loop, board points and screen snapshots.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gamemodel/game_record.h"

// Thrown when an event script has run to its end, to leave a dialog's own loop.
struct ScriptOver {};

class PlayTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A new local game shown on a half (the first on the right), the initial position.
    GAME *NewLocalGame();
    // A fresh game 12 played on the server (every other game freed), the user's side at the
    // bottom, the initial position; what was sent before is dropped.
    GAME *PlayedGame(int play_side);
    // Runs one pass of the main loop per poll until the script has ended (or a dialog's loop
    // has been left at its end); after_poll(n) runs after the pass of poll n (1 = the first
    // command).
    void Run(const std::string &script, const std::function<void(int)> &after_poll = nullptr);
    std::string dir;
};

// The screen point at the centre of a square's cell ("H2") on gp's board.
struct Point {
    int x, y;
};
Point At(const GAME *gp, const char *square);
// "move X Y" for the centre of a square.
std::string MoveTo(const GAME *gp, const char *square);
// A drag with the button from one square to another, passing half way.
std::string Drag(const GAME *gp, const char *from, const char *to, int button = 1);

// The screen as it stands.
std::vector<uint8_t> Screen();
// Where two screens differ: "" when they agree in the box, else the first pixel that differs.
std::string Differ(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int x1 = 0,
                   int y1 = 0, int x2 = 639, int y2 = 479);
// Colour number of a screen pixel.
int Pixel(int x, int y);
