// The import of game files into the current book: game text read through the interpreter,
// PGN turned into game text first, each game stored into the empty slot after the last.
#include "gamelibrary/game_import.h"

#include "gamelibrary/book_index.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/pgn.h"
#include "gamemodel/open_games.h"

namespace {

constexpr long kImportLimit = 16L << 20; // bytes of one imported file at most

// Stores one game (text, or the file at path when text is null) into the empty slot.
bool StoreOne(const std::string &path, const std::string *text, ImportResult *r) {
    if (total_item[0] >= kMaxBookGames) {
        r->error = "Too many games.";
        return false;
    }
    choice[0] = total_item[0];
    GAME *gp = AllocGame();
    if (!gp) {
        r->error = "Too many loaded games!";
        return false;
    }
    last_error[0] = 0;
    bool ok = text ? LoadGameText(gp, *text) : LoadSystemGame(gp, path.c_str());
    if (!ok) {
        r->error = last_error[0] ? last_error : "Not a game.";
        return false;
    }
    const unsigned slot = choice[0];
    last_error[0] = 0;
    ok = SaveSystemGame(gp, 1);
    FreeGame(gp);
    if (!ok) {
        r->error = last_error[0] ? last_error : "Not stored.";
        return false;
    }
    if (r->first < 0) r->first = (int)slot;
    r->stored++;
    return true;
}

} // namespace

int BeginImport() {
    if (!LockBooks(true)) return 0;
    index_deferred = 1;
    return 1;
}

int EndImport() {
    index_deferred = 0;
    const int written = FlushIndex();
    UnlockBooks();
    return written;
}

ImportResult ImportFile(const std::string &path) {
    ImportResult r;
    std::string bytes;
    if (!ReadWhole(path, &bytes, kImportLimit)) {
        r.error = "Can not read " + path + ".";
        return r;
    }
    if (!LooksLikePgn(bytes)) {
        StoreOne(path, nullptr, &r);
        return r;
    }
    for (const PgnGame &g : PgnToGameText(bytes)) {
        if (!g.error.empty()) {
            if (r.error.empty()) r.error = g.error;
            continue;
        }
        if (!StoreOne(path, &g.text, &r)) break;
    }
    return r;
}
