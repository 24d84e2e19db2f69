// The import of game files into the current book: game text read through the interpreter;
// PGN, XQF and DhtmlXQ turned into game text first; text in any encoding the import reads.
#include "gamelibrary/game_import.h"

#include "gamelibrary/book_index.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/import_text.h"
#include "gamelibrary/pgn.h"
#include "gamelibrary/xqf.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"

bool import_keep_duplicates = false;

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
        r->error = last_error[0] ? plat::Big5ToUtf8(last_error) : "Not a game.";
        return false;
    }
    const unsigned slot = choice[0];
    last_error[0] = 0;
    ok = SaveSystemGame(gp, 1);
    FreeGame(gp);
    if (!ok) {
        r->error = last_error[0] ? plat::Big5ToUtf8(last_error) : "Not stored.";
        return false;
    }
    if (r->first < 0) r->first = (int)slot;
    r->stored++;
    return true;
}

bool HasHighByte(const std::string &s) {
    for (char c : s)
        if ((unsigned char)c >= 0x80) return true;
    return false;
}

// Stores the games one file gave; number: the game's place in the file, for the notes.
void StoreAll(const std::string &path, const std::vector<ImportedText> &games, ImportResult *r) {
    int number = 0;
    for (const ImportedText &g : games) {
        number++;
        if (!g.error.empty()) {
            if (r->error.empty())
                r->error = g.error;
            else
                r->notes.push_back(g.error); // each fault of the file is told
        }
        if (g.text.empty()) continue;
        if (g.marks.count) {
            const std::string which = games.size() > 1 ? "game " + std::to_string(number) + ": " : "";
            r->notes.push_back(which + g.marks.Text());
        }
        if (!StoreOne(path, &g.text, r)) break;
    }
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
    if (LooksLikeXqf(bytes)) {
        StoreAll(path, {XqfToGameText(bytes)}, &r);
        return r;
    }
    ImportText t = DecodeImport(bytes, import_encoding);
    if (!t.error.empty()) {
        r.error = t.error + ".";
        return r;
    }
    if (LooksLikePgn(t.utf8)) {
        StoreAll(path, PgnTextToGameText(t.utf8, t.encoding == "GB18030"), &r);
        return r;
    }
    // Game text is the library's own (Big5, read as it is) unless it is plainly another
    // encoding: marked, UTF-8 with Chinese in it, or what --encoding names.
    const bool big5 = t.encoding == "BIG5" || (t.encoding == "GB18030" && import_encoding.empty());
    if (!big5 && (t.utf8 != bytes || HasHighByte(bytes))) {
        ImportedText g;
        int marks = 0;
        g.text = LibraryBig5(t.utf8, t.encoding == "GB18030", &marks);
        g.marks.Add("the game text", marks);
        StoreAll(path, {g}, &r);
        return r;
    }
    StoreOne(path, nullptr, &r);
    return r;
}
