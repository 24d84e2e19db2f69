// Interface of a game read from another program's file, before it becomes game text: its tags,
// its start and its tree of moves with comments, as the PGN, XQF and DhtmlXQ readers build it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gamelibrary/import_text.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/legal.h"

// One move of the tree (the root, node 0, is the start).
struct ImportNode {
    int parent = -1;
    std::string move;                 // square text "H2-E2" (empty at the root)
    std::vector<std::string> remarks; // comments after the move (UTF-8)
    std::vector<std::string> pre;     // comments opening a variation, before its move
    std::vector<int> kids;            // the first is the line that goes on
    uint8_t board[kSquares] = {};     // the position after the move
    int side = kRed;                  // the side to move after it
};

// A game as read: tags with PGN's names (Event, Site, Date, Red, Black, Result, RedElo,
// BlackElo, FEN, ...; any other is kept as a tag of the game text), values in UTF-8.
struct ImportedGame {
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<ImportNode> tree;
    bool simplified = false; // the file's encoding holds simplified Chinese (GB)
    std::string Tag(const char *key) const;
    void SetTag(const std::string &key, const std::string &value);
};

// One game of an imported file as game text, or why it was skipped.
struct ImportedText {
    std::string text;        // the game text; empty when the game was skipped
    std::string error;       // why it was skipped, or what of it was left out (UTF-8)
    MarkReport marks;        // characters Big5 has no code for
    int line = 0;            // the line of the file the game begins on (0: not counted)
    bool incomplete = false; // its moves stop without a result (the file cut off): its
                             // RESULT text begins with "Incomplete: "
};

// Sets the FEN tag for a board given as FEN letters per square (0 for an empty one), unless it
// is the initial position with red to move.
void SetStartTag(ImportedGame *g, const char letters[kSquares], bool black_first);

// Sets up the tree's root from the FEN tag (the initial position without one); false with
// why when the FEN is no position.
bool StartTree(ImportedGame *g, std::string *why);
// The legal moves from node's position into list (kMaxNode entries), its board copied into
// board (the move generator's position); their number.
int NodeMoves(const ImportedGame &g, int node, uint8_t board[kSquares], NODE *list);
// The node after the legal move from -> to (squares) from node parent, added as its last
// child; -1 when the move is not legal there.
int AddTreeMove(ImportedGame *g, int parent, int from, int to);
// The game text of the game; marks counts the characters Big5 has no code for, by place.
// Empty with why set when the game can not be written (a FEN that is no position).
std::string ImportedGameText(const ImportedGame &g, MarkReport *marks, std::string *why);

// The PGN result a RESULT text stands for: "1-0", "0-1", "1/2-1/2" where it says who won (or
// that it was drawn), "*" otherwise. UTF-8 text.
std::string ResultToken(const std::string &utf8);

// The game text keyword of the kept tags: "TAG     Name value" lines before START, which the
// game text interpreter passes over.
constexpr const char *kTagKeyword = "TAG";
// True for the tags the game text has a field for (they are not kept as tag lines).
bool FieldTag(const std::string &name);
