// The sounds of play: which one a move makes, and that each is a short, audible sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "devices/game_sounds.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/user_play.h"

namespace {

int Sq(const char *t) {
    return 9 * ('9' - t[1]) + (t[0] - 'A');
}

TEST(GameSounds, AMoveIsHeardAsCheckCaptureOrPlainMove) {
    struct {
        const char *from, *to; // a red move from the start position
        const char *gone;      // a square emptied first ("" none)
        GameSound sound;
    } const cases[] = {
        {"H2", "E2", "", GameSound::kMove},
        {"H2", "H9", "", GameSound::kCapture}, // the cannon takes the horse
        {"H2", "E2", "E6", GameSound::kCheck}, // the pawn on E3 screens the king
        {"B2", "B9", "E6", GameSound::kCapture},
    };
    for (const auto &c : cases) {
        uint8_t board[kSquares];
        std::memcpy(board, init_state, kSquares);
        if (c.gone[0]) board[Sq(c.gone)] = 0;
        const bool capture = board[Sq(c.to)] != 0;
        board[Sq(c.to)] = board[Sq(c.from)];
        board[Sq(c.from)] = 0;
        EXPECT_EQ(SoundOfMove(board, 0, capture), c.sound) << c.from << "-" << c.to;
    }
}

TEST(GameSounds, EachSoundIsShortAndAudible) {
    for (int k = 0; k < kGameSounds; k++) {
        unsigned long n = 0;
        const short *s = GameSoundSamples((GameSound)k, &n);
        ASSERT_NE(s, nullptr);
        EXPECT_GT(n, (unsigned long)kSoundRate / 50) << k; // at least 20 ms
        EXPECT_LT(n, (unsigned long)kSoundRate) << k;      // under a second
        int loudest = 0;
        for (unsigned long i = 0; i < n; i++) loudest = std::max(loudest, std::abs((int)s[i]));
        EXPECT_GT(loudest, 3000) << k;
        EXPECT_LE(loudest, 20000) << k;
        EXPECT_LT(std::abs((int)s[n - 1]), 2000) << k << ": it fades out";
    }
}

} // namespace
