// The opening explorer in the client: under the listing of a game, the moves the library's
// games played from its shown position, with how often and how they ended; a click plays one.
#include "gamelibrary/explorer_view.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "chinesetext/chinese_font.h"
#include "chinesetext/output_window.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamelibrary/explorer_index.h"
#include "gamemodel/board_window.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/legal.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "gamemodel/stepping.h"
#include "gamemodel/user_play.h"

namespace {

constexpr size_t kMostLines = 20; // moves listed at most, the most played first

} // namespace

void ListExplorer(GAME *gp) {
    if (!gp || gp->use < 2) return;
    const bool right = gp->use == 3; // the text goes beside the board, on the other half
    const ExplorerStats st = ExplorerQuery(PositionKey(gp->state, SideToMove(gp)), false);
    const ExplorerLine &p = st.position;
    offset_oh = 1;
    // The title and "all" rows start at the half's left edge, so their columns stand over the
    // move lines' (drawn from the edge plus one glyph) and the right half's rows end at the
    // window's 80th column instead of wrapping.
    const std::string pad(right ? kHalfWidth / 8 : 0, ' ');
    const char *indent = pad.c_str();
    if (p.games == 0) {
        ArgHis(11, "%sExplorer: no game reached this position", indent);
    } else {
        // The columns of the move lines below, and the position's own counts.
        ArgHis(11, "%sExplorer  move   games   red  draw black", indent);
        ArgHis(15, "%s          all   %6u %4d%% %4d%% %4d%%", indent, p.games,
               ExplorerPercent(p.red, p.games), ExplorerPercent(p.draw, p.games),
               ExplorerPercent(p.black, p.games));
    }
    for (size_t i = 0; i < st.moves.size() && i < kMostLines; i++) {
        const ExplorerLine &l = st.moves[i];
        const int f = l.move / 90, t = l.move % 90;
        EXPLORER_LINE e{};
        e.gp = gp;
        e.entry = gp->entry_now;
        e.hand_no = gp->hand_no;
        e.move = MOVE{gp->state[f], (uint8_t)f, gp->state[t], (uint8_t)t};
        e.games = l.games;
        e.red = (uint8_t)ExplorerPercent(l.red, l.games);
        e.draw = (uint8_t)ExplorerPercent(l.draw, l.games);
        e.black = (uint8_t)ExplorerPercent(l.black, l.games);
        e.abc = (uint8_t)SameFileMark(gp->state, f);
        e.to_right = right ? 1 : 0;
        SCREEN line{};
        std::memcpy(line.s, &e, sizeof e);
        line.c = 7;
        line.len = kExplorerLine;
        History(&line);
    }
    offset_oh = 0;
    PrintString(2);
}

void ShowExplorerLine(int x, int y, const SCREEN *line) {
    EXPLORER_LINE e;
    std::memcpy(&e, line->s, sizeof e);
    const int left = kHalfWidth * (e.to_right ? 1 : 0);
    const int gx = left + 8;
    if (gx < x || gx > MaxX) return;
    char text[64];
    char square[6];
    MoveSquareText(e.move, square);
    std::snprintf(text, sizeof text, "%s %6u %4d%% %4d%% %4d%%", square, e.games, e.red, e.draw,
                  e.black);
    HideMouse();
    setfillstyle(1, 0);
    bar(gx, y, left + 319, y + 15);
    ShowMouse();
    Font16Move(e.move, gx, y, 14, nullptr, e.abc);
    ShowString(gx + 72, y + 1, text, e.red > e.black ? 12 : e.black > e.red ? 7 : 2);
}

void ClickExplorerLine(const SCREEN *line) {
    EXPLORER_LINE e;
    std::memcpy(&e, line->s, sizeof e);
    GAME *gp = e.gp;
    if (!gp || gp->use < 2 || gp->entry_now != e.entry || gp->hand_no != e.hand_no ||
        gp->state[e.move.f_pos] != e.move.f_pce || gp->state[e.move.t_pos] != e.move.t_pce) {
        InsertHistory("Please click \"List\" again.", 12);
        Beep();
        return;
    }
    if (!Legal(gp, e.move)) {
        Beep();
        return;
    }
    PlayOwnMove(gp, e.move);
    ListExplorer(gp);
}

void InitialExplorer() {
    list_more = ListExplorer;
    show_explorer_line = ShowExplorerLine;
    click_explorer_line = ClickExplorerLine;
}
