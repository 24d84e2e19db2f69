// Interface of the game text interpreter's state: the record being filled, the record a file
// reader hands it, and the refusal of a hostile text. The interpreter itself is SendFile
// (connection/game_lines.h): the line reader feeds it the "sendfile:" group, LoadSystemGame a
// file through game_text_line.
#pragma once

#include "gamemodel/game_record.h"

constexpr int kTextLineMax = 498; // characters of one game text line (499 bytes with its LF)

extern GAME *global_gp;   // the record the game text in progress fills, or none
extern GAME *text_record; // set by a file reader: the free record its "GAME" line takes
extern int text_refused;  // set when the text was refused as a whole (its game is not usable)
extern int text_faults;   // moves of game texts that could not be made, counted up for ever
extern int text_dropped;  // moves of game texts the record had no room for, counted up for ever
// The interpreter, one line of a game text at a time (SendFile; set by it at start-up).
extern void (*game_text_line)(char *line);
