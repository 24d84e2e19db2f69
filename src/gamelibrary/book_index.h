// Interface of the books and their game index: the two tables that mirror the index files,
// the state of the book manager's two lists, and the library's error line.
#pragma once

#include <cstdint>
#include <string>

#include "gamelibrary/book_files.h"

extern MY_FILE *book_name; // one record per book number: only the title is used
extern MY_FILE *game_name; // the index of the current book
extern MY_FILE *name;      // the table of the list shown: book_name or game_name
extern char mode;          // 1 while the book list is shown, 0 while the game list is
extern int book_no;        // the current book; -1 until the books have been searched
// Per list (index by mode): number of items, the chosen item (total_item: the empty slot
// after the last), the item in the first visible row.
extern uint16_t total_item[2], choice[2], begin[2];
extern MY_FILE name_temp;                      // scratch record of renaming and sorting
extern uint8_t book_state[kMaxBooks];          // what SearchBook and LoadIndex found (BookState)
extern int index_book;                         // the book whose index game_name holds, -1 none
extern void (*show_error_hook)(const char *s); // set: takes the error line's text instead
extern char last_error[128]; // the last message of the library (error line or history)
// Set while many games are stored at once: SaveIndex of the game list keeps the records in
// game_name only, and FlushIndex writes them all (a kill before leaves the book as it was).
extern int index_deferred;

constexpr int kListRows = 15; // rows of a list shown at once

// Start-up: the two tables of 500 records.
void AllocateBookTables();
// Rebuilds book_name and the book list from the disk; creates book.000 when there is no
// book. A damaged book is reported and kept out of use; gaps in the numbers stay items.
void SearchBook();
// What the last LoadIndex said of its book in the history (a change that was stopped mended, a
// record cut short), one message a line.
extern std::string index_notes;
// Loads the index of book_no into game_name and sets up the game list: 1 done; 0 when the
// book is damaged or its directory can not be made (reported on the error line).
int LoadIndex();
// Writes record where of the list shown back to the index of book_no (500: nothing); 1
// when written, 0 when refused (reported on the error line).
int SaveIndex(unsigned where);
// Writes the records kept back while index_deferred was set; 1 when written or none waited.
int FlushIndex();
// Items of the current list named exactly str; no: the choice when it has the name, else
// the last such item (0xFFFF when none). An empty str is refused with "No Target Name!".
int FindName(const char *str, uint16_t *no);
// Shows s on the library's error line (y 402 to 418) in colour 12 with a beep; "" clears it.
void ShowError(const char *s);
// 1 when book_no may be written; otherwise shows why on the error line and gives 0.
int BookWritable();

// The lock of the books (the file book.lck in the working directory), held while a program
// writes an index or a game file of any book, so that two programs never write books at once.
// Taken again by its holder it only counts. When another program holds it: with
// books_wait_hook set the hook is called and the lock waited for, otherwise kBooksBusy is
// shown on the error line and 0 given (a directory where no lock file can be made goes
// without one). With check_list, the index of the book whose games are shown is read again
// under the lock: games another program added are taken into the list; when it changed
// otherwise the list is read again (index_reread set), the lock given up and 0 given.
int LockBooks(bool check_list);
void UnlockBooks();
// Takes the lock only when it is free now (nothing said): 1 when held.
int TryLockBooks();
extern void (*books_wait_hook)(); // set (xqbook): called before waiting for the lock
extern int index_reread;          // set when LockBooks read the shown list again
// What the client says when another program holds the lock.
constexpr const char *kBooksBusy =
    "The books are being written by another program: try again soon.";

// Holds the lock of the books for a scope (held: whether it was had).
struct BooksLock {
    explicit BooksLock(bool check_list) : held(LockBooks(check_list)) {}
    ~BooksLock() {
        if (held) UnlockBooks();
    }
    BooksLock(const BooksLock &) = delete;
    BooksLock &operator=(const BooksLock &) = delete;
    int held;
};
