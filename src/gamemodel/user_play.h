// Interface of moving pieces on the board, the position editor and the header dialog.
#pragma once

#include <cstdint>

#include "devices/game_sounds.h"
#include "gamemodel/game_record.h"

extern int user_pce;         // the piece picked up, 0 when none
extern int user_x0, user_y0; // centre of the floating piece as last drawn; -1 when no move
extern char user_click;     // 0 idle, 1 picked up and held, 2 released (two-click), 3 pressed again
extern int x_old, y_old;    // top-left corner of the cell the piece came from
extern GAME *usermove_gp;   // the game being played on
extern char edit_game;      // 0 play, 1 position editor active, 2 piece from the editor's palette
extern uint8_t *temp_image; // the screen under the floating piece (made once at start-up)
// The user's move on a game played on the server, sent to it (set by the connection at start-up).
extern void (*send_user_move)(GAME *gp, MOVE move);

// Start-up: the buffer of the screen under the floating piece.
void AllocateUserPlay();
// Action of the board's hot area; also called every poll while a piece is in hand.
void UserPlay();
// The premove: the user's move dropped on the opponent's turn in a game played on the server,
// from the server's position; sent the moment the opponent's move arrives. One at a time.
extern GAME *premove_gp; // its game, or none
extern MOVE premove;     // the piece and its two squares

// Takes a piece the user carries over gp's board off the screen before the board is drawn
// under it; true when there was one (then CarriedBoardRedrawn puts it back).
bool LiftCarried(GAME *gp);
// The board of gp was drawn with the floating piece taken off: its own cell is shown empty
// again and the piece is drawn at the pointer, as the position now allows it to be put down.
void CarriedBoardRedrawn(GAME *gp);
// Applies a legal move as the user's own (analysis) at the cursor; on the opening book's view
// the game first becomes a local one ("Please reload Z-Aduv again.").
void PlayOwnMove(GAME *gp, const MOVE &m);
// Abandons a move in progress: the piece goes back, the state is reset (a game freed or changed).
// Nothing when no move is in progress.
void CancelUserPlay();
// The board's share of one poll of a waiting loop, before the loop looks at the event: carries
// the piece in two-click mode, abandons a move whose game changed or whose press was lost, and
// uses up the rest of a press that ended a move. 1 when the event is used up.
int UserPlayPending();

// The game on the half under the pointer when the editor or the header dialog may change it;
// else null ("Sorry: Z-Aduv or a playing game." for the opening book's game or a server game).
GAME *EditableGameUnderPointer();
// Action of "Edit": the position editor.
void EditGame();
// Checks an edited position and numbers its pieces (state and piece_pos): null when it is
// right, else the message, with the square it names in *square (90 when none).
const char *CheckEditPosition(GAME *gp, int *square);
// Stores a checked position: turned over when red's king stands in the upper half, middle_end.
void StoreEditPosition(GAME *gp);

// Action of "Header": the header dialog.
void Header();
// One finished input line for header row 0..5 (subject, result, place, date, red, black): a
// single blank clears the field, else the text is cut to the field's length without splitting
// a Big5 character; a date also becomes the default date of new games. Marks the game changed.
void SetHeaderField(GAME *gp, int row, const char *text);

// Drops the premove and takes its marks off the board; word, when given, is said in the
// output window.
void CancelPremove(const char *word);
// The opponent's move has arrived on gp: its premove is sent when the rules allow it now,
// otherwise dropped with a word.
void PlayPremove(GAME *gp);
// The sound of a move just made: check when the side to move on board is in check, else a
// capture or a plain move. PlayMoveSound plays it.
GameSound SoundOfMove(const uint8_t *board, int to_move, bool capture);
void PlayMoveSound(const uint8_t *board, int to_move, bool capture);
