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
std::string (*import_next_book)() = nullptr;

namespace {

constexpr long kImportLimit = 16L << 20; // bytes of one imported file at most

int import_book = -1;     // the book games are stored into since the last flush, -1 none
unsigned import_from = 0; // its first game stored since then

// "game 045" for a note about the game stored into slot.
std::string GameNumber(unsigned slot) {
    char s[16];
    std::snprintf(s, sizeof s, "game %03u", slot);
    return s;
}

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

// Stores one game (text, or the file at path when text is null) into the empty slot; where
// names it in messages ("line " for a game text file, "PGN game N, line " for PGN).
bool StoreOne(const std::string &path, const std::string *text, const std::string &where,
              ImportResult *r) {
    if (total_item[0] >= kMaxBookGames) {
        const std::string why = import_next_book ? import_next_book() : "Too many games.";
        if (!why.empty()) {
            r->error = why;
            return false;
        }
    }
    if (import_book != book_no) {
        import_book = book_no;
        import_from = total_item[0];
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
    const TextReport report = text_report;
    if (report.bad_move_line) {
        FreeGame(gp);
        r->error = where + std::to_string(report.bad_move_line) + ": \"" +
                   plat::Big5ToUtf8(report.bad_move) +
                   "\" is no move of the game there: the game is not stored.";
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
        r->stop = true;
        return false;
    }
    if (r->first < 0) r->first = (int)slot;
    r->stored++;
    if (!import_keep_duplicates) known.emplace(key, std::make_pair(book_no, (int)slot));
    if (r->parts.empty() || r->parts.back().book != book_no)
        r->parts.push_back(ImportPart{book_no, (int)slot, 0});
    r->parts.back().stored++;
    if (report.moves_left_out > 0)
        r->notes.push_back(GameNumber(slot) + " keeps its first " +
                           std::to_string(report.moves_kept) +
                           " moves, as many as a game holds: the " +
                           std::to_string(report.moves_left_out) + " after them are left out.");
    if (report.second_game_line)
        r->error = where + std::to_string(report.second_game_line) +
                   ": a second game: a game text file holds one game, so it is not stored.";
    return true;
}

bool HasHighByte(const std::string &s) {
    for (char c : s)
        if ((unsigned char)c >= 0x80) return true;
    return false;
}

// Stores the games one file gave; number: the game's place in the file, for the notes; pgn:
// they are PGN games, named in messages by their number and line.
void StoreAll(const std::string &path, const std::vector<ImportedText> &games, ImportResult *r,
              bool pgn = false) {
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
        const std::string where = pgn ? "PGN game " + std::to_string(number) + ", line " : "line ";
        const size_t notes = r->notes.size();
        const int stored = r->stored;
        if (!StoreOne(path, &g.text, where, r)) break;
        const std::string at = pgn ? where + std::to_string(g.line) + ": " : "";
        for (size_t i = notes; i < r->notes.size(); i++) r->notes[i] = at + r->notes[i];
        if (g.incomplete && r->stored > stored)
            r->notes.push_back(at + "its moves stop without a result (the file is cut off?): " +
                               GameNumber((unsigned)r->parts.back().first +
                                          (unsigned)r->parts.back().stored - 1) +
                               " is stored with \"Incomplete\" in its result.");
    }
}

} // namespace

int BeginImport() {
    if (!LockBooks(true)) return 0;
    known_read = false; // the library is read again under the lock
    index_deferred = 1;
    import_book = -1;
    return 1;
}

int FlushImport() {
    if (FlushIndex() || import_book < 0 || import_book != index_book) {
        import_book = -1;
        return 1;
    }
    // The index stays as it was: the games written for it go again.
    const std::string why = last_error;
    const unsigned count = total_item[0] > import_from ? total_item[0] - import_from : 0;
    for (unsigned k = import_from; k < total_item[0]; k++) {
        plat::Remove(GamePath((unsigned)import_book, k).c_str());
        game_name[k] = MY_FILE{};
    }
    total_item[0] = (uint16_t)import_from;
    if (choice[0] > total_item[0]) choice[0] = total_item[0];
    known_read = false; // the games taken away are no games of the library
    const std::string said = why + " The " + std::to_string(count) + " games stored into " +
                             BookDir((unsigned)import_book) + " are removed again.";
    import_book = -1;
    ShowError(said.c_str());
    return 0;
}

int EndImport() {
    index_deferred = 0;
    const int written = FlushImport();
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
        StoreAll(path, PgnTextToGameText(t.utf8, t.encoding == "GB18030"), &r, true);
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
    StoreOne(path, nullptr, "line ", &r);
    return r;
}
