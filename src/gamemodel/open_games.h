// Interface of the open games: the five game records, the two board halves and the game buttons.
#pragma once

#include "gamemodel/game_record.h"
#include "shared/big5_cut.h"

constexpr int kMaxGames = 5; // game records held at once

extern GAME *game[kMaxGames]; // the five records; slot j holds the record whose board_no is j
extern int total_game;        // records in use (use != 0)
extern GAME *rg;              // the game shown on the right half, or null
extern GAME *lg;              // the game shown on the left half, or null
extern GAME *new_gp;          // the game most recently created
extern GAME *gb_game;         // the opening-book view (type 5), if any
extern GAME *note_gp;         // the game whose remark is being typed, if any
extern char show_game;        // 1 normally; 0 makes a newly created game stay undrawn
extern char game_date[61];    // default date of new games ("%04d-%02d-%02d"), made on first use

// Set by the connection at start-up: a record being released (nothing of the tracking of the
// server's games may point at it any longer), and a command (ending in LF) sent to the server.
extern void (*game_record_freed)(GAME *gp);
extern void (*send_command)(const char *text);

// Start-up: allocates the five records ("Out of memory\n" through Over when it fails), places
// the board buttons and hooks the board halves into the output window.
void AllocateGames();
// A cleared record with its outer begin/end pair, or null ("Too many loaded games!").
GAME *AllocGame();
// Builds the start position of a filled-in record, registers it and shows it.
void CreateGame(GAME *gp);
// A new empty local game (drawn when show is 1), or null.
GAME *CreateEditGame(int show);
// Registers a record on a half (name_only 1: only completes its date and subject).
void AddGame(GAME *gp, int name_only);
// Releases a record (an unfinished move on it is abandoned).
void FreeGame(GAME *gp);
// The first record whose use is u; null when none or all five have it. Two records on one
// half stop the program ("Board").
GAME *FindUse(int u);
// The record in use whose game number is n, or null.
GAME *FindGame(int n);
// The record whose next is gp, or null.
GAME *PreviousGame(GAME *gp);
// Sets lg, rg and screen_flag from the records' use.
void GetScreenFlag();
// Relabels (relabel 1) and redraws the game button of gp's slot.
void ShowGameStatus(GAME *gp, int relabel);
// The game shown on the half under the pointer (the left half when x <= 320), or null.
GAME *GameUnderPointer();
// Actions of the board window's "Next", "L R", hide and "Quit" buttons.
void NextBoard();
void ChangeBoard();
void HideBoard();
void CloseBoard();
// Redraws every game in use: a shown one whole, a hidden one by its game button.
void RedrawOpenGames();

// Seconds of the game clocks: a monotonic count (never jumps with the time of day).
long GameClockSeconds();
// Counts the clocks of the server's live games (type 0 and 1) down to now and redraws them.
void CountDownClocks();
