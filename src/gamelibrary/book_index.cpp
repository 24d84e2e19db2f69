// The books and their game index: searching the books, loading and writing an index, finding
// a name in the list shown, and the library's error line.
#include "gamelibrary/book_index.h"

#include <algorithm>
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

namespace {
bool index_dirty = false; // records of index_book kept back by index_deferred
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
    if (bytes->size() < (size_t)kTitleBytes) {
        bytes->assign((size_t)kTitleBytes, '\0');
        std::memcpy(bytes->data(), book_name[book].name, kTitleBytes);
    }
    return true;
}

} // namespace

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
    if (book_no < 0 || book_no >= kMaxBooks) return 0;
    if (!MakeBookDir()) return 0;
    std::string recovered = RecoverBook((unsigned)book_no);
    if (!recovered.empty()) InsertHistory(recovered.c_str(), 12);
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
    unsigned count = RecordCount(f.bytes.size());
    if (count > 0)
        std::memcpy(game_name, f.bytes.data() + kTitleBytes, (size_t)count * kRecordBytes);
    for (unsigned i = 0; i < count; i++) game_name[i].name[kNameChars] = 0; // 50 bytes at most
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
