// The opening-book tests' helpers.
#include "support_book.h"

#include <cstdlib>
#include <cstring>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "common/game_state.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamelibrary/zaduv_file.h"
#include "gamelibrary/zaduv_tree.h"
#include "gamemodel/game_buttons.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"
#include "shared/pubvar.h"

// Gives the opening-book tests a fresh book, plays lines into it and turns the outcome into
// strings that can be compared. Moves arrive as square text and are resolved against the position
// a game record shows at that moment. MergeLine carries such a line into the book, while BookBytes
// and ViewText render the file and a game's entries.
const char *const kRedWins = "@*\xAC\xF5\xB3\xD3";
const char *const kBlackBetter = "@*\xB6\xC2\xC0\x75";
const char *const kRedBetter = "@*\xAC\xF5\xC0\x75";
const char *const kBalanced = "@*\xA5\xAD\xC3\xAD";
const char *const kBlackWinning = "@*\xB6\xC2\xB3\xD3\xB6\xD5";

namespace {
// Set while a temporary directory is entered, so LeaveBook can run before the first ResetBook or
// twice in a row.
bool in_temp = false;
} // namespace

void ResetBook() {
    StartClientOnce();
    InitialListing();
    LeaveBook();
    EnterTempDir();
    in_temp = true;
    SaveLoadResetSetup(-1);
    ResetGamesAndHistory();
    OH = 26;
    InitialGameButton();
    ClearScreenAndPointer();
    // Comes after EnterTempDir because the book is opened by a relative name in the current
    // directory.
    OpenGBook();
}

void LeaveBook() {
    // Ends an unfinished merge while the file is still open, so its held writes are dropped.
    if (GBInTransaction()) GBRollback();
    if (bigbook_fp) std::fclose(bigbook_fp);
    bigbook_fp = nullptr;
    if (in_temp) LeaveTempDir();
    in_temp = false;
}

int Square(const char *t) {
    // Rows count down from rank 9, nine squares each: "H2" gives 9 * 7 + 7 = 70. The text is not
    // checked.
    return 9 * ('9' - t[1]) + (t[0] - 'A');
}

MOVE MoveOf(const GAME *gp, const char *text) {
    const int f = Square(text), t = Square(text + 3);
    // Both squares' contents are read before the move is played, so gp must show the position it
    // starts from.
    return MOVE{gp->state[f], (uint8_t)f, gp->state[t], (uint8_t)t};
}

void Play(GAME *gp, std::initializer_list<const char *> moves) {
    // Each move is built only after the previous one has changed the board.
    for (const char *m : moves) ForwardMove(gp, MoveOf(gp, m), 0);
}

GAME *PlayedGame(std::initializer_list<const char *> moves) {
    GAME *gp = CreateEditGame(1);
    if (gp) Play(gp, moves);
    return gp;
}

void BackTo(GAME *gp, int hand) {
    while (gp->hand_no > hand) BackwardMove(gp, -1);
}

void Remark(GAME *gp, const char *text) {
    InsertRemark(gp, &gp->remark_index[gp->entry_now], text);
}

std::string BookBytes() {
    GBFlush();
    return ReadFile("Z-Aduv.dat");
}

void MergeLine(std::initializer_list<const char *> moves, const char *remark) {
    GAME *gp = PlayedGame(moves);
    if (!gp) return;
    Remark(gp, remark);
    GBAddGame(gp);
    gp->change = 0;
    FreeGame(gp);
}

namespace {
std::string SquareText(int s) {
    // Inverse of Square: 70 gives column 7, 'H', and row 7, '2'.
    return std::string(1, (char)('A' + s % 9)) + (char)('9' - s / 9);
}
} // namespace

std::string ViewText(const GAME *gp) {
    struct {
        const char *text;
        int score;
    } const notes[] = {{kRedWins, 100},
                       {kRedBetter, 30},
                       {kBalanced, 1},
                       {kBlackBetter, -30},
                       {kBlackWinning, -80}};
    std::string out;
    // The first and last entries are left out.
    for (int i = 1; i < gp->total_entry - 1; i++) {
        const MOVE_ENTRY &e = gp->entry[i];
        if (!out.empty()) out += ' ';
        if (IsBegin(e)) {
            out += (gp->current_branch_abc[i] & 0x0F) ? "[*" : "[";
            continue;
        }
        if (IsEnd(e)) {
            out += "]";
            continue;
        }
        out += SquareText(e.move.f_pos) + "-" + SquareText(e.move.t_pos);
        const unsigned r = gp->remark ? gp->remark_index[i] : 0;
        // Index 0 means no remark; one at or past total_remark is ignored.
        if (r > 0 && r < gp->total_remark) {
            // Stays "=?" unless a known text matches; kBlackBetter gives "=-30".
            std::string note = "=?";
            for (const auto &n : notes)
                if (std::strcmp(gp->remark[r].rem, n.text) == 0)
                    note = std::string("=").append(std::to_string(n.score));
            if (std::strcmp(gp->remark[r].rem, "Not valued") == 0) note = "=none";
            out += note;
        }
        out += '@';
        out += std::to_string(gp->pos[i]);
    }
    return out;
}
