// Interface of the opening-book file Z-Aduv.dat: its 18-byte records, opening it, and reading
// and writing one record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
// One record of Z-Aduv.dat: a move from its parent's position (the record at 0 is the root).
struct GBITEM {
    uint8_t from;    // from-square of the move, 0..89
    uint8_t to;      // to-square of the move
    uint8_t hand_no; // moves played before this one
    int32_t parent;  // offset of the parent record (0: the root)
    int32_t son;     // offset of the first child record; 0: none
    int32_t sibling; // offset of the next alternative at the same position; 0: none
    int16_t score;   // value for the side that made the move; -30000 until valued
    uint8_t flag;    // bit 0 disabled by the user; bit 1 one of two or more alternatives
};
#pragma pack(pop)
static_assert(sizeof(GBITEM) == 18);
static_assert(offsetof(GBITEM, parent) == 3);
static_assert(offsetof(GBITEM, son) == 7);
static_assert(offsetof(GBITEM, sibling) == 11);
static_assert(offsetof(GBITEM, score) == 15);
static_assert(offsetof(GBITEM, flag) == 17);

constexpr int kGbItemSize = 18;        // bytes of one record
constexpr int16_t kGbNoScore = -30000; // the score of a record not yet valued

extern const char *bigbook_path; // "Z-Aduv.dat"
extern FILE *bigbook_fp;         // the open file (for the whole run)
extern int32_t gb_len;           // the file's length: 18 x the number of records

// Opens Z-Aduv.dat for update, or creates it with only the root when it is missing or shorter
// than 12 bytes; "Open: Z-Aduv" ends the program when it cannot be opened.
void OpenGBook();
// Closes and opens the file again (which also writes out what is buffered).
void ReOpenGBook();
// Reads the record at where into gi; returns its son.
int32_t GBRead(int32_t where, GBITEM *gi);
// Writes gi at where; a record at or beyond the end adds 18 to gb_len.
void GBWrite(int32_t where, const GBITEM *gi);
// The record's 18 bytes in the file's little-endian order, and back.
void PackGbItem(const GBITEM &gi, uint8_t out[18]);
void UnpackGbItem(const uint8_t in[18], GBITEM &gi);
