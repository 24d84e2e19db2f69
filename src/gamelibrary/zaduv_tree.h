// Interface of the opening tree's changes: a game's lines merged into Z-Aduv.dat with the
// scores of their ends carried up the tree, and the "G-Save" button's merge.
#pragma once

#include <cstdint>

#include "gamelibrary/plain_game.h"
#include "gamemodel/game_record.h"

// The end of one merged line, handed to the valuer.
struct GbLineEnd {
    GAME *gp;       // the game being merged (its cursor stands on the line's last move); null
                    // for a plain game, whose line ends after entry moves
    int entry;      // the line's last move
    int32_t last;   // the record of that move
    int hand_no;    // that record's hand_no
    int16_t stored; // that record's score before the line was valued
    bool added;     // the line added records
    int8_t use;     // the game's use (it is hidden while merged: a question shows it first)
};
// Values a line's end: 1 with *score the score to carry up from the last record; 0 to leave
// the line as it is; -1 to cancel the whole merge.
using GbValuer = int (*)(void *ctx, const GbLineEnd &end, int *score);

// What a merge did.
struct GbMergeResult {
    int added = 0;           // records added
    int valued = 0;          // lines valued
    int not_valued = 0;      // lines left as they were (the valuer's choice, or cut at 200)
    bool move_error = false; // an illegal move ended the merge (its unfinished line undone)
    bool hand_limit = false; // moves beyond the 200th half-move were left out
    bool cancelled = false;  // the valuer cancelled: nothing was changed
};

// Carries score up the parent chain from the record at pos by negamax: each record changed
// takes the score, a record of a group the best of its group; the next record up takes the
// negated value. Stops at the root, or (all 0) at the first record already holding the value.
void GBBackTrace(int32_t pos, int score, char all);
// The score a line's standard remark gives its last record (of hand_no): remark is the text
// after the marker; a win or an advantage of the other side than the mover's is negated.
int GbLineScore(int score, const char *remark, int hand_no);
// Merges every line of gp (from the initial position, mirrored first) into the tree, valuing
// each line's end with valuer. The changes are written only when the merge is complete: an
// illegal move keeps the lines finished before it; a cancel keeps nothing (within the writes
// of a batch, begun with GBBegin before, the game's changes wait with the batch's). Leaves gp's
// cursor at the end of its last line.
GbMergeResult GBMergeGame(GAME *gp, GbValuer valuer, void *ctx);
// Merges a plain game's one line as GBMergeGame merges the same game read into a record (the
// valuer gets no gp). Within the writes of a batch (GBBegin before) nothing is written yet.
GbMergeResult GBMergePlain(const PlainGame &pg, GbValuer valuer, void *ctx);
// Action of "G-Save": merges the board's game, asking for the remarks that lines lack and
// whether a changed remark of a known line is to be used.
void GBAddGame(GAME *gp);
