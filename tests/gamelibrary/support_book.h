// Interface of the opening-book tests' helpers: the screen, history and five game records made
// ready in the test process, games played from square text, standard remarks on their moves.
#pragma once

#include <initializer_list>
#include <string>

#include "gamemodel/game_record.h"

// Headless graphics, the history (cleared), the settings' defaults and the five records free;
// the current directory a fresh temporary one with a new Z-Aduv.dat open.
void ResetBook();
// Closes Z-Aduv.dat and leaves the temporary directory.
void LeaveBook();

// The standard remark texts (marker included) used by the tests.
extern const char *const kRedWins;      // score 100
extern const char *const kBlackBetter;  // score 30, black's
extern const char *const kRedBetter;    // score 30, red's
extern const char *const kBalanced;     // score 1
extern const char *const kBlackWinning; // score 80, black's

// A new local game on a board (CreateEditGame), the moves played from its start.
GAME *PlayedGame(std::initializer_list<const char *> moves);
// Plays the moves as the user does, from the game's cursor.
void Play(GAME *gp, std::initializer_list<const char *> moves);
// Goes to the position after `hand` half-moves of the line the cursor is on.
void BackTo(GAME *gp, int hand);
// Adds text as a remark of gp's current entry.
void Remark(GAME *gp, const char *text);
// The move of square text "H2-E2" in gp's shown position.
MOVE MoveOf(const GAME *gp, const char *text);
// Square number of a square text such as "H2".
int Square(const char *text);
// Z-Aduv.dat's bytes as they are on disk now.
std::string BookBytes();

// Merges the line (square text moves from the start, the remark on its last move) into the
// book as "G-Save" does, on a game that is freed afterwards.
void MergeLine(std::initializer_list<const char *> moves, const char *remark);
// The view's entries as text: "[" a begin marker ("[*" with the Z-Aduv mark), "]" an end
// marker, a move as its square text, followed by "=N" when its remark is the standard remark of
// score N (for the mover), "=?" for another remark, and "@P" with its record's offset.
std::string ViewText(const GAME *gp);
