// The board halves end to end, offline: five games opened with the game buttons, a sixth
// refused, then Next, L R, the hide button and Quit of the board windows, and a picture of a
// board half (F7).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support_e2e.h"

namespace fs = std::filesystem;

namespace {

const Rgb kCyan = {0, 170, 170}, kGrey = {170, 170, 170}, kBoard = {255, 198, 0};

class BoardHalves : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeKitDir(); }
    void TearDown() override { fs::remove_all(dir); }
    Shot Load(const std::string &name) {
        Shot s;
        EXPECT_TRUE(s.Load(dir + "/" + name)) << name;
        return s;
    }
    std::string dir;
};

// The faces of the five game buttons: c shown (cyan), g hidden or free (grey).
std::string Faces(const Shot &s) {
    std::string f;
    for (int k = 0; k < 5; k++) {
        const Rgb c = s.At(308 + 26 * k, 464);
        f += c == kCyan ? 'c' : c == kGrey ? 'g' : '?';
    }
    return f;
}
// Which halves show a board: "L", "R", "LR" or "".
std::string Halves(const Shot &s) {
    std::string h;
    if (s.Count(0, 78, 295, 378, kBoard) > 20000) h += "L";
    if (s.Count(320, 78, 615, 378, kBoard) > 20000) h += "R";
    return h;
}
// Pixels of a game button's label: those inside the button that differ from its face.
int LabelInk(const Shot &s, int k) {
    const Rgb face = s.At(308 + 26 * k, 464);
    int n = 0;
    for (int y = 464; y <= 476; y++)
        for (int x = 311 + 26 * k; x <= 323 + 26 * k; x++) n += s.At(x, y) != face;
    return n;
}

TEST_F(BoardHalves, FiveGamesTheSixthRefusedAndTheWindowButtons) {
    ClientRun run;
    StartClient(run, dir,
                Script({
                    "waitfor Drive",
                    // The five game buttons, each a new empty game.
                    "click 317 470",
                    "wait 2",
                    "click 343 470",
                    "wait 2",
                    "click 369 470",
                    "wait 2",
                    "click 395 470",
                    "wait 2",
                    "click 421 470",
                    "wait 2",
                    "shot five.png",
                    // F5 copies the right board's position, F6 asks for a sixth game.
                    "move 500 200",
                    "key 0x3F00",
                    "waitfor as FEN",
                    "key 0x4000",
                    "waitfor Too many loaded games!",
                    "shot refused.png",
                    "click 586 27",
                    "wait 2",
                    "shot next.png", // Next on the right board
                    "click 587 9",
                    "wait 2",
                    "shot lr.png", // L R: it goes left
                    "click 295 17",
                    "wait 2",
                    "shot hide.png", // hide it
                    "click 369 470",
                    "wait 2",
                    "shot three.png", // game 3 comes back
                    "click 342 9",
                    "wait 2",
                    "shot quit.png", // Quit: game 1 takes its place
                    "key 0x4100",
                    "waitfor Board picture",
                }),
                {"-guest"});
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    const std::vector<std::string> lines = OutputLines(run.out());
    std::string picture;
    bool refused = false;
    for (const std::string &l : lines) {
        refused = refused || l == "Too many loaded games!";
        if (l.rfind("Board picture: ", 0) == 0) picture = l.substr(15);
    }
    EXPECT_TRUE(refused);

    // Slots 1..5: 1 hidden, 2 left, 3 and 4 hidden, 5 right.
    const Shot five = Load("five.png");
    EXPECT_EQ(Faces(five), "gcggc");
    EXPECT_EQ(Halves(five), "LR");
    for (int k = 0; k < 5; k++) EXPECT_GT(LabelInk(five, k), 10) << k;
    // The refused game changed nothing on the boards.
    const Shot refused_shot = Load("refused.png");
    EXPECT_TRUE(SameBox(refused_shot, five, 0, 0, 639, 381));
    EXPECT_EQ(Faces(refused_shot), "gcggc");
    // Next: the hidden game after 5 on the ring (4) takes the right half.
    EXPECT_EQ(Faces(Load("next.png")), "gcgcg");
    // L R: game 4 goes to the left half, game 2 is hidden, the right half is free.
    const Shot lr = Load("lr.png");
    EXPECT_EQ(Faces(lr), "gggcg");
    EXPECT_EQ(Halves(lr), "L");
    // Hide: no board left.
    const Shot hide = Load("hide.png");
    EXPECT_EQ(Faces(hide), "ggggg");
    EXPECT_EQ(Halves(hide), "");
    // Game 3's button shows it on the right; its Quit frees it and game 1 takes the half.
    EXPECT_EQ(Faces(Load("three.png")), "ggcgg");
    const Shot quit = Load("quit.png");
    EXPECT_EQ(Faces(quit), "cgggg");
    EXPECT_EQ(Halves(quit), "R");
    EXPECT_EQ(LabelInk(quit, 2), 0);
    EXPECT_GT(LabelInk(quit, 0), 10);

    // F7 wrote the right half as it is on the screen.
    ASSERT_FALSE(picture.empty());
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::LoadPng((dir + "/" + picture).c_str(), rgb, w, h));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 384);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const size_t i = 3 * ((size_t)y * w + x);
            ASSERT_EQ((Rgb{rgb[i], rgb[i + 1], rgb[i + 2]}), quit.At(320 + x, y)) << x << ", " << y;
        }
}

} // namespace
