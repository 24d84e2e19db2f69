// Interface of the game text files: a game written into its book or into the transfer file,
// a game text file read into a free record, and the mirror normalisation of openings.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gamelibrary/book_files.h"
#include "gamemodel/game_record.h"

constexpr int kSaveFromManager = 0;     // save_now: the user saves from the book manager
constexpr int kSaveImported = 1;        // save_now: an imported game is stored (no questions)
constexpr int kSaveTransfer = -2;       // save_now: the transfer file game.tmp
extern const char *const kTransferFile; // "game.tmp"

// Writes gp into the chosen slot of the current book (save_now >= 0, with the index record)
// or into game.tmp (-2). 1 when written; 0 when refused, declined or failed (reported).
int SaveSystemGame(GAME *gp, int save_now);
// What the last game text read met that its game does not show: the first move that could
// not be made, a second game after the first (one game a file), moves the record had no room
// for. Lines are counted from 1.
struct TextReport {
    int bad_move_line = 0;    // 0: every move was made
    std::string bad_move;     // that line
    int second_game_line = 0; // 0: no second game
    int moves_left_out = 0;   // moves the record had no room for
    int moves_kept = 0;       // moves the game holds (counted when some were left out)
};
extern TextReport text_report;

// Reads the game text file at path (null: the chosen game of the current book) into gp, the
// free record AllocGame gave the caller: 1 when read; 0 with a message otherwise (gp is then
// free again). A record taken meanwhile by another game is never written over.
int LoadSystemGame(GAME *gp, const char *path);
// Reads game text held in memory into gp as LoadSystemGame reads a file (not from a book).
int LoadGameText(GAME *gp, const std::string &text);
// Mirrors a game from the initial position as a whole when its first line's first move starts
// on files A..D, announcing "Mirror"; 1 when it was mirrored.
int CheckMirror(GAME *gp);
// The game's text: the book form (transfer 0) or the transfer form; digest (book form):
// its first two moves.
std::string GameText(const GAME *gp, int transfer, MY_FILE *digest);
// The tags a game of the library keeps beyond its fields ({"Round", "3"}, Big5): read from its
// "TAG" lines and written back with it; none for a game that did not come from a game text.
using GameTagList = std::vector<std::pair<std::string, std::string>>;
const GameTagList &GameTags(const GAME *gp);
// The book and game gp was last read from or written to (-1 when none).
void GameOrigin(const GAME *gp, int *book, int *game);
// Shows a library message: on the error line while the book manager is open, else in the
// history in colour 12 with a beep.
void LibraryMessage(const char *text);
