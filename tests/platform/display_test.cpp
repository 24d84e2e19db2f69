// The colour registers, the attribute map and PNG shots of the frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Only builds the path; the tests that create a file there remove it themselves.
std::string TempPath(const char *name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Registers, attribute map and frame are globals shared by all tests. Setting the mode before each
// one puts them back to their defaults, so a test may change them without undoing it.
class Display : public ::testing::Test {
  protected:
    void SetUp() override { plat::SetVideoMode(0x12); }
};

// Each register holds red, green and blue from 0 to 63. In the EGA numbering, bits 0 to 2 add 42
// to blue, green and red, and bits 3 to 5 add 21 in the same order. Register 20 is 16 + 4, so
// green gets 21 and red 42: brown. The registers checked from 64 up are black.
TEST_F(Display, DefaultRegistersAreTheEgaColours) {
    const struct {
        int reg;
        uint8_t rgb[3];
    } cases[] = {
        {0, {0, 0, 0}},     {1, {0, 0, 42}},    {2, {0, 42, 0}},    {4, {42, 0, 0}},
        {7, {42, 42, 42}},  {20, {42, 21, 0}},  {56, {21, 21, 21}}, {57, {21, 21, 63}},
        {60, {63, 21, 21}}, {63, {63, 63, 63}}, {64, {0, 0, 0}},    {255, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        uint8_t rgb[3];
        plat::DacRead(c.reg, rgb);
        EXPECT_EQ(0, std::memcmp(rgb, c.rgb, 3)) << "register " << c.reg;
    }
    // Colours reach the registers through this map: 6 goes to register 20, and the bright colours
    // 8 to 15 go to 56 to 63.
    const uint8_t map[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    EXPECT_EQ(0, std::memcmp(plat::attr_map, map, 16));
}

TEST_F(Display, SixBitValuesShowRounded) {
    for (int v = 0; v < 64; v++) {
        // Red rises while green falls, so mixed-up channels would show.
        const uint8_t rgb[3] = {(uint8_t)v, (uint8_t)(63 - v), 0};
        plat::DacWrite(plat::attr_map[9], rgb);
        uint8_t shown[3];
        plat::ShownRGB(9, shown);
        // Scales 0..63 to 0..255; adding 31, half of 63, before the division rounds to the nearest
        // value. For 49: 49 * 255 + 31 = 12526, and 12526 / 63 gives 198.
        EXPECT_EQ(shown[0], (v * 255 + 31) / 63) << v;
        EXPECT_EQ(shown[1], ((63 - v) * 255 + 31) / 63) << v;
    }
    const uint8_t check[3] = {21, 42, 49};
    plat::DacWrite(plat::attr_map[9], check);
    uint8_t shown[3];
    plat::ShownRGB(9, shown);
    EXPECT_EQ(shown[0], 85);
    EXPECT_EQ(shown[1], 170);
    EXPECT_EQ(shown[2], 198);
}

TEST_F(Display, ShotShowsColoursThroughTheRegisters) {
    const uint8_t orange[3] = {63, 49, 0};
    plat::DacWrite(plat::attr_map[13], orange);
    // The frame is indexed by row, then column, while at() below takes x first.
    plat::frame[10][20] = 13;
    plat::frame[479][639] = 7;
    std::string path = TempPath("xq_display_shot.png");
    ASSERT_TRUE(plat::SavePng(path.c_str()));
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::LoadPng(path.c_str(), rgb, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // Three bytes a pixel, row by row: at(20, 10) starts at byte (10 * 640 + 20) * 3 = 19260.
    auto at = [&](int x, int y) { return &rgb[((size_t)y * w + x) * 3]; };
    const uint8_t want13[3] = {255, 198, 0}, want7[3] = {170, 170, 170}, black[3] = {0, 0, 0};
    EXPECT_EQ(0, std::memcmp(at(20, 10), want13, 3));
    EXPECT_EQ(0, std::memcmp(at(639, 479), want7, 3));
    // The neighbour was never drawn, so it must still have the black left by the mode set.
    EXPECT_EQ(0, std::memcmp(at(21, 10), black, 3));
    std::remove(path.c_str());
}

TEST_F(Display, ShotFailsOnAPathThatCannotBeWritten) {
    EXPECT_FALSE(plat::SavePng("/nonexistent-dir/shot.png"));
}

TEST_F(Display, ModeSetClearsTheScreenAndLoadsTheDefaultRegisters) {
    const uint8_t white[3] = {63, 63, 63};
    // All three kinds of state are first moved off their defaults, so the checks below can pass
    // only if the mode set restores them.
    plat::DacWrite(1, white);
    plat::attr_map[2] = 9;
    plat::frame[5][5] = 3;
    plat::SetVideoMode(0x12);
    uint8_t rgb[3];
    plat::DacRead(1, rgb);
    EXPECT_EQ(rgb[2], 42);
    EXPECT_EQ(plat::attr_map[2], 2);
    EXPECT_EQ(plat::frame[5][5], 0);
    EXPECT_EQ(plat::VideoMode(), 0x12);
}

TEST_F(Display, RenderFrameIsWhatTheShotShows) {
    plat::frame[0][0] = 15;
    plat::frame[0][1] = 6;
    std::vector<uint32_t> px(640 * 480);
    plat::RenderFrame(px.data());
    // A pixel is 0xRRGGBB with the top byte zero, and the second pixel of row 0 is px[1].
    EXPECT_EQ(px[0], 0xFFFFFFu);
    EXPECT_EQ(px[1], 0xAA5500u); // colour 6 is register 20, brown
    EXPECT_EQ(px[2], 0u);
}

} // namespace

namespace {

TEST(Caret, NothingWhenNotATerminal) {
    std::string out = TempPath("xq_caret.out");
    // The statement runs in a child process, so redirecting stdout there leaves the test program's
    // own output alone. std::exit flushes the stream, so whatever Caret had printed would be in
    // the file by the time its size is read.
    EXPECT_EXIT(
        {
            if (!std::freopen(out.c_str(), "w", stdout)) std::exit(2);
            plat::Caret(0);
            plat::Caret(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(std::filesystem::file_size(out), 0u);
    std::remove(out.c_str());
}

} // namespace
