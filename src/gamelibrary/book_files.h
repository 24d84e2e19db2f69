// Interface of the files of a book: the index record, the paths, reading an index whole and
// writing a file whole through a temporary file. No screen: the client and xqbook share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gamemodel/game_record.h"

#pragma pack(push, 1)
// One index record: a game's name and a digest of its opening (in the book table, a title).
struct MY_FILE {
    char name[51];      // zero-terminated text of at most 50 bytes (Big5 allowed)
    int8_t middle_end;  // not 0: the game starts from a set-up position
    MOVE move[2];       // the first two move entries in storage order; zero where there are none
    uint8_t reserve[2]; // zero in records made here; kept as read otherwise
};
#pragma pack(pop)
static_assert(sizeof(MY_FILE) == 62);
static_assert(offsetof(MY_FILE, middle_end) == 51);
static_assert(offsetof(MY_FILE, move) == 52);
static_assert(offsetof(MY_FILE, reserve) == 60);

constexpr int kMaxBooks = 500;             // book numbers 000..499
constexpr int kMaxBookGames = 500;         // game numbers 000..499 of a book
constexpr long kTitleBytes = 51;           // the title at the start of an index file
constexpr long kRecordBytes = 62;          // one MY_FILE after the title
constexpr size_t kNameChars = 50;          // text bytes of a title or a game name
constexpr long kIndexReadLimit = 1L << 20; // a longer index file is taken as damaged

// What an index file was found to be.
enum BookState : uint8_t {
    kNoBook = 0,       // no index file, or an empty one
    kBookGood = 1,     // read and written
    kBookReadOnly = 2, // read, never written
    kBookDamaged = 3,  // shorter than a title, or too long: skipped
};

// An index file as read.
struct IndexFile {
    uint8_t state = kNoBook;
    std::string bytes; // the whole file (what could be read of it)
    std::string why;   // for a damaged or read-only book: the message
    std::string note;  // bytes after the last whole record (left out): what is said of them
};

// "book.NNN", "book.NNN/name", "book.NNN/game.MMM" and the book's temporary file (the
// platform takes '/' or '\\'; messages show these paths as they are).
std::string BookDir(unsigned book);
std::string IndexPath(unsigned book);
std::string GamePath(unsigned book, unsigned game);
std::string BookTempPath(unsigned book);

// Reads the index of a book and says what it is. Bytes after the last whole record (a record
// cut short) are no record: they stay in bytes, and note says so.
IndexFile ReadIndexFile(unsigned book);
// The note of an index of the given length with bytes after its last whole record; "" when
// there are none.
std::string PartialRecordNote(unsigned book, size_t length);
// Cuts the bytes after the last whole record off an index's bytes (they are no record).
void CutPartialRecord(std::string *bytes);
// What the index of a book is, from its length and attributes alone (no reading); why is
// set for a damaged or read-only one.
uint8_t IndexState(unsigned book, std::string *why);
// Games an index of the given length holds: (length - 51) / 62, at most 500; 0 below 51.
unsigned RecordCount(size_t length);
// Writes bytes as the whole content of path: first into temp, then renamed over path, so
// that path holds either its old or its new content whatever happens. False with why set.
bool WriteWhole(const std::string &path, const std::string &temp, const std::string &bytes,
                std::string *why);
// Reads the whole file at path into out; false when it can not be read or is longer than
// limit bytes.
bool ReadWhole(const std::string &path, std::string *out, long limit);
// Writes bytes as the content of path straight away (for a file no book refers to yet); a
// write that fails removes what it made, so no empty or half file stays.
bool WriteDirect(const std::string &path, const std::string &bytes, std::string *why);
// Copies at most max bytes of src into dst and terminates it, never splitting a Big5
// character (a byte of 0x80 or more and the byte after it).
void CutText(char *dst, const char *src, size_t max);
// Length of the longest start of s, at most max bytes, that ends on a whole character.
size_t WholeLength(const char *s, size_t max);
