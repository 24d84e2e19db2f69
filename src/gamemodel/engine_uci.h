// Interface of the UCI engine client: the engine program as a child process, its output read as
// untrusted lines, the commands of the protocol, and positions and moves in its coordinates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gamemodel/game_record.h"
#include "platform/platform.h"

constexpr int kUciLineMax = 2048;    // longest engine line kept; a longer one is dropped whole
constexpr int kUciPvMax = 24;        // moves of a best line kept
constexpr int kUciCommandMax = 8192; // room of one command (a position with every move of a game)
constexpr int kUciErrorMax = 160;    // room of a failure's text
constexpr int kUciNameMax = 48;      // room of the engine's name
constexpr int kUciLinesMax = 5;      // best lines an engine may be asked for at once (MultiPV)
constexpr int kUciNotesKept = 4;     // the engine's last own lines kept (complaints, errors)
constexpr int kUciNoteMax = 72;      // room of one of them

// What an "info" line says, as far as this client uses it.
struct UCI_INFO {
    int depth;                // search depth, -1 when not given
    int multipv;              // which line (1 the best), 1 when not given
    int score_kind;           // 0 no score, 1 centipawns, 2 mate
    int score;                // for the side to move: centipawns, or moves to mate (< 0 mated)
    int bound;                // 0 exact, 1 lower bound, -1 upper bound
    int nps;                  // nodes per second, 0 when not given
    int time_ms;              // time searched in ms, -1 when not given
    int pv_count;             // moves in pv
    uint8_t pv[kUciPvMax][2]; // the best line: from and to square of each move
};
constexpr int kUciNoScore = 0;   // score_kind: none given
constexpr int kUciCentipawn = 1; // score_kind: centipawns
constexpr int kUciMate = 2;      // score_kind: mate in score moves

// Square of a coordinate text (files a..i from red's left; ranks from red's back rank, 1..10
// when base is 1, 0..9 when base is 0, as native xiangqi engines write them): the characters
// it takes, 0 when the text does not begin with a square.
int UciSquare(const char *text, int len, int *square, int base = 1);
// A whole move text such as "h1g3" or "a10a9" (base 0: "h0g2", "a9a8"): 1 with its squares,
// else 0.
int ParseUciMove(const char *text, int len, int *from, int *to, int base = 1);
// The coordinate text of a move into out (7 bytes at least), ranks counted from base.
void UciMoveText(int from, int to, char *out, int base = 1);
// Reads an "info" line into out: 1 when it is one (fields it does not give take the defaults),
// else 0. Numbers are clamped; the best line stops at the first word that is no move.
int ParseUciInfo(const char *line, UCI_INFO *out, int base = 1);
// Reads a "bestmove" line: 1 with the move's squares, 0 when the engine has no move ("(none)",
// "0000"), -1 when the line is no bestmove line or its move cannot be read.
int ParseUciBestMove(const char *line, int *from, int *to, int base = 1);
// The start position of gp (its set-up, or the initial one) into board (90 squares).
void GameStartBoard(const GAME *gp, uint8_t *board);
// The command "position fen START moves M1 M2 ..." of gp's shown position: the game's start
// position and the moves of the path to the cursor (the shown position alone when they do not
// lead to it). Returns the length written, 0 when it does not fit into size bytes.
int UciPositionCommand(const GAME *gp, char *out, int size, int base = 1);

// Where an engine session is.
enum UciState {
    kUciOff,      // no engine
    kUciStarting, // "uci" sent, waiting for "uciok"
    kUciSyncing,  // options sent, waiting for "readyok"
    kUciReady,    // ready for searches
    kUciFailed,   // ended: error says why
};

// One option sent to the engine after the handshake ("setoption name NAME value VALUE").
struct UCI_OPTION {
    char name[64];
    char value[128];
};

constexpr int kUciOptionsMax = 8; // options of the settings sent to an engine

// One engine: its process, the line being read, the searches asked and answered, the result
// of the current search.
struct ENGINE {
    plat::ChildProcess child;
    int state;                              // UciState
    int timeout_ms;                         // how long an answer may take
    char name[kUciNameMax];                 // "id name", printable ASCII only
    int variant_option;                     // the engine offers UCI_Variant
    int variant_xiangqi;                    // ... with xiangqi among its values
    int multipv_option;                     // the engine offers MultiPV
    int ranks_setting = -1;                 // ranks counted from 0 or 1 as set, -1 by the engine
    int rank_base = 1;                      // ranks of its moves counted from 0 or 1
    int multipv = 1;                        // best lines asked for (1..kUciLinesMax)
    int skill_option;                       // the engine offers "Skill Level"
    int skill_level = -1;                   // sent as its Skill Level when offered (-1 none)
    char line[kUciLineMax];                 // the line being assembled
    int line_len;                           // its bytes
    int line_dropped;                       // the line is too long: dropped up to its end
    int searches;                           // "go" commands written
    int answered;                           // "bestmove" lines read (one per go, in order)
    int stopped;                            // the current search has been told to stop
    char pending[kUciCommandMax];           // position and go to write once the engine is ready
    int pending_len;                        // its bytes (0 none)
    int pending_limit;                      // its time limit in ms (0 none)
    UCI_OPTION options[kUciOptionsMax];     // sent after the handshake
    int option_count;                       // how many
    long long last_output;                  // time of the last line read (ms)
    long long ping_deadline;                // a readyok is due by then (0 none asked)
    long long answer_deadline;              // the next bestmove is due by then (0 none)
    long long search_due;                   // the current search's own limit ends then (0 none)
    long long deadline;                     // the handshake's answer is due by then
    UCI_INFO info;                          // the latest exact best line of the current search
    UCI_INFO lines[kUciLinesMax];           // the latest exact line of each MultiPV rank
    UCI_INFO bounds[kUciLinesMax];          // a bound given after that line (score_kind 0 none)
    int line_count;                         // ranks with an exact line
    int info_count;                         // info lines taken for the current search
    char notes[kUciNotesKept][kUciNoteMax]; // the engine's own last lines (a ring)
    uint8_t note_quiet[kUciNotesKept];      // ... that are shown only when it fails
    int note_total;                         // its own lines kept so far
    char err_line[kUciNoteMax];             // the line of its standard error being assembled
    int err_len;                            // its bytes
    int best;                 // the current search's bestmove: -1 not yet, 0 no move, 1 move
    int best_from, best_to;   // its squares
    char error[kUciErrorMax]; // why it failed
};

// Milliseconds on a steady clock (the engine's timers).
long long EngineClock();
// Starts the engine: command is the program and its arguments separated by blanks (no shell);
// the options follow the handshake. ranks 0 or 1 says how the engine counts ranks, -1 leaves
// it to the engine (one offering UCI_Variant counts from 1, a native xiangqi engine from 0);
// multipv is the number of best lines asked for. 1 when started (the handshake goes on in
// EnginePoll), 0 with e->error set and e->state kUciFailed.
int EngineStart(ENGINE *e, const char *command, const UCI_OPTION *options, int option_count,
                int timeout_ms, int ranks = -1, int multipv = 1);
// The engine's own line i (0 the first it wrote, up to note_total - 1) while it is among the
// last kUciNotesKept, else null; *quiet tells one shown only when the engine fails.
const char *EngineNote(const ENGINE *e, int i, int *quiet);
// Reads what the engine wrote and checks its timers: handles every whole line, notes an end
// of its output or a silence past the time-out as a failure (the process is then ended).
void EnginePoll(ENGINE *e);
// Handles bytes as the engine's output (EnginePoll's reading; tests and the fuzz target).
void EngineFeed(ENGINE *e, const char *data, size_t n);
// Asks for a search: stops the current one (its answer is ignored), then the position command
// and the go command ("go infinite", "go movetime 1000"); limit_ms > 0 is how long the search
// may take before the answer is overdue. Written once the engine is ready. 0 when the
// commands do not fit or cannot be written (a failure).
int EngineSearch(ENGINE *e, const char *position, const char *go, int limit_ms);
// Stops the current search (its answer is ignored) and drops one not yet written.
void EngineStopSearch(ENGINE *e);
// 1 while a search is asked and its bestmove has not been read.
int EngineSearching(const ENGINE *e);
// Ends the engine ("quit", then its process) and clears the record; nothing when off.
void EngineEnd(ENGINE *e);
