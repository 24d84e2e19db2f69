// Test helpers of the game library: index files built byte by byte from their layout (51-byte
// title, 62-byte records), and the library's list state reset between tests.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "common/child_process.h"
#include "gamelibrary/book_index.h"
#include "printsetup/setup_record.h"

// The 51 title bytes: the text, a zero byte, then zeros (or fill) up to 51.
inline std::string TitleBytes(const std::string &text, char fill = 0) {
    std::string s = text;
    s.push_back(0);
    s.resize(51, fill);
    return s;
}

// One 62-byte record: name (51 bytes), middle_end, the two moves' eight bytes, reserve.
inline std::string RecordBytes(const std::string &game, int middle_end = 0,
                               std::initializer_list<int> moves = {}, int reserve0 = 0,
                               int reserve1 = 0) {
    std::string s = TitleBytes(game);
    s.push_back((char)middle_end);
    std::string m(8, '\0');
    int i = 0;
    for (int b : moves) m[(size_t)i++] = (char)b;
    s += m;
    s.push_back((char)reserve0);
    s.push_back((char)reserve1);
    return s;
}

// prefix followed by the number i ("g" and 3: "g3").
inline std::string Numbered(const char *prefix, int i) {
    std::string s = prefix;
    s += std::to_string(i);
    return s;
}

// An index of a title and n records named "g0", "g1", ...
inline std::string IndexOf(const std::string &title, int n) {
    std::string s = TitleBytes(title);
    for (int i = 0; i < n; i++) s += RecordBytes(Numbered("g", i));
    return s;
}

// Makes book.NNN with the given index bytes.
inline void MakeBook(unsigned book, const std::string &index) {
    std::string dir = BookDir(book);
    std::filesystem::create_directories(dir);
    WriteFile(dir + "/name", index);
}

inline std::string IndexBytes(unsigned book) {
    return ReadFile(BookDir(book) + "/name");
}

// The list state as at start-up: book list current, books not searched, settings zero.
inline void ResetLibrary() {
    AllocateBookTables();
    mode = 1;
    book_no = -1;
    index_book = -1;
    name = book_name;
    for (int m = 0; m < 2; m++) total_item[m] = choice[m] = begin[m] = 0;
    std::memset(book_name, 0, sizeof(MY_FILE) * kMaxBooks);
    std::memset(game_name, 0, sizeof(MY_FILE) * kMaxBookGames);
    std::memset(&setup, 0, sizeof setup);
}

// Opens book b as the book manager does: the game list current.
inline int OpenBook(unsigned b) {
    book_no = (int)b;
    choice[1] = (uint16_t)b;
    mode = 0;
    int r = LoadIndex();
    name = game_name;
    return r;
}

// Graphics (headless), the history, the five game records all free, the piece glyphs, the
// book tables and the list state reset; the current directory a fresh temporary one (left
// with LeaveTempDir). The pointer at (100, 200), no button tracked.
void ResetGames();
// The game text of lines, each ended by CR LF.
std::string TextOf(std::initializer_list<std::string> lines);
