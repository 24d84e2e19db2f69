// Interface of Xiangqi PGN, the interchange format of today's xiangqi programs: a game written
// as PGN, and PGN games read into game text (then read as any game text is).
#pragma once

#include <string>
#include <vector>

#include "gamemodel/game_record.h"

// The game as PGN (UTF-8): the standard tags (FEN where it starts from a set-up), ICCS moves,
// variations in parentheses and each remark line in braces.
std::string GameToPgn(const GAME *gp);

// One game of a PGN file: its game text, or why it was skipped.
struct PgnGame {
    std::string text;        // the game text; empty when the game was skipped
    std::string error;       // "PGN game 2, line 14: ..." for a skipped game
    int line = 0;            // the line the game begins on
    bool incomplete = false; // its moves stop without a result (the file cut off): its RESULT
                             // text begins with "Incomplete: "
};
// The games of a PGN file (UTF-8 or Big5; moves in ICCS, WXF or Chinese notation).
std::vector<PgnGame> PgnToGameText(const std::string &pgn);
// True when the bytes are PGN rather than game text (their first non-blank byte is '[' or
// a move number).
bool LooksLikePgn(const std::string &bytes);
