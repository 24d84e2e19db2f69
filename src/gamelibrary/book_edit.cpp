// Changes to a whole book: deleting a game, sorting, and finishing an interrupted deletion.
// Files are renamed one by one, so each change keeps what it needs to undo itself (or to be
// finished after a kill) until the index has been written.
#include "gamelibrary/book_edit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "gamelibrary/book_index.h"
#include "platform/platform.h"

namespace {

// The deleted game's file, kept until the index is written: "delK.N" for game K of N.
std::string AsidePath(unsigned book, unsigned k, unsigned n) {
    char s[24];
    std::snprintf(s, sizeof s, "/del%03u.%03u", k, n);
    return BookDir(book) + s;
}

bool Exists(const std::string &path) {
    return plat::Exists(path.c_str());
}

bool Rename(const std::string &from, const std::string &to) {
    return plat::Rename(from.c_str(), to.c_str());
}

// The index of book without record k.
bool WriteWithout(unsigned book, unsigned k, std::string *why) {
    IndexFile f = ReadIndexFile(book);
    size_t at = (size_t)kTitleBytes + (size_t)kRecordBytes * k;
    if (f.state != kBookGood || f.bytes.size() < at + kRecordBytes) {
        *why = f.why.empty() ? IndexPath(book) + " is not as it was read." : f.why;
        return false;
    }
    f.bytes.erase(at, kRecordBytes);
    CutPartialRecord(&f.bytes); // a record cut short at the end is written no more
    return WriteWhole(IndexPath(book), BookTempPath(book), f.bytes, why);
}

// Key of a record for the sort by move: the first (or second) move's piece and target.
int MoveKey(const MY_FILE &r, int k) {
    return r.move[k].f_pce * 128 + r.move[k].t_pos;
}

// True when record j goes before record m.
bool Before(int sort_flag, unsigned j, unsigned m) {
    const MY_FILE &a = game_name[j], &b = game_name[m];
    if (sort_flag == kSortByName) return std::strcmp(a.name, b.name) < 0;
    if (MoveKey(a, 0) != MoveKey(b, 0)) return MoveKey(a, 0) > MoveKey(b, 0);
    return MoveKey(a, 1) > MoveKey(b, 1);
}

// The journal of a change of order: "XQORDER1", the number of games n (2 bytes, low first),
// for each new place the number of the game file it takes (2 bytes each), then the new index.
constexpr char kJournalMagic[] = "XQORDER1";
constexpr size_t kMagicBytes = 8;

std::string JournalPath(unsigned book) {
    return BookDir(book) + "/order.jnl";
}

// Where game file `place` waits while the order changes: "sort.MMM".
std::string WaitingPath(unsigned book, unsigned place) {
    char s[16];
    std::snprintf(s, sizeof s, "/sort.%03u", place);
    return BookDir(book) + s;
}

std::string JournalBytes(const std::vector<uint16_t> &from, const std::string &index) {
    std::string j(kJournalMagic, kMagicBytes);
    j.push_back((char)(from.size() & 0xFF));
    j.push_back((char)(from.size() >> 8));
    for (uint16_t f : from) {
        j.push_back((char)(f & 0xFF));
        j.push_back((char)(f >> 8));
    }
    return j + index;
}

// The journal read back: false when it is none of ours (or cut short).
bool ReadJournal(const std::string &bytes, std::vector<uint16_t> *from, std::string *index) {
    if (bytes.size() < kMagicBytes + 2 || bytes.compare(0, kMagicBytes, kJournalMagic) != 0)
        return false;
    auto word = [&](size_t at) {
        return (unsigned)(uint8_t)bytes[at] | (unsigned)(uint8_t)bytes[at + 1] << 8;
    };
    const unsigned n = word(kMagicBytes);
    const size_t head = kMagicBytes + 2 + 2 * (size_t)n;
    if (n > (unsigned)kMaxBookGames || bytes.size() < head + kTitleBytes) return false;
    std::vector<bool> seen(kMaxBookGames, false);
    from->clear();
    for (unsigned i = 0; i < n; i++) {
        const unsigned f = word(kMagicBytes + 2 + 2 * (size_t)i);
        if (f >= (unsigned)kMaxBookGames || seen[f]) return false;
        seen[f] = true;
        from->push_back((uint16_t)f);
    }
    *index = bytes.substr(head);
    return true;
}

// The files waiting as sort.MMM go to their new numbers (the new index is written).
bool Finish(unsigned book, const std::vector<uint16_t> &from) {
    bool ok = true;
    for (unsigned i = 0; i < from.size(); i++) {
        if (from[i] == i || !Exists(WaitingPath(book, i))) continue;
        if (!Rename(WaitingPath(book, i), GamePath(book, i))) ok = false;
        if (reorder_step_hook) reorder_step_hook();
    }
    return ok;
}

// The files waiting as sort.MMM go back to their old numbers (the old index stands).
bool Undo(unsigned book, const std::vector<uint16_t> &from) {
    bool ok = true;
    for (unsigned i = 0; i < from.size(); i++)
        if (from[i] != i && Exists(WaitingPath(book, i)) &&
            !Rename(WaitingPath(book, i), GamePath(book, from[i])))
            ok = false;
    return ok;
}

} // namespace

int DeleteGame() {
    if (total_item[0] == 0 || choice[0] >= total_item[0] || book_no < 0) return 0;
    if (!BookWritable()) return 0;
    BooksLock lock(true);
    if (!lock.held) return 0;
    const unsigned n = total_item[0], k = choice[0];
    const unsigned book = (unsigned)book_no;
    const std::string aside = AsidePath(book, k, n);
    if (Exists(aside)) plat::Remove(aside.c_str()); // left by an earlier run that had finished
    // An empty game file is a game file: existence, not content, decides.
    const bool had = Exists(GamePath(book, k));
    std::vector<bool> moved(n, false); // game i+1 renamed to game i
    auto undo = [&](unsigned upto) {
        for (unsigned j = upto; j-- > k;)
            if (moved[j]) Rename(GamePath(book, j), GamePath(book, j + 1));
        if (had) Rename(aside, GamePath(book, k));
    };
    if (had && !Rename(GamePath(book, k), aside)) {
        ShowError("Error in delete game.");
        return 0;
    }
    for (unsigned i = k; i + 1 < n; i++) {
        if (!Exists(GamePath(book, i + 1))) continue;
        if (!Rename(GamePath(book, i + 1), GamePath(book, i))) {
            undo(i);
            ShowError("Error in delete game.");
            return 0;
        }
        moved[i] = true;
    }
    std::string why;
    if (!WriteWithout(book, k, &why)) {
        undo(n - 1);
        ShowError(why.c_str());
        return 0;
    }
    plat::Remove(aside.c_str());
    std::memmove(&game_name[k], &game_name[k + 1], sizeof(MY_FILE) * (n - 1 - k));
    std::memset(&game_name[n - 1], 0, sizeof(MY_FILE));
    total_item[0] = (uint16_t)(n - 1);
    if (begin[0] > total_item[0]) begin[0] = total_item[0];
    if (choice[0] > total_item[0]) choice[0] = total_item[0];
    return 1;
}

void (*reorder_step_hook)() = nullptr;

bool ReorderBook(unsigned book, const std::vector<uint16_t> &from, const std::string &index,
                 std::string *why) {
    if (!WriteWhole(JournalPath(book), BookTempPath(book), JournalBytes(from, index), why))
        return false;
    if (reorder_step_hook) reorder_step_hook();
    // Every game that moves waits under its new number first...
    for (unsigned i = 0; i < from.size(); i++) {
        if (from[i] == i || !Exists(GamePath(book, from[i]))) continue;
        if (!Rename(GamePath(book, from[i]), WaitingPath(book, i))) {
            Undo(book, from);
            plat::Remove(JournalPath(book).c_str());
            *why = "Sort: rename";
            return false;
        }
        if (reorder_step_hook) reorder_step_hook();
    }
    // ...then the index in one step, then the games take their numbers.
    if (!WriteWhole(IndexPath(book), BookTempPath(book), index, why)) {
        Undo(book, from);
        plat::Remove(JournalPath(book).c_str());
        return false;
    }
    if (reorder_step_hook) reorder_step_hook();
    if (!Finish(book, from)) {
        // The journal stays: the next opening finishes the renaming.
        *why = "Sort: rename";
        return false;
    }
    plat::Remove(JournalPath(book).c_str());
    return true;
}

int SortBook(int sort_flag) {
    if (book_no < 0 || !BookWritable()) return 0;
    BooksLock lock(true);
    if (!lock.held) return 0;
    const unsigned book = (unsigned)book_no;
    const std::string temp = BookDir(book) + "/rename.temp";
    if (Exists(temp)) {
        // It holds a game of a sort that was stopped: it stays until the user looks at it.
        ShowError((temp + " is left from a sort that was stopped: kept, not sorted.").c_str());
        return 0;
    }
    if (Exists(JournalPath(book))) {
        ShowError((JournalPath(book) + " is left from a change that was stopped: kept, not sorted.")
                      .c_str());
        return 0;
    }
    const unsigned n = total_item[0];
    // The order of a selection sort, worked out in memory first.
    std::vector<uint16_t> from(n);
    for (unsigned i = 0; i < n; i++) from[i] = (uint16_t)i;
    const std::vector<MY_FILE> kept(game_name, game_name + n);
    for (unsigned i = 0; i + 1 < n; i++) {
        unsigned m = i;
        for (unsigned j = i + 1; j < n; j++)
            if (Before(sort_flag, j, m)) m = j;
        if (m == i) continue;
        std::swap(game_name[i], game_name[m]);
        std::swap(from[i], from[m]);
    }
    bool moved = false;
    for (unsigned i = 0; i < n; i++) moved = moved || from[i] != i;
    if (!moved) return 1;
    IndexFile f = ReadIndexFile(book);
    std::string index = f.bytes;
    CutPartialRecord(&index);
    if (f.state != kBookGood || index.size() < (size_t)kTitleBytes + (size_t)kRecordBytes * n) {
        std::copy(kept.begin(), kept.end(), game_name);
        ShowError((f.why.empty() ? IndexPath(book) + " is not as it was read." : f.why).c_str());
        return 0;
    }
    for (unsigned i = 0; i < n; i++)
        std::memcpy(index.data() + kTitleBytes + (size_t)kRecordBytes * i,
                    f.bytes.data() + kTitleBytes + (size_t)kRecordBytes * from[i], kRecordBytes);
    std::string why;
    if (!ReorderBook(book, from, index, &why)) {
        // With the journal left the new order stands (the next opening finishes it);
        // otherwise nothing changed.
        if (!Exists(JournalPath(book))) std::copy(kept.begin(), kept.end(), game_name);
        ShowError(why.c_str());
        return 0;
    }
    return 1;
}

std::string RecoverBook(unsigned book) {
    std::string done;
    std::string journal;
    if (Exists(JournalPath(book)) && ReadWhole(JournalPath(book), &journal, kIndexReadLimit * 2)) {
        std::vector<uint16_t> from;
        std::string index;
        if (!ReadJournal(journal, &from, &index))
            return JournalPath(book) + " is no journal of a change of order: kept as it is.";
        // The new index written: the renaming is finished; not yet: the games go back.
        IndexFile f = ReadIndexFile(book);
        const bool written = f.bytes == index;
        if (!(written ? Finish(book, from) : Undo(book, from)))
            return "The change of order of " + BookDir(book) + " that was stopped can not be " +
                   (written ? "finished" : "undone") + ": a file is in the way.";
        plat::Remove(JournalPath(book).c_str());
        done = "The sort of " + BookDir(book) + " that was stopped is " +
               (written ? "finished." : "undone.");
    }
    for (const std::string &file : plat::FindFiles((BookDir(book) + "/del???.???").c_str())) {
        unsigned k, n;
        if (std::sscanf(file.c_str(), "del%3u.%3u", &k, &n) != 2 || k >= n) continue;
        const std::string aside = BookDir(book) + "/" + file;
        IndexFile f = ReadIndexFile(book);
        if (f.state != kBookGood) break;
        const unsigned count = RecordCount(f.bytes.size());
        std::string why;
        if (count == n) {
            // Stopped before the index was written: the renaming goes on, then the index.
            for (unsigned i = k; i + 1 < n; i++)
                if (!Exists(GamePath(book, i)) && Exists(GamePath(book, i + 1)))
                    Rename(GamePath(book, i + 1), GamePath(book, i));
            if (!WriteWithout(book, k, &why)) return why;
        } else if (count != n - 1) {
            continue; // not this book's deletion: left as it is
        }
        plat::Remove(aside.c_str());
        done = "The deletion of game " + std::to_string(k) + " in " + BookDir(book) +
               " that was stopped is finished.";
    }
    return done;
}
