// Interface of the opening explorer: which games of the library reach a position, the moves
// they played there and how they ended, from an index of one file per book kept up to date.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamelibrary/result_text.h"
#include "gamemodel/game_record.h"

constexpr uint16_t kExplorerNoMove = 0xFFFF;     // the game ended in the position
constexpr const char *kExplorerDir = "explorer"; // the index files, beside the books

// The key of a position: the pieces on their points and the side to move.
uint64_t PositionKey(const uint8_t board[90], int red_to_move);
// The move code the index keeps: from * 90 + to.
inline uint16_t ExplorerMove(int from, int to) {
    return (uint16_t)(from * 90 + to);
}

// A game's result: its result text, else its final standard remark (rem_score entry, -1 none)
// when that is a win or a draw.
uint8_t GameResult(const char *result, int final_remark);

// The counts of one line of the explorer: the position (move kExplorerNoMove) or a move
// played from it.
struct ExplorerLine {
    uint16_t move = kExplorerNoMove;
    uint32_t games = 0, red = 0, draw = 0, black = 0;
};
// A game through a position.
struct ExplorerGame {
    uint16_t book, game;
    uint8_t result;
};
// What the explorer says of a position.
struct ExplorerStats {
    ExplorerLine position;
    std::vector<ExplorerLine> moves; // most played first, then by move code
    std::vector<ExplorerGame> games; // with_games: by book and game number
    std::vector<std::string>
        rebuilt; // messages of index files made anew (or not written) on the way
    std::vector<std::string> failed; // messages of books that could not be read: not counted
};

// The explorer's lines of the position key: every book's index file is checked first and made
// anew when it is missing, stale (its book changed since) or damaged.
ExplorerStats ExplorerQuery(uint64_t key, bool with_games);
// Brings the index file of book b up to date (rebuilt when it does not fit the book; force:
// always); false with why when the book can not be read or the file not written. made tells
// whether a file was written.
bool ExplorerUpdateBook(unsigned b, bool force, bool *made, std::string *why);
// The counts of one move from a position (games 0 when none played it).
ExplorerLine ExplorerMoveCounts(const uint8_t board[90], int red_to_move, uint16_t move);
// A count in per cent of all (0 when all is 0), rounded.
int ExplorerPercent(uint32_t n, uint32_t all);

// Removes the index file of book b (its book is gone).
void ExplorerForgetBook(unsigned b);
// After a program changed books: once the explorer is in use (its directory is there), every
// index file that does not fit its book is made anew, quietly.
void ExplorerRefresh();
// Checks every index file against its book: the messages of those that are stale or damaged.
std::vector<std::string> ExplorerCheck();

// The explorer's lines of the position of gp's shown position, for the client's list:
// "MOVE games red% draw% black%" rows, as text (Big5) and the move of each.
struct ExplorerRow {
    uint16_t move;
    std::string text;
};
std::vector<ExplorerRow> ExplorerRowsOf(const GAME *gp);
