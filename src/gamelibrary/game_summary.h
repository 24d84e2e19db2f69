// Interface of a game text read quickly for searching the library and for telling duplicates:
// its header fields, kept tags, start position and its moves with the shape of its variations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gamelibrary/position_match.h"

constexpr uint16_t kLineOpen = 0xFFFD;  // a set of variations begins (its first is the line)
constexpr uint16_t kLineNext = 0xFFFE;  // the next variation of the set, from the same point
constexpr uint16_t kLineClose = 0xFFFF; // the set ends

// A game as searching needs it (texts in Big5, as in the file).
struct GameSummary {
    std::string subject, result, red, black, date, place;
    std::vector<std::pair<std::string, std::string>> tags; // TAG lines: name, value
    bool setup = false;                                   // it starts from a set-up position
    uint8_t start[kSquares] = {};                          // the start (piece numbers per square)
    int first_side = kRed;                                 // who moves first
    // The moves (from × 90 + to) in the order of the file, with the markers above around the
    // variations.
    std::vector<uint16_t> moves;
};

// Reads the book form of a game text (as the library writes it) into *out; false when it is
// no game text.
bool SummariseGameText(const char *text, size_t size, GameSummary *out);
// The main line: the moves outside every variation but the first of each set.
std::vector<uint16_t> MainLine(const GameSummary &g);
// True when the main line begins with the moves given (from × 90 + to), as played or as
// their left-right mirror image.
bool MainLineBegins(const GameSummary &g, const std::vector<uint16_t> &moves);
// True when some position of the game (main line or variation, the start included) is the
// position of want or its mirror image.
bool PassesThrough(const GameSummary &g, const PositionKeys &want);
// What makes two games the same game: the players, the start and the main line. A game that
// names no player at all is the same only as a game of the very same text (text: the game
// text g was read from), so that differently annotated lines are never taken for one game.
uint64_t DuplicateKey(const GameSummary &g, const std::string &text);
