// Interface of the engine's work on the open games: the analysis of the game on a board half,
// the computer's moves in a local game, their shortcut keys and the settings file engine.cfg.
#pragma once

#include <cstdint>

#include "gamemodel/engine_uci.h"
#include "gamemodel/game_record.h"

constexpr unsigned kF9Key = 0x4300;       // analysis on or off for the half under the pointer
constexpr unsigned kF10Key = 0x4400;      // the computer plays the side not to move, or stops
constexpr unsigned kShiftF10Key = 0x5D00; // the computer plays the side to move, at once
constexpr unsigned kShiftF9Key = 0x5C00;  // a hint: the best move marked for a moment
constexpr unsigned kCtrlF9Key = 0x6600;   // the analysis line added to the game as a variation

constexpr char kEngineSettings[] = "engine.cfg";     // the engine's settings, working directory
constexpr char kDefaultEngine[] = "fairy-stockfish"; // the engine without a setting
constexpr int kAnalysisColour = 2;                   // colour of the analysis lines
constexpr int kBestMoveColour = 14;                  // colour of the best move's marks
constexpr int kHintColour = 11;                      // colour of a hint's marks
constexpr int kHintShowMs = 1500;                    // how long a hint's marks stay
constexpr int kLevels = 20;                          // the computer's strengths, 1..20
constexpr int kAnalysisIntervalMs = 250; // an analysis line is redrawn at most this often

// The settings of engine.cfg (defaults for what it does not say).
struct ENGINE_SETUP {
    char command[256];                  // the engine program and its arguments
    int movetime_ms;                    // the computer's time a move (when depth is 0)
    int depth;                          // the computer's search depth a move (0: by time)
    int timeout_ms;                     // how long the engine may keep an answer waiting
    int ranks;                          // the engine counts ranks from 0 or 1, -1 as it says
    int lines;                          // best lines the analysis shows (1..kUciLinesMax)
    int level;                          // the computer's strength 1..kLevels, 0 not set
    int clock_ms;                       // each clock's time in a game against the computer, 0 none
    int clock_increment;                // seconds added to a clock after each move
    UCI_OPTION options[kUciOptionsMax]; // "option.NAME = VALUE" lines
    int option_count;
};

// Reads engine.cfg from the working directory into s (defaults where it is silent; a line
// that is no setting is reported in the output window).
void ReadEngineSetup(ENGINE_SETUP *s);
// Handles key when it is one of the engine's keys: 1 when it was, else 0.
int EngineShortcut(unsigned key);
// The engines' share of a pass of the main loop: follows the analysed positions, shows the
// analysis, marks the best move, makes the computer's moves, reports engines that failed.
void EngineService();
// Reads the engines' output (the input wait calls it through engine_f).
void EngineIo();
// Switches the analysis of half (0 left, 1 right) on or off; 1 when it is then on.
int SetAnalysis(int half, int on);
// 1 while the analysis of half is on.
int AnalysisOn(int half);
// Lines the analysis of half has shown for the position it follows (as of the last pass).
int AnalysisLines(int half);
// Makes the computer play side (0 black, 1 red) in the local game gp, -1 stops it; 1 when
// done (a server game is refused with a message).
int SetComputer(GAME *gp, int side);
// The side the computer plays in gp, -1 none.
int ComputerSide(const GAME *gp);
// Ends every engine: all analysis and every computer off.
void EndEngines();

// The analysis line of a position: prefix (the half's letter, and the line's rank when there
// are several), the depth (none for a mate), with stats the time and the nodes a second, the
// score from red's side (centipawns, or M and the moves to mate; + good for red), a bound the
// engine gave since (marked with the Big5 signs for at least / at most) and the best line in
// Chinese move text, the moves checked with the rules on board (side stm to move). At most
// 78 bytes into out (80 bytes).
void AnalysisText(const char *prefix, const UCI_INFO &info, const UCI_INFO *bound, int stats,
                  const uint8_t *board, int stm, char *out);
// The score of info from red's side: "+35", "-M2", "?" without a score (16 bytes).
void ScoreText(const UCI_INFO &info, int stm, char *out);
// The Chinese text of the move from, to of side stm in board ("炮2=5", Big5, 7 bytes with its
// end into out): 1, or 0 with "" when the rules do not allow it.
int ChineseMoveText(const uint8_t *board, int stm, int from, int to, char *out);
// 1 when the move from, to is one side stm may make in board.
int IsLegalMove(const uint8_t *board, int stm, int from, int to);
// 1 when side stm's king in board can be taken by the other side (stm is in check).
int InCheck(const uint8_t *board, int stm);
// The go command of the computer's search: by level (Skill Level for the engine, a depth and
// a time), by the clocks (red_ms, black_ms and the increment), else by movetime or depth.
// *limit_ms is how long the search may take (0 by depth alone). At most 96 bytes into out.
void ComputerGo(const ENGINE_SETUP &s, long long red_ms, long long black_ms, char *out,
                int *limit_ms);
// The Skill Level the engine is given for level (1..kLevels): 0..20.
int LevelSkill(int level);
// The end a repetition brings to the game's line up to gp's shown position: 0 none, else the
// result ("Draw: ...", or the side that checked on every move of the repetition loses) into
// result (64 bytes).
int RepetitionResult(const GAME *gp, char *result);
// The legal moves of side stm in board into list (kMaxNode entries): the count, -1 when the
// position is not one to play on (a king missing, or stm could take the other king).
int LegalMoves(const uint8_t *board, int stm, struct NODE *list);
