// The books and their game index: searching the books, loading and writing an index, finding
// a name in the list shown, and the library's error line.
#include "gamelibrary/book_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "gamelibrary/book_edit.h"
#include "platform/platform.h"
#include "shared/setup_data.h"

MY_FILE *book_name = nullptr;
MY_FILE *game_name = nullptr;
MY_FILE *name = nullptr;
char mode = 1;
int book_no = -1;
uint16_t total_item[2], choice[2], begin[2];
MY_FILE name_temp;
uint8_t book_state[kMaxBooks];
int index_book = -1;
void (*show_error_hook)(const char *s) = nullptr;
char last_error[128];
int index_deferred = 0;
void (*books_wait_hook)() = nullptr;
int index_reread = 0;
std::string index_notes;

namespace {
bool index_dirty = false;                 // records of index_book kept back by index_deferred
constexpr const char *kLockFile = "book.lck"; // the lock of the books, in the working directory
int lock_handle = -1;                     // the lock's handle while held (-2: none to be had)
int lock_count = 0;                       // how many times its holder took it
} // namespace

void AllocateBookTables() {
    if (book_name) return;
    book_name = static_cast<MY_FILE *>(Cfarmalloc(kMaxBooks, sizeof(MY_FILE)));
    game_name = static_cast<MY_FILE *>(Cfarmalloc(kMaxBookGames, sizeof(MY_FILE)));
    std::memset(book_name, 0, sizeof(MY_FILE) * kMaxBooks);
    std::memset(game_name, 0, sizeof(MY_FILE) * kMaxBookGames);
    name = book_name;
}

namespace {

// Makes the directory of book_no when it is missing; 0 (reported) when that fails.
int MakeBookDir() {
    std::string dir = BookDir((unsigned)book_no);
    if (plat::IsDirectory(dir.c_str()) || plat::MakeDir(dir.c_str())) return 1;
    ShowError("Can not Make Dir");
    return 0;
}

// The index of book as it stands, to be changed and written whole (at least its title); false
// (reported) for a damaged or read-only book.
bool BytesToWrite(unsigned book, std::string *bytes) {
    IndexFile f = ReadIndexFile(book);
    if (f.state == kBookDamaged || f.state == kBookReadOnly) {
        ShowError(f.why.c_str());
        return false;
    }
    *bytes = std::move(f.bytes);
    // A record cut short at the end is no record: the index is written without it.
    CutPartialRecord(bytes);
    if (bytes->size() < (size_t)kTitleBytes) {
        bytes->assign((size_t)kTitleBytes, '\0');
        std::memcpy(bytes->data(), book_name[book].name, kTitleBytes);
    }
    return true;
}

// The records of the index bytes into game_name (the rest of it cleared); their count.
unsigned TakeRecords(const std::string &bytes) {
    std::memset(game_name, 0, sizeof(MY_FILE) * kMaxBookGames);
    const unsigned count = RecordCount(bytes.size());
    if (count > 0)
        std::memcpy(game_name, bytes.data() + kTitleBytes, (size_t)count * kRecordBytes);
    for (unsigned i = 0; i < count; i++) game_name[i].name[kNameChars] = 0; // 50 bytes at most
    return count;
}

// The index of the shown list read again under the lock. True when the list still holds: the
// games shown are the first games of the index (those added after them join the list, and
// the empty slot stays the one after the last). False when the index changed otherwise: the
// list is read again.
bool ListStillHolds() {
    if (index_book < 0 || index_book >= kMaxBooks || index_dirty) return true;
    IndexFile f = ReadIndexFile((unsigned)index_book);
    const unsigned shown = total_item[0];
    const unsigned count = f.state == kBookDamaged ? 0 : RecordCount(f.bytes.size());
    bool same = f.state != kBookDamaged && count >= shown;
    for (unsigned i = 0; same && i < shown; i++) {
        MY_FILE r;
        std::memcpy(&r, f.bytes.data() + kTitleBytes + (size_t)kRecordBytes * i, sizeof r);
        r.name[kNameChars] = 0;
        same = std::memcmp(&r, &game_name[i], sizeof r) == 0;
    }
    if (same && count == shown) return true;
    const bool at_end = choice[0] >= shown;
    TakeRecords(f.bytes);
    total_item[0] = (uint16_t)count;
    index_reread = 1;
    if (same) {
        if (at_end) choice[0] = (uint16_t)count;
        return true;
    }
    if (choice[0] > count) choice[0] = (uint16_t)count;
    if (begin[0] > choice[0]) begin[0] = choice[0];
    return false;
}

} // namespace

int LockBooks(bool check_list) {
    if (lock_count > 0) {
        lock_count++;
        return 1;
    }
    int h = plat::LockFile(kLockFile, false);
    if (h == -1 && books_wait_hook) {
        books_wait_hook();
        h = plat::LockFile(kLockFile, true);
    }
    if (h == -1) {
        ShowError(kBooksBusy);
        return 0;
    }
    lock_handle = h; // -2: no lock can be had here, and none is needed by anyone else either
    lock_count = 1;
    if (check_list && !ListStillHolds()) {
        UnlockBooks();
        char s[128];
        std::snprintf(s, sizeof s,
                      "book.%03d was changed by another program: read again, nothing changed.",
                      index_book);
        ShowError(s);
        return 0;
    }
    return 1;
}

int TryLockBooks() {
    if (lock_count > 0) {
        lock_count++;
        return 1;
    }
    const int h = plat::LockFile(kLockFile, false);
    if (h == -1) return 0;
    lock_handle = h;
    lock_count = 1;
    return 1;
}

void UnlockBooks() {
    if (lock_count == 0 || --lock_count > 0) return;
    plat::UnlockFile(lock_handle);
    lock_handle = -1;
}

void SearchBook() {
    AllocateBookTables();
    std::memset(book_name, 0, sizeof(MY_FILE) * kMaxBooks);
    std::memset(book_state, 0, sizeof book_state);
    book_no = 0;
    total_item[1] = 0;
    int highest = -1;
    for (int i = 0; i < kMaxBooks; i++) {
        IndexFile f = ReadIndexFile((unsigned)i);
        if (f.state == kNoBook) continue;
        size_t n = std::min<size_t>(f.bytes.size(), kTitleBytes);
        std::memcpy(book_name[i].name, f.bytes.data(), n);
        book_name[i].name[kNameChars] = 0;
        book_state[i] = f.state;
        if (f.state == kBookDamaged) InsertHistory(f.why.c_str(), 12);
        if (!f.note.empty()) InsertHistory(f.note.c_str(), 12);
        highest = i;
    }
    // Every number up to the highest book is an item, so that books after a gap are reached;
    // an item without a book becomes one when it is opened.
    if (highest >= 0) {
        book_no = highest;
        total_item[1] = (uint16_t)(highest + 1);
    }
    begin[1] = 0;
    choice[1] = (uint16_t)book_no;
    if (book_no >= kListRows) begin[1] = (uint16_t)(book_no - kListRows);
    if (highest < 0) {
        char m = mode;
        mode = 1;
        SaveIndex(choice[1]);
        mode = m;
    }
}

int LoadIndex() {
    AllocateBookTables();
    std::memset(game_name, 0, sizeof(MY_FILE) * kMaxBookGames);
    total_item[0] = 0;
    choice[0] = begin[0] = 0;
    index_book = -1;
    index_notes.clear();
    if (book_no < 0 || book_no >= kMaxBooks) return 0;
    if (!MakeBookDir()) return 0;
    // A change another program left half done is finished (or undone) here, unless a program
    // is writing the books now: that may be the very change, still going on.
    if (TryLockBooks()) {
        std::string recovered = RecoverBook((unsigned)book_no);
        UnlockBooks();
        if (!recovered.empty()) {
            InsertHistory(recovered.c_str(), 12);
            index_notes += recovered + "\n";
        }
    }
    IndexFile f = ReadIndexFile((unsigned)book_no);
    if (f.state == kNoBook) { // a new book: its title first
        char m = mode;
        mode = 1;
        SaveIndex(choice[1]);
        mode = m;
        f = ReadIndexFile((unsigned)book_no);
    }
    book_state[book_no] = f.state;
    if (f.state == kNoBook) return 0;
    if (f.state == kBookDamaged) {
        ShowError(f.why.c_str());
        return 0;
    }
    if (!f.note.empty()) {
        InsertHistory(f.note.c_str(), 12);
        // The error line holds 80 characters: the short form there.
        char s[96];
        std::snprintf(s, sizeof s, "%s ends in a record cut short: %u whole records are read.",
                      IndexPath((unsigned)book_no).c_str(), RecordCount(f.bytes.size()));
        ShowError(s);
        index_notes += f.note + "\n";
    }
    const unsigned count = TakeRecords(f.bytes);
    total_item[0] = (uint16_t)count;
    index_book = book_no;
    if (setup.book_no == (int)choice[1] && setup.game_no >= 0 && (int)count > setup.game_no) {
        choice[0] = (uint16_t)setup.game_no;
        if (setup.game_no > 10) begin[0] = (uint16_t)(setup.game_no - 10);
    } else if (count >= (unsigned)kListRows) {
        begin[0] = (uint16_t)(count - 14);
        choice[0] = (uint16_t)count;
    }
    return 1;
}

int BookWritable() {
    if (book_no < 0 || book_no >= kMaxBooks) return 0;
    std::string why;
    uint8_t state = IndexState((unsigned)book_no, &why);
    if (state == kBookDamaged || state == kBookReadOnly) {
        ShowError(why.c_str());
        return 0;
    }
    return 1;
}

int FlushIndex() {
    if (!index_dirty) return 1;
    index_dirty = false;
    if (index_book < 0) return 0;
    BooksLock lock(false);
    if (!lock.held) return 0;
    std::string bytes;
    if (!BytesToWrite((unsigned)index_book, &bytes)) return 0;
    const size_t end = (size_t)kTitleBytes + (size_t)kRecordBytes * total_item[0];
    if (bytes.size() < end) bytes.resize(end, '\0');
    std::memcpy(bytes.data() + kTitleBytes, game_name, (size_t)kRecordBytes * total_item[0]);
    std::string why;
    if (!WriteWhole(IndexPath((unsigned)index_book), BookTempPath((unsigned)index_book), bytes,
                    &why)) {
        ShowError(why.c_str());
        return 0;
    }
    return 1;
}

int SaveIndex(unsigned where) {
    if (where >= (unsigned)kMaxBookGames) return 0;
    if (book_no < 0 || book_no >= kMaxBooks || !name) return 0;
    if (index_deferred && mode == 0 && book_no == index_book) {
        index_dirty = true;
        if (where == total_item[0]) total_item[0]++;
        return 1;
    }
    if (!MakeBookDir()) return 0;
    BooksLock lock(false);
    if (!lock.held) return 0;
    std::string bytes;
    if (!BytesToWrite((unsigned)book_no, &bytes)) return 0;
    if (mode == 1) {
        std::memcpy(bytes.data(), book_name[where].name, kTitleBytes);
    } else {
        size_t at = (size_t)kTitleBytes + (size_t)kRecordBytes * where;
        if (bytes.size() < at + kRecordBytes) bytes.resize(at + kRecordBytes, '\0');
        std::memcpy(bytes.data() + at, &game_name[where], kRecordBytes);
    }
    std::string why;
    if (!WriteWhole(IndexPath((unsigned)book_no), BookTempPath((unsigned)book_no), bytes, &why)) {
        ShowError(why.c_str());
        return 0;
    }
    if (mode == 1 && book_state[book_no] == kNoBook) book_state[book_no] = kBookGood;
    if (where == total_item[(int)mode]) total_item[(int)mode]++;
    return 1;
}

int FindName(const char *str, uint16_t *no) {
    if (!str || !*str) {
        ShowError("No Target Name!");
        return 0;
    }
    int count = 0;
    *no = 0xFFFF;
    const int m = mode;
    for (unsigned i = 0; i < total_item[m]; i++) {
        if (std::strncmp(name[i].name, str, kTitleBytes) != 0) continue;
        count++;
        if (*no != choice[m]) *no = (uint16_t)i;
    }
    return count;
}

void ShowError(const char *s) {
    if (*s) CutText(last_error, s, sizeof last_error - 1);
    if (show_error_hook) {
        show_error_hook(s);
        return;
    }
    HideMouse();
    setfillstyle(1, 0);
    bar(0, 402, MaxX, 418);
    ShowString(0, 402, s, 12);
    if (*s) Beep();
    ShowMouse();
}
