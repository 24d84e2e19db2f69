// The import of game files into the current book: game text read through the interpreter;
// PGN, XQF and DhtmlXQ turned into game text first; text in any encoding the import reads.
#include "gamelibrary/game_import.h"

#include <cstdio>
#include <unordered_map>
#include <utility>

#include "gamelibrary/book_index.h"
#include "gamelibrary/dhtmlxq.h"
#include "gamelibrary/game_summary.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/import_text.h"
#include "gamelibrary/pgn.h"
#include "gamelibrary/xqf.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"

bool import_keep_duplicates = false;

namespace {

constexpr long kImportLimit = 16L << 20; // bytes of one imported file at most

// The games of the library by their duplicate key: book and game number (read once an import).
std::unordered_map<uint64_t, std::pair<int, int>> known;
bool known_read = false;

// The key of the game text the library would hold for gp.
uint64_t KeyOf(const GAME *gp) {
    const std::string text = GameText(gp, 0, nullptr);
    GameSummary g;
    SummariseGameText(text.data(), text.size(), &g);
    return DuplicateKey(g, text);
}

// Every game of the library by its key.
void ReadKnown() {
    known.clear();
    known_read = true;
    std::string text;
    GameSummary g;
    for (unsigned b = 0; b < (unsigned)kMaxBooks; b++) {
        IndexFile f = ReadIndexFile(b);
        if (f.state == kNoBook || f.state == kBookDamaged) continue;
        const unsigned n = RecordCount(f.bytes.size());
        for (unsigned k = 0; k < n; k++)
            if (ReadWhole(GamePath(b, k), &text, kImportLimit) &&
                SummariseGameText(text.data(), text.size(), &g))
                known.emplace(DuplicateKey(g, text), std::make_pair((int)b, (int)k));
    }
}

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
    uint64_t key = 0;
    if (!import_keep_duplicates) {
        // A game the library (or this import) has already is left out, and listed.
        if (!known_read) ReadKnown();
        key = KeyOf(gp);
        auto same = known.find(key);
        if (same != known.end()) {
            char where[40];
            std::snprintf(where, sizeof where, "book %03d game %03d", same->second.first,
                          same->second.second);
            std::string line = "\"";
            line += plat::Big5ToUtf8(gp->subject);
            line += "\" is ";
            line += where;
            r->skipped.push_back(line);
            FreeGame(gp);
            return true;
        }
    }
    last_error[0] = 0;
    ok = SaveSystemGame(gp, 1);
    FreeGame(gp);
    if (!ok) {
        r->error = last_error[0] ? plat::Big5ToUtf8(last_error) : "Not stored.";
        return false;
    }
    if (r->first < 0) r->first = (int)slot;
    r->stored++;
    if (!import_keep_duplicates) known.emplace(key, std::make_pair(book_no, (int)slot));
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
    known_read = false; // the library is read again under the lock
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
    if (LooksLikeDhtmlXq(t.utf8)) {
        StoreAll(path, DhtmlXqToGameText(t.utf8, t.encoding == "GB18030"), &r);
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
