// Interface of the printed game: the board picture, the header, the moves in Chinese notation
// with their variations, and the remarks, laid out in bands for the printer.
#pragma once

#include <string>

#include "gamemodel/game_record.h"

// Action of the boards' "Print" buttons: the game of the board under the pointer, after the
// printer dialog.
void PrintGame();

// Whether font.24 (and board40.40 when the picture is printed) can serve a job; refuses it
// with a message otherwise.
bool PrintFilesReady(int picture);
// Builds the job of gp with the current settings on the printer kind (no dialog, no checks of
// the game's type); its bytes stay in prn_job for EndPrintJob or the caller.
void LayOutGame(GAME *gp, int kind);
// The picture of gp's shown position into board_picture (with names when names is set).
void ComposeBoardPicture(const GAME *gp, int names);
// Prints gp with the current settings on the printer kind to a destination of the forms of
// XQ_LPTn (a file, written afresh; "|command"; "pdf:PATH"; "pdf|command"; "png:DIR"), or to
// the port lpt_no when it is empty, and waits until the job has ended (for programs without
// an input wait, such as xqbook). False when the files are missing or the printing failed.
bool PrintGameTo(GAME *gp, int kind, const std::string &destination);
