// Test helpers: a fresh game record, square text, and the newest history line.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "chinesetext/history.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/game_record.h"

// Frees a test's record with its remark block.
struct GameDeleter {
    void operator()(GAME *gp) const {
        std::free(gp->remark);
        delete gp;
    }
};
using GamePtr = std::unique_ptr<GAME, GameDeleter>;

// A cleared record holding the outer begin/end pair and the initial position.
inline GamePtr NewGame() {
    GamePtr gp(new GAME);
    std::memset(gp.get(), 0, sizeof(GAME));
    std::strcpy(gp->result, "Unknown");
    InsertBeginEnd(gp.get(), 0, 1);
    std::memcpy(gp->state, init_state, kSquares);
    std::memcpy(gp->xqnt_state, init_state, kSquares);
    return gp;
}

// Square of a square text such as "H2".
inline int Sq(const char *t) {
    return 9 * ('9' - t[1]) + (t[0] - 'A');
}

// The move "H2-E2" in the given position.
inline MOVE Mv(const uint8_t *board, const char *text) {
    int f = Sq(text), t = Sq(text + 3);
    return MOVE{board[f], (uint8_t)f, board[t], (uint8_t)t};
}

// The newest line of the output history ("" when none) and its colour.
inline const char *LastLine() {
    return output_history ? output_history[kHistoryLines - 1].s : "";
}
inline int LastColour() {
    return output_history ? output_history[kHistoryLines - 1].c : -1;
}
// Puts a marker line into the history so that a test can see whether anything came after.
inline void MarkHistory() {
    InsertHistory("-- mark --", 7);
}

// The list as text: "B>9/2" a begin marker (end index, hand_no), "E>3" an end marker, "m" a move.
inline std::string Describe(const GAME *gp) {
    std::string out;
    for (int i = 0; i < gp->total_entry; i++) {
        const MOVE_ENTRY &e = gp->entry[i];
        if (!out.empty()) out += ' ';
        if (IsBegin(e)) {
            out += "B>";
            out += std::to_string(e.branch.offset);
            if (e.branch.hand_no) {
                out += '/';
                out += std::to_string(e.branch.hand_no);
            }
        } else if (IsEnd(e)) {
            out += "E>";
            out += std::to_string(e.branch.offset);
        } else {
            out += "m";
        }
    }
    return out;
}

// The record's bytes, to show that a refused operation changed nothing.
inline std::string Snapshot(const GAME *gp) {
    return std::string(reinterpret_cast<const char *>(gp), sizeof(GAME));
}
