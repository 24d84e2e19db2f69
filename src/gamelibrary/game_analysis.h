// Interface of the analysis of a whole game: every position of its main line searched by the
// engine, the scores written into the game as remarks (the standard remark the score stands
// for, the score, mistakes marked) and the evaluation drawn as a picture.
#pragma once

#include <string>
#include <vector>

#include "gamemodel/board_tables.h"
#include "gamemodel/engine_uci.h"
#include "gamemodel/game_record.h"

constexpr int kMistakeCentipawns = 100; // a move that loses this much is a mistake
constexpr int kMateScore = 10000;       // a mate in n counts as kMateScore - n centipawns
constexpr int kGraphWidth = 800;        // the evaluation picture's size in pixels
constexpr int kGraphHeight = 300;

// The engine's view of one position of the main line.
struct POSITION_SCORE {
    int entry;               // the move that led to it (0: the start position)
    int stm;                 // the side to move there
    int score;               // for red, centipawns (a mate as +-(kMateScore - n)); see known
    int known;               // 1 when the engine (or the rules: no move) gave a score
    int mate;                // moves to mate, + red mates, - black mates, 0 none
    int depth;               // the search depth (-1 none)
    int best_from;           // the engine's best move there (-1 none)
    int best_to;             //
    int loss;                // what the move that led here lost for its side (centipawns, >= 0)
    uint8_t board[kSquares]; // the position
};

// The positions of gp's main line (the start position, then the position after each move).
std::vector<POSITION_SCORE> MainLinePositions(const GAME *gp);
// Searches each position with the ready engine e and the go command (limit_ms the time a
// search may take, 0 by depth), calling progress(done, total) after each; fills the scores
// and the losses. false with why when the engine failed.
bool AnalysePositions(const GAME *gp, ENGINE *e, const char *go, int limit_ms,
                      std::vector<POSITION_SCORE> &positions, void (*progress)(int, int),
                      std::string *why);
// The standard remark (its k) a score for red stands for.
int RemarkOfScore(const POSITION_SCORE &p);
// The score line written for a move: "score +35 d12", with " mistake -150 best " and the
// engine's move when the move lost kMistakeCentipawns or more (at most 40 bytes).
std::string ScoreLine(const GAME *gp, const std::vector<POSITION_SCORE> &positions, size_t i);
// Writes each move's standard remark and score line into its remark (an earlier standard
// remark or score line of the move is replaced); gp is marked changed. The number of mistakes.
int WriteScoreRemarks(GAME *gp, const std::vector<POSITION_SCORE> &positions);
// Draws the evaluation over the game (red's advantage up, black's down, mistakes marked) as a
// PNG of kGraphWidth x kGraphHeight; false when the file fails.
bool DrawEvaluationGraph(const std::vector<POSITION_SCORE> &positions, const char *path);
// Starts the engine of engine.cfg and waits for its handshake: true when ready, else false
// with why.
bool StartReadyEngine(ENGINE *e, std::string *why);
