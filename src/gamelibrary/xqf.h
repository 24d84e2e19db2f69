// Interface of XQF, the binary game file most xiangqi game collections are kept in: a file of
// any version in use (the early plain ones and the later encrypted ones) read into game text.
#pragma once

#include <string>

#include "gamelibrary/imported_game.h"

constexpr size_t kXqfHeaderBytes = 0x400; // the header before the moves

// True when the bytes begin as an XQF file does ("XQ" and a whole header).
bool LooksLikeXqf(const std::string &bytes);
// The game of an XQF file: its header texts (title, event, date, place, players, time rule,
// annotator, author), result, set-up position, moves with their variations and comments.
ImportedText XqfToGameText(const std::string &bytes);
