// Changes to a whole book: deleting a game, sorting, and finishing an interrupted deletion.
// Files are renamed one by one, so each change keeps what it needs to undo itself (or to be
// finished after a kill) until the index has been written.
#include "gamelibrary/book_edit.h"

#include <cstdio>
#include <cstring>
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
    return WriteWhole(IndexPath(book), BookTempPath(book), f.bytes, why);
}

// The index of book with records a and b as game_name holds them.
bool WriteRecords(unsigned book, unsigned a, unsigned b, std::string *why) {
    IndexFile f = ReadIndexFile(book);
    size_t end = (size_t)kTitleBytes + (size_t)kRecordBytes * (a > b ? a : b) + kRecordBytes;
    if (f.state != kBookGood || f.bytes.size() < end) {
        *why = f.why.empty() ? IndexPath(book) + " is not as it was read." : f.why;
        return false;
    }
    for (unsigned r : {a, b})
        std::memcpy(f.bytes.data() + kTitleBytes + (size_t)kRecordBytes * r, &game_name[r],
                    kRecordBytes);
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

// Exchanges the files of games i and m through temp; on a failure what was done is undone.
bool SwapFiles(unsigned book, unsigned i, unsigned m, const std::string &temp) {
    const std::string gi = GamePath(book, i), gm = GamePath(book, m);
    const bool has_i = Exists(gi), has_m = Exists(gm);
    if (has_i && !Rename(gi, temp)) return false;
    if (has_m && !Rename(gm, gi)) {
        if (has_i) Rename(temp, gi);
        return false;
    }
    if (has_i && !Rename(temp, gm)) {
        if (has_m) Rename(gi, gm);
        Rename(temp, gi);
        return false;
    }
    return true;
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
    const unsigned n = total_item[0];
    for (unsigned i = 0; i + 1 < n; i++) {
        unsigned m = i;
        for (unsigned j = i + 1; j < n; j++)
            if (Before(sort_flag, j, m)) m = j;
        if (m == i) continue;
        if (!SwapFiles(book, i, m, temp)) {
            ShowError("Sort: rename");
            return 0;
        }
        name_temp = game_name[i];
        game_name[i] = game_name[m];
        game_name[m] = name_temp;
        std::string why;
        if (!WriteRecords(book, i, m, &why)) {
            game_name[m] = game_name[i];
            game_name[i] = name_temp;
            SwapFiles(book, i, m, temp);
            ShowError(why.c_str());
            return 0;
        }
    }
    return 1;
}

std::string RecoverBook(unsigned book) {
    std::string done;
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
