// xqbook check and repair of the books: what is damaged in a book (its index, game files
// missing or outside it, what a stopped change left), and a sound index made from what is
// there, the old one kept.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamelibrary/book_edit.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/game_text.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "xqbook.h"

namespace {

constexpr long kHugeIndex = 64L << 20; // an index longer than this is not read for its title

bool Exists(const std::string &path) {
    return plat::Exists(path.c_str());
}

// The number of a file name "<prefix>MMM" (three digits), or -1.
int NumberOf(const std::string &file, const char *prefix) {
    const size_t n = std::strlen(prefix);
    if (file.size() != n + 3 || file.compare(0, n, prefix) != 0) return -1;
    unsigned v;
    return Number(file.c_str() + n, kMaxBookGames, &v) ? (int)v : -1;
}

// The files of book b's directory (names only).
std::vector<std::string> FilesOf(unsigned b) {
    std::vector<std::string> files = plat::FindFiles((BookDir(b) + "/*").c_str());
    std::sort(files.begin(), files.end());
    return files;
}

// What is wrong with book b, one message each; games: the games its index holds.
std::vector<std::string> Findings(unsigned b, unsigned *games) {
    std::vector<std::string> found;
    const IndexFile f = ReadIndexFile(b);
    *games = 0;
    if (f.state == kBookDamaged) found.push_back(f.why);
    if (f.state != kBookDamaged) {
        if (!f.note.empty()) found.push_back(f.note);
        const size_t records = (f.bytes.size() - (size_t)kTitleBytes) / kRecordBytes;
        if (records > (size_t)kMaxBookGames)
            found.push_back(IndexPath(b) + " holds " + std::to_string(records) +
                            " records: only the first 500 are games of the book.");
        *games = RecordCount(f.bytes.size());
    }
    if (f.state == kNoBook && plat::IsDirectory(BookDir(b).c_str()))
        found.push_back(BookDir(b) + " has no index.");
    for (unsigned k = 0; k < *games; k++)
        if (!Exists(GamePath(b, k)))
            found.push_back(GamePath(b, k) + " is missing: game " + std::to_string(k) +
                            " of the index has no file.");
    for (const std::string &file : FilesOf(b)) {
        const std::string path = BookDir(b) + "/" + file;
        const int game = NumberOf(file, "game.");
        if (game >= 0 && (unsigned)game >= *games)
            found.push_back(path + " is no game of the index.");
        else if (file == "order.jnl" || (file.rfind("del", 0) == 0 && file.size() == 10))
            found.push_back(path + " is left from a change that was stopped: the next opening "
                                   "of the book finishes or undoes it.");
        else if (file == "write.tmp" || file == "rename.temp" || NumberOf(file, "sort.") >= 0)
            found.push_back(path + " is left from a change that was stopped.");
    }
    return found;
}

// The first free name for the old index: name.d01 .. name.d99.
std::string KeptIndexName(unsigned b) {
    for (int n = 1; n <= 99; n++) {
        char s[16];
        std::snprintf(s, sizeof s, "/name.d%02d", n);
        if (!Exists(BookDir(b) + s)) return BookDir(b) + s;
    }
    return "";
}

// The first game number from `from` up with no file; kMaxBookGames when there is none.
unsigned FreeNumber(unsigned b, unsigned from) {
    while (from < (unsigned)kMaxBookGames && Exists(GamePath(b, from))) from++;
    return from;
}

// The index record of the game file at path, read through the game reader: false when it is
// no game text.
bool RecordOf(const std::string &path, MY_FILE *rec) {
    GAME *gp = AllocGame();
    if (!gp || !LoadSystemGame(gp, path.c_str())) return false;
    *rec = MY_FILE{};
    CutText(rec->name, gp->subject, kNameChars);
    rec->middle_end = gp->middle_end;
    GameText(gp, 0, rec);
    FreeGame(gp);
    return true;
}

} // namespace

int CheckBooks(int argc, char **argv) {
    unsigned one = 0;
    if (argc > 1 || (argc == 1 && !Number(argv[0], kMaxBooks, &one)))
        return Fail("check: give no book or one book number");
    BooksLock lock(false); // what another program is writing is not taken for damage
    int problems = 0;
    for (unsigned b = argc ? one : 0; b < (argc ? one + 1 : (unsigned)kMaxBooks); b++) {
        if (ReadIndexFile(b).state == kNoBook && !plat::IsDirectory(BookDir(b).c_str())) {
            if (argc) return Fail("no book " + std::to_string(b));
            continue;
        }
        unsigned games;
        const std::vector<std::string> found = Findings(b, &games);
        for (const std::string &line : found) std::printf("%s\n", line.c_str());
        if (found.empty()) std::printf("%s: %u games, sound\n", BookDir(b).c_str(), games);
        problems += (int)found.size();
    }
    if (problems)
        return Fail(std::to_string(problems) + (problems > 1 ? " problems" : " problem") +
                    " found (xqbook repair BOOK mends a book)");
    return 0;
}

int RepairBook(int argc, char **argv) {
    unsigned b;
    if (argc != 1 || !Number(argv[0], kMaxBooks, &b)) return Fail("repair: give one book number");
    BooksLock lock(false);
    if (!plat::IsDirectory(BookDir(b).c_str())) return Fail("no book " + std::to_string(b));
    const std::string recovered = RecoverBook(b);
    if (!recovered.empty()) std::printf("%s\n", recovered.c_str());
    // The old index: its title, and its whole records (500 at most).
    std::string old;
    const long size = plat::FileSize(IndexPath(b).c_str());
    if (size > 0 && !ReadWhole(IndexPath(b), &old, kHugeIndex))
        return Fail("can not read " + IndexPath(b));
    std::string why;
    if (size > 0 && IndexState(b, &why) == kBookReadOnly) return Fail(why);
    std::string index = old.substr(0, (size_t)kTitleBytes);
    index.resize((size_t)kTitleBytes, '\0');
    const unsigned count = RecordCount(old.size());
    std::vector<uint16_t> from;
    std::vector<std::string> said;
    // What a stopped change left: a game kept under a passing name becomes a game file again.
    plat::Remove(BookTempPath(b).c_str());
    for (const std::string &file : FilesOf(b)) {
        if (file != "rename.temp" && NumberOf(file, "sort.") < 0) continue;
        const unsigned to = FreeNumber(b, count);
        const std::string path = BookDir(b) + "/" + file;
        if (to >= (unsigned)kMaxBookGames || !plat::Rename(path.c_str(), GamePath(b, to).c_str()))
            return Fail(path + " can not be made a game file again.");
    }
    // The records that have their game, then the game files outside the index.
    for (unsigned k = 0; k < count; k++) {
        MY_FILE rec;
        std::memcpy(&rec, old.data() + kTitleBytes + (size_t)kRecordBytes * k, sizeof rec);
        rec.name[kNameChars] = 0;
        if (!Exists(GamePath(b, k))) {
            said.push_back("game " + std::to_string(k) + " (" + Utf8(rec.name) +
                           ") has no file: its record is taken out.");
            continue;
        }
        from.push_back((uint16_t)k);
        index.append(reinterpret_cast<const char *>(&rec), sizeof rec);
    }
    mode = 1; // the games read are no games of a book's list
    for (unsigned m = count; m < (unsigned)kMaxBookGames; m++) {
        if (!Exists(GamePath(b, m))) continue;
        MY_FILE rec;
        if (!RecordOf(GamePath(b, m), &rec)) {
            char bad[16];
            std::snprintf(bad, sizeof bad, "/bad.%03u", m);
            const std::string kept = BookDir(b) + bad;
            if (Exists(kept) || !plat::Rename(GamePath(b, m).c_str(), kept.c_str()))
                return Fail(GamePath(b, m) + " is no game text and can not be put aside.");
            said.push_back(GamePath(b, m) + " is no game text: kept as " + kept + ".");
            continue;
        }
        said.push_back(GamePath(b, m) + " (" + Utf8(rec.name) + ") is taken into the index.");
        from.push_back((uint16_t)m);
        index.append(reinterpret_cast<const char *>(&rec), sizeof rec);
    }
    bool same_order = true;
    for (size_t i = 0; i < from.size(); i++) same_order = same_order && from[i] == i;
    if (same_order && index == old) {
        std::printf("%s: %zu games, sound: nothing to mend\n", BookDir(b).c_str(), from.size());
        return 0;
    }
    const std::string kept = KeptIndexName(b);
    if (!old.empty() && (kept.empty() || !WriteDirect(kept, old, &why)))
        return Fail("the old index can not be kept: nothing is mended");
    if (!ReorderBook(b, from, index, &why)) return Fail(why);
    for (const std::string &line : said) std::printf("%s\n", line.c_str());
    std::printf("%s: %zu games", BookDir(b).c_str(), from.size());
    if (!old.empty()) std::printf("; the old index is kept as %s", kept.c_str());
    std::printf("\n");
    return 0;
}
