// Interface of what a game's RESULT text says: who won, a draw, or nothing settled.
#pragma once

#include <cstdint>
#include <string>

// How a game ended, as its result text says.
enum GameOutcome : uint8_t {
    kResultNone = 0,  // nothing settled: no result, a game not finished, unclear words
    kResultRed = 1,   // red won
    kResultDraw = 2,  // a draw
    kResultBlack = 3, // black won
};

// What a RESULT text (Big5) says, by a table of English and Chinese words and the scores
// ("1-0", "0-1", "1/2-1/2"): a side with a win, a loss, a resignation or a loss on time, or a
// draw. Every clause that speaks of the outcome must say the same, and none may be negated or
// speak of a game not finished; anything else settles nothing (never a guess).
uint8_t ResultOfText(const char *result);
// The same for a text in UTF-8, simplified characters included.
uint8_t ResultOfUtf8(const std::string &utf8);
