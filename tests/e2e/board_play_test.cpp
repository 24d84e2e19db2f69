// Playing on a board end to end, offline: a game opened with a game button, moves dragged and
// made with two clicks, stepped back and forward with the scroll bar, listed, its
// position edited (one refused) and its header named, each step seen in a shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "support_e2e.h"

namespace fs = std::filesystem;

namespace {

const Rgb kWhite = {255, 255, 255}, kBoard = {255, 198, 0}, kRed = {255, 85, 85},
          kBlue = {0, 0, 170}, kGrey = {170, 170, 170};

// The centre of a square's cell on the right half (red at the bottom).
struct Point {
    int x, y;
};
Point Cell(const char *square) {
    const int s = 9 * ('9' - square[1]) + (square[0] - 'A');
    return {320 + 33 * (s % 9) + 16, 78 + 30 * (s / 9) + 15};
}
std::string Xy(Point p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}
std::string MoveTo(const char *square) {
    return "move " + Xy(Cell(square));
}
std::string ClickAt(const char *square) {
    return "click " + Xy(Cell(square));
}

// A piece's disc (the body is white for both sides) drawn with its centre at p.
bool DiscAt(const Shot &s, Point p) {
    return s.Count(p.x - 16, p.y - 15, p.x + 16, p.y + 14, kWhite) > 300;
}
bool PieceOn(const Shot &s, const char *square) {
    return DiscAt(s, Cell(square));
}

class BoardPlay : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeKitDir(); }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> Run(const std::string &script) {
        ClientRun run;
        StartClient(run, dir, script, {"-guest"});
        EXPECT_EQ(run.Wait(60), 0) << run.err();
        return OutputLines(run.out());
    }
    Shot Load(const std::string &name) {
        Shot s;
        EXPECT_TRUE(s.Load(dir + "/" + name)) << name;
        return s;
    }
    std::string dir;
};

bool Has(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(BoardPlay, PlayStepListEditAndName) {
    const std::vector<std::string> lines = Run(Script({
        "waitfor Conventional",
        "click 317 470", // the first game button: a new game on the right half
        "wait 3",
        MoveTo("H2"),
        "down 1",
        "move 520 303",
        "shot dragging.png",
        MoveTo("E2"),
        "up",
        "wait 2",
        MoveTo("H9"), // black's horse
        "down 1",
        "move 550 120",
        MoveTo("G7"),
        "up",
        "wait 2",
        "shot moved.png",
        "click 630 85", // the up arrow: one move back
        "wait 2",
        "shot back.png",
        "click 630 104", // the down arrow: forward again
        "wait 2",
        "shot forward.png",
        "click 630 190 2", // the track, right button: one move back
        "wait 2",
        "shot track-back.png",
        "click 630 190 1", // left button: forward
        "wait 2",
        "shot track-forward.png",
        "click 543 27", // List
        "wait 2",
        "click 340 27", // Edit: the game holds unsaved moves
        "wait 2",
        "click 257 245", // Yes, edit it
        "wait 2",
        "shot editor.png",
        "click 587 11", // ClearAll
        "wait 1",
        "click 608 51", // OK: no king
        "wait 2",
        "shot refused.png",
        "key 0x1C0D",
        "wait 2",
        "click 572 51", // Full
        "wait 1",
        MoveTo("H2"), // the right button clears a piece
        "down 2",
        "up",
        "wait 1",
        "click 608 51", // OK
        "wait 2",
        "shot edited.png",
        "click 490 27", // Header
        "wait 2",
        "shot header.png",
        "esc",
        "type Xu Yinchuan",
        "enter",
        "click 300 196", // the place
        "type Taipei",
        "enter",
        "click 17 96", // the close box
        "wait 2",
        "click 543 27", // List again: the header as it now is
        "wait 2",
    }));

    Shot dragging = Load("dragging.png");
    EXPECT_TRUE(DiscAt(dragging, {520, 303})) << "the cannon follows the pointer";
    EXPECT_FALSE(PieceOn(dragging, "H2")) << "its cell is empty meanwhile";

    Shot moved = Load("moved.png");
    EXPECT_TRUE(PieceOn(moved, "E2"));
    EXPECT_FALSE(PieceOn(moved, "H2"));
    EXPECT_TRUE(PieceOn(moved, "G7"));
    EXPECT_FALSE(PieceOn(moved, "H9"));
    Shot back = Load("back.png");
    EXPECT_TRUE(PieceOn(back, "H9"));
    EXPECT_FALSE(PieceOn(back, "G7"));
    EXPECT_TRUE(PieceOn(back, "E2"));
    Shot forward = Load("forward.png");
    EXPECT_TRUE(PieceOn(forward, "G7"));
    EXPECT_FALSE(PieceOn(forward, "H9"));
    EXPECT_FALSE(PieceOn(Load("track-back.png"), "G7"));
    EXPECT_TRUE(PieceOn(Load("track-forward.png"), "G7"));

    Shot editor = Load("editor.png");
    EXPECT_TRUE(DiscAt(editor, {320 + 16, 15})) << "the palette's black king";
    EXPECT_TRUE(DiscAt(editor, {320 + 6 * 33 + 16, 45})) << "the palette's red pawn";
    EXPECT_TRUE(PieceOn(editor, "G7")) << "the position edited is the one shown";
    Shot refused = Load("refused.png");
    EXPECT_EQ(refused.At(200, 190), kRed) << "the message box";
    EXPECT_FALSE(PieceOn(refused, "E0"));
    EXPECT_FALSE(PieceOn(refused, "A9"));
    Shot edited = Load("edited.png");
    EXPECT_FALSE(PieceOn(edited, "H2"));
    EXPECT_TRUE(PieceOn(edited, "B2"));
    EXPECT_TRUE(PieceOn(edited, "H9"));
    EXPECT_FALSE(DiscAt(edited, {320 + 16, 15})) << "the palette is gone";
    Shot header = Load("header.png");
    EXPECT_EQ(header.At(320, 96), kBlue) << "the dialog's title bar";
    EXPECT_EQ(header.Count(0, 78, 639, 383, kBoard), 0) << "it covers the board";
    EXPECT_EQ(header.At(100, 366), kGrey) << "the dialog's body";

    EXPECT_TRUE(Has(lines, "RED     Xu Yinchuan")) << lines.size();
    EXPECT_TRUE(Has(lines, "PLACE   Taipei"));
}

TEST_F(BoardPlay, TwoClickMoves) {
    // The settings with "Two-click move" on: the first run writes them, the second plays.
    Run(Script({"waitfor Conventional"}));
    std::string setup = ReadFile(dir + "/setup.dat");
    ASSERT_EQ(setup.size(), 362u);
    setup[2] = 1;
    WriteFile(dir + "/setup.dat", setup);
    Run(Script({
        "waitfor Conventional",
        "click 317 470",
        "wait 3",
        ClickAt("H2"),
        "move 540 290",
        "move 500 280",
        "wait 1",
        "shot follows.png",
        MoveTo("E2"),
        "down 1",
        "up",
        "wait 2",
        "shot moved.png",
    }));
    Shot follows = Load("follows.png");
    EXPECT_TRUE(DiscAt(follows, {500, 280})) << "no button down, the piece follows";
    EXPECT_FALSE(PieceOn(follows, "H2"));
    Shot moved = Load("moved.png");
    EXPECT_TRUE(PieceOn(moved, "E2"));
    EXPECT_FALSE(PieceOn(moved, "H2"));
}

} // namespace
