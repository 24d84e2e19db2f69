// font.24 and board40.40: the glyph sets, digits and disc, and the empty board.
#include "mkdata/support.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSetBytes = 35 * 72;

// The screen's piece disc (33 x 30 from the cell corner; the glyph is drawn at (5, 3)).
const int kDiscLeft[30] = {12, 10, 8, 7, 5, 4, 4, 3, 2, 2, 2, 1, 1, 1,  1,
                           1,  1,  1, 1, 2, 2, 2, 3, 4, 4, 5, 7, 8, 10, 12};

TEST(MoveFont, EveryGlyphHasInkAndTheSetsDiffer) {
    const std::vector<uint8_t> f = ShareFile("font.24");
    ASSERT_EQ(f.size(), 13450u);
    for (int s = 0; s < 5; s++)
        for (int i = 0; i < 35; i++)
            EXPECT_GT(InkOf(&f[size_t(s * kSetBytes + i * 72)], 72), 6)
                << "set " << s << " glyph " << i;
    for (int d = 0; d < 10; d++) EXPECT_GT(InkOf(&f[size_t(12600 + 48 * d)], 48), 20) << d;
    const int disc = InkOf(&f[13080], 185), ring = InkOf(&f[13265], 185);
    EXPECT_GT(disc, 900); // most of the 40 x 37 box
    EXPECT_GT(ring, 150);
    EXPECT_LT(ring, disc / 2);
    // "Board font" must change the look: the king of each set differs from every other's.
    for (int a = 0; a < 5; a++)
        for (int b = a + 1; b < 5; b++)
            EXPECT_NE(
                std::vector<uint8_t>(&f[size_t(a * kSetBytes)], &f[size_t(a * kSetBytes + 72)]),
                std::vector<uint8_t>(&f[size_t(b * kSetBytes)], &f[size_t(b * kSetBytes + 72)]))
                << a << " " << b;
}

// The piece characters stay inside the disc they are drawn on, on the screen and on paper.
TEST(MoveFont, PieceCharactersFitTheirDiscs) {
    const std::vector<uint8_t> f = ShareFile("font.24");
    ASSERT_EQ(f.size(), 13450u);
    const uint8_t *mask = &f[13080];
    for (int s = 0; s < 5; s++)
        for (int i = 0; i < 14; i++) {
            const uint8_t *g = &f[size_t(s * kSetBytes + i * 72)];
            int outside_screen = 0, outside_paper = 0;
            for (int y = 0; y < 24; y++)
                for (int x = 0; x < 24; x++) {
                    if (!Dot(g, 3, x, y)) continue;
                    // Screen: cell (x + 5, y + 3), one dot of margin inside the disc's row.
                    const int cx = x + 5, cy = y + 3, h = kDiscLeft[cy];
                    outside_screen += cx <= h || cx >= 32 - h;
                    // Paper: the glyph at (8, 7), the mask at (1, 1) of the cell.
                    outside_paper += !Dot(mask, 5, x + 7, y + 6);
                }
            EXPECT_EQ(outside_screen, 0) << "set " << s << " piece " << i;
            EXPECT_EQ(outside_paper, 0) << "set " << s << " piece " << i;
        }
    // The ring (drawn at (2, 1)) lies on the disc (at (1, 1)), and both inside the 40-dot cell.
    const uint8_t *ring = &f[13265];
    int ring_off_disc = 0, beyond_cell = 0;
    for (int y = 0; y < 37; y++)
        for (int x = 0; x < 40; x++) {
            if (Dot(ring, 5, x, y)) ring_off_disc += x + 1 >= 40 || !Dot(mask, 5, x + 1, y);
            beyond_cell +=
                (Dot(mask, 5, x, y) && x + 1 >= 40) || (Dot(ring, 5, x, y) && x + 2 >= 40);
        }
    EXPECT_EQ(ring_off_disc, 0);
    EXPECT_EQ(beyond_cell, 0);
}

class Board : public testing::Test {
  protected:
    void SetUp() override {
        board = ShareFile("board40.40");
        ASSERT_EQ(board.size(), 18000u);
    }
    // Dot (x, y) of the cell of rank r and file f (rank 0 on top).
    bool At(int r, int f, int x, int y) const {
        return Dot(&board[size_t(200 * (9 * r + f))], 5, x, y);
    }
    std::vector<uint8_t> board;
};

TEST_F(Board, LinesMeetAtEveryPoint) {
    for (int r = 0; r < 10; r++)
        for (int f = 0; f < 9; f++) {
            SCOPED_TRACE(testing::Message() << "rank " << r << " file " << f);
            EXPECT_TRUE(At(r, f, 19, 18) && At(r, f, 20, 19)); // the point, two dots thick
            // The rank's line runs on to the neighbours, the file's line up and down.
            EXPECT_TRUE(f == 0 || At(r, f, 0, 18));
            EXPECT_TRUE(f == 8 || At(r, f, 39, 18));
            // Across the river only the edge files run on (files 1, 2, 6, 7 carry its words).
            const bool words = f == 1 || f == 2 || f == 6 || f == 7;
            if (r > 0 && !(r == 5 && words)) {
                EXPECT_EQ(At(r, f, 19, 0), r != 5 || f == 0 || f == 8);
            }
            if (r < 9 && !(r == 4 && words)) {
                EXPECT_EQ(At(r, f, 19, 39), r != 4 || f == 0 || f == 8);
            }
        }
}

TEST_F(Board, PalaceDiagonalsAndMarks) {
    // The diagonals cross at the palace centres (rank 1 and 8, file 4) and reach its corners.
    for (int r : {1, 8}) {
        EXPECT_TRUE(At(r, 4, 9, 8) && At(r, 4, 30, 8) && At(r, 4, 9, 29) && At(r, 4, 30, 29)) << r;
        EXPECT_FALSE(At(r, 1, 9, 8)); // no diagonal outside the palace
    }
    // A cannon point (rank 2, file 1) has corner marks in all four quadrants; a pawn point on
    // the edge (rank 3, file 0) only on the board's side.
    EXPECT_TRUE(At(2, 1, 13, 12) && At(2, 1, 26, 12) && At(2, 1, 13, 25) && At(2, 1, 26, 25));
    EXPECT_TRUE(At(3, 0, 26, 12) && At(3, 0, 26, 25));
    EXPECT_FALSE(At(3, 0, 13, 12) || At(3, 0, 13, 25));
    EXPECT_FALSE(At(1, 2, 26, 12)); // an ordinary point has none
}

} // namespace
