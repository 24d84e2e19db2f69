// The board shortcut keys: the shown position to the clipboard as FEN, a new game from the FEN
// on the clipboard, and a picture of a board half.
#include "gamemodel/board_shortcuts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "chinesetext/history.h"
#include "devices/input.h"
#include "gamemodel/board_window.h"
#include "gamemodel/engine_games.h"
#include "gamemodel/fen.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "platform/platform.h"

namespace {

constexpr size_t kClipboardMax = 256; // bytes of the clipboard a FEN text may take
constexpr int kPictureHeight = 384;   // rows of a board half's picture

// The game of the half under the pointer, or the only game shown when that half has none.
GAME *ShownGame() {
    if (GAME *gp = GameUnderPointer()) return gp;
    if (lg && !rg) return lg;
    if (rg && !lg) return rg;
    return nullptr;
}

void Refuse(const char *text) {
    InsertHistory(text, 12);
    Beep();
}

void CopyFen() {
    GAME *gp = ShownGame();
    if (!gp) {
        Refuse("No board to copy a position from.");
        return;
    }
    char fen[kFenMax];
    WriteFen(gp, fen);
    plat::SetClipboard(fen);
    InsertHistory("Position copied to the clipboard as FEN:", 2);
    InsertHistory(fen, 2);
}

void PasteFen() {
    const std::string text = plat::GetClipboard();
    static GAME scratch; // the text is tried here first, so nothing changes when it is no FEN
    std::memset(&scratch, 0, sizeof scratch);
    if (text.empty() || text.size() > kClipboardMax || text.find('\0') != std::string::npos ||
        !ReadFen(&scratch, text.c_str())) {
        Refuse("The clipboard holds no FEN position.");
        return;
    }
    GAME *gp = CreateEditGame(0);
    if (!gp) return;
    std::memcpy(gp->piece_pos, scratch.piece_pos, sizeof gp->piece_pos);
    gp->middle_end = scratch.middle_end;
    gp->black_first = scratch.black_first;
    StartPosition(gp, 1);
    ShowGame(gp);
    char fen[kFenMax];
    WriteFen(gp, fen);
    ArgHis(2, "Game %d set up from the FEN on the clipboard:", -gp->game);
    InsertHistory(fen, 2);
}

void SavePicture() {
    GAME *gp = ShownGame();
    if (!gp) {
        Refuse("No board to take a picture of.");
        return;
    }
    const plat::DateTime t = plat::Now();
    char name[40];
    std::snprintf(name, sizeof name, "board-%04d%02d%02d-%02d%02d%02d.png", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    if (!plat::SavePngArea(name, HalfX(gp), 0, kHalfWidth, kPictureHeight, plat::WindowScale())) {
        ArgHis(12, "Cannot write %s", name);
        Beep();
        return;
    }
    ArgHis(2, "Board picture: %s", name);
}

} // namespace

int BoardShortcut(unsigned key) {
    switch (key) {
    case kF5Key: CopyFen(); return 1;
    case kF6Key: PasteFen(); return 1;
    case kF7Key: SavePicture(); return 1;
    default: return EngineShortcut(key);
    }
}
