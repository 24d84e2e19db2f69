// Interface of the engine tests' helpers: the screen, the history and the five game records
// made ready in the test process, engine.cfg naming the scripted engine, the engines served
// until a condition holds.
#pragma once

#include <functional>
#include <string>

#include "boards/support_boards.h"
#include "gamemodel/game_record.h"

// Every engine ended, then the boards as the board tests reset them (ResetBoards: graphics,
// history, settings, glyphs, five free records, a fresh temporary directory), the pointer
// over the right half.
void ResetEngineTests();
// Ends every engine and leaves the temporary directory.
void LeaveEngineTests();

// Writes engine.cfg: the scripted engine in mode (logging to engine.log in the current
// directory, with the best line pv when given) and the further lines.
void UseFakeEngine(const std::string &mode, const std::string &more = "",
                   const std::string &pv = "");
// The scripted engine's command for mode, logging to log.
std::string FakeEngineCommand(const std::string &mode, const std::string &log = "engine.log");
// The lines the scripted engine received so far.
std::string EngineLog();
// Path of fairy-stockfish, or "" when it is not installed.
std::string FairyStockfish();

// Runs input waits and the engines' share of main-loop passes until done() holds or the
// seconds have passed; false on the time-out.
bool ServeUntil(const std::function<bool()> &done, double seconds);

// Serves the engines as ServeUntil does for the seconds.
void Serve(double seconds);

// The newest line of the output history.
std::string Newest();
// True when some history line contains text.
bool HistoryHas(const std::string &text);
// History lines that begin with text.
int HistoryCount(const std::string &text);

// Opens a new local game on a half (CreateEditGame) and checks that it was made.
GAME *OpenLocalGame();
// A local game set up from a FEN text.
GAME *OpenFenGame(const char *fen);
// The move of square text "H2-E2" in gp's shown position.
MOVE MoveOf(const GAME *gp, const char *text);
