// Graphics primitives on the frame buffer: exact pixels, write modes, images and scrolls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devices/graph.h"
#include "platform/platform.h"

namespace {

// Checks the drawing calls by the palette indices they leave in plat::frame, which holds one byte
// for a pixel. Write mode, line colour and fill style are global state, so the fixture resets them
// together with the frame before each test, and a change made within a test lasts for its later
// calls. Tests draw, or write pixels straight into the frame, then compare through getpixel, a
// count of one colour or a copy of the whole frame.
class GraphTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(plat::frame, 0, sizeof plat::frame);
        Setwritemode(0);
        Setcolor(15);
        setfillstyle(1, 15);
    }
    static int Count(int color) {
        int n = 0;
        for (auto &row : plat::frame)
            for (uint8_t p : row) n += p == color;
        return n;
    }
    static std::vector<uint8_t> Snapshot() {
        return std::vector<uint8_t>(&plat::frame[0][0], &plat::frame[0][0] + sizeof plat::frame);
    }
};

TEST_F(GraphTest, RectangleTwiceInXorLeavesScreenUnchanged) {
    bar(0, 0, 100, 100); // a non-zero background shows double-drawn corners too
    setfillstyle(1, 5);
    bar(10, 10, 60, 60);
    auto before = Snapshot();
    Setwritemode(1);
    Setcolor(9);
    rectangle(20, 20, 40, 30);
    // 5 ^ 9 is 12. A corner drawn by both of its sides would be back at 5 here, yet the final
    // snapshot would still match, so only these two checks catch it.
    EXPECT_EQ(getpixel(20, 20), 5 ^ 9);
    EXPECT_EQ(getpixel(40, 30), 5 ^ 9);
    rectangle(20, 20, 40, 30);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(GraphTest, RectangleDrawsEveryOutlinePixelOnce) {
    Setwritemode(1);
    rectangle(5, 5, 9, 8);
    // Each outline pixel XORed exactly once: 2*5 + 2*2 pixels set, interior clear.
    EXPECT_EQ(Count(15), 14);
    EXPECT_EQ(getpixel(7, 6), 0);
}

TEST_F(GraphTest, DiagonalRunsRightToTheTargetRowIgnoringX2) {
    line(10, 20, 99, 25);
    EXPECT_EQ(Count(15), 6);
    for (int i = 0; i <= 5; i++) EXPECT_EQ(getpixel(10 + i, 20 + i), 15) << i;
    // The rows alone set the length: 50 down to 47 gives four pixels, x 200 to 203, although x2 is
    // 0.
    line(200, 50, 0, 47); // upward, still to the right
    for (int i = 0; i <= 3; i++) EXPECT_EQ(getpixel(200 + i, 50 - i), 15) << i;
}

TEST_F(GraphTest, LinesOfNegativeLengthDrawNothing) {
    // Each end lies just one before its start, the case closest to a drawable line.
    LineX(30, 5, 29);
    LineY(30, 5, 30, 4);
    EXPECT_EQ(Count(15), 0);
}

TEST_F(GraphTest, BarIsExactAndBigBarTakesWholeByteColumns) {
    bar(3, 0, 12, 0);
    for (int x = 0; x < 20; x++) EXPECT_EQ(getpixel(x, 0), (x >= 3 && x <= 12) ? 15 : 0) << x;
    // Bar widens its range to whole groups of eight pixels: 3 goes down to 0 and 12 up to 15.
    Bar(3, 1, 12, 1);
    for (int x = 0; x < 20; x++) EXPECT_EQ(getpixel(x, 1), x <= 15 ? 15 : 0) << x;
}

TEST_F(GraphTest, FillsAreSkippedOutsideCopyMode) {
    // On the cleared frame, copying and XORing 15 would both leave 15, so a count of 0 proves the
    // fills were skipped.
    Setwritemode(1);
    bar(0, 0, 7, 0);
    bar(1, 1, 5, 1);
    EXPECT_EQ(Count(15), 0);
}

TEST_F(GraphTest, FillColourAndWriteModeAreMasked) {
    // 0x1C is 28; its low four bits give 12.
    setfillstyle(1, 0x1C);
    EXPECT_EQ(fillcolor, 12u);
    // Mode 7 must read back as 0, not as its low two bits, 3.
    Setwritemode(7);
    EXPECT_EQ(WriteMode(), 0);
    setwritemode(2);
    EXPECT_EQ(WriteMode(), 2);
}

TEST_F(GraphTest, WriteModesCombineWithThePixel) {
    struct Case {
        int mode, before, color, after;
    };
    // Mode 1 gives 6 ^ 3 = 5, mode 2 gives 6 | 9 = 15 and mode 3 gives 6 & 12 = 4. Mode 9 is out
    // of range and copies like mode 0.
    const Case cases[] = {{0, 6, 9, 9}, {1, 6, 3, 5}, {2, 6, 9, 15}, {3, 6, 12, 4}, {9, 6, 9, 9}};
    for (const Case &c : cases) {
        plat::frame[3][3] = (uint8_t)c.before;
        Setwritemode(c.mode);
        putpixel(3, 3, c.color);
        EXPECT_EQ(getpixel(3, 3), c.after) << "mode " << c.mode;
    }
}

TEST_F(GraphTest, GetImagePacksPairsAcrossRows) {
    int v = 1;
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++) plat::frame[10 + y][20 + x] = (uint8_t)v++;
    // Four header bytes, plus nine pixels at two to a byte, rounded up to five.
    EXPECT_EQ(imagesize(20, 10, 22, 12), 9u);
    uint8_t img[9] = {};
    getimage(20, 10, 22, 12, img);
    // The header holds width - 1 and height - 1, low byte first. The earlier pixel of a pair sits
    // in the low nibble, and rows are not padded: 0x43 joins the last pixel of the first row to
    // the first of the second. The ninth pixel has a byte to itself.
    const uint8_t expected[9] = {2, 0, 2, 0, 0x21, 0x43, 0x65, 0x87, 0x09};
    EXPECT_EQ(std::memcmp(img, expected, 9), 0);
}

TEST_F(GraphTest, PutImageReproducesTheBoxAndLeavesCopyMode) {
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 5; x++) plat::frame[y][x] = (uint8_t)((x * 3 + y * 5) & 15);
    std::vector<uint8_t> img(imagesize(0, 0, 4, 6));
    getimage(0, 0, 4, 6, img.data());
    Setwritemode(1);
    putimage(100, 200, img.data(), 0);
    EXPECT_EQ(WriteMode(), 0);
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ(getpixel(100 + x, 200 + y), getpixel(x, y));
    putimage(100, 200, img.data(), 1); // XOR with itself clears it
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ(getpixel(100 + x, 200 + y), 0);
}

TEST_F(GraphTest, DrawX8OpaqueAtByteColumnWithScreenBackground) {
    setfillstyle(1, 3);
    bar(16, 40, 31, 60);
    // 0x81 sets only the outer two of eight pixels and 0x7E only the six between, so each row
    // shows both text and background.
    const uint8_t glyph[2] = {0x81, 0x7E};
    DrawX8(glyph, 19, 40, 1, 2, 14, -1); // x 19 lies in byte column 2: drawn from x 16
    EXPECT_EQ(getpixel(16, 40), 14);
    EXPECT_EQ(getpixel(17, 40), 3);
    EXPECT_EQ(getpixel(23, 40), 14);
    EXPECT_EQ(getpixel(16, 41), 3);
    EXPECT_EQ(getpixel(17, 41), 14);
    // Over a pixel of the text colour the background becomes 0.
    plat::frame[50][40] = 14;
    DrawX8(glyph, 40, 50, 1, 1, 14, -1);
    EXPECT_EQ(getpixel(41, 50), 0);
    Setwritemode(1);
    DrawX8(glyph, 40, 50, 1, 1, 14, 2);
    EXPECT_EQ(WriteMode(), 0);
    EXPECT_EQ(getpixel(41, 50), 2);
}

TEST_F(GraphTest, ScrollUpMovesTheBlockAndLeavesTheRest) {
    for (int y = 0; y < 480; y++) std::memset(plat::frame[y], y & 15, 640);
    // The last argument is the first row to copy: rows 16 to 415 go to rows 0 to 399.
    ScrollUp(0, 0, 639, 415, 16);
    for (int y = 0; y < 400; y++) ASSERT_EQ(getpixel(5, y), (y + 16) & 15) << y;
    for (int y = 400; y <= 415; y++) ASSERT_EQ(getpixel(5, y), y & 15) << y;
    ScrollUp(0, 0, 639, 10, 11); // no rows
    EXPECT_EQ(getpixel(0, 0), 0);
}

TEST_F(GraphTest, ScrollDnMovesTheBlockInItsByteColumns) {
    for (int y = 0; y < 480; y++) std::memset(plat::frame[y], y & 15, 640);
    ScrollDn(320, 0, 639, 415, 399); // rows 0..399 end at row 415, right half only
    for (int y = 16; y <= 415; y++) ASSERT_EQ(getpixel(400, y), (y - 16) & 15) << y;
    EXPECT_EQ(getpixel(100, 100), 100 & 15);
    EXPECT_EQ(getpixel(319, 20), 20 & 15);
}

} // namespace
