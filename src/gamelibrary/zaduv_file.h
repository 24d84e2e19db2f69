// Interface of the opening-book file Z-Aduv.dat: its 18-byte records, opening and checking it,
// reading and writing one record, and holding the writes of one merge until they are complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "chinesetext/history.h"

struct GAME;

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
constexpr uint8_t kGbDisabled = 1;     // flag bit: the user switched the line off
constexpr uint8_t kGbGroup = 2;        // flag bit: one of two or more alternatives
constexpr int kGbMaxHand = 200;        // half-moves a book line holds at most

// A Z-Aduv line of the output history (len kZaduvLine): one book node of the view's listing.
struct GB_SCREEN {
    GAME *gp;       // the Z-Aduv view
    int32_t gb_len; // the file length when the line was made (a click on a stale line is refused)
    int32_t pos;    // the record's offset; 0 for a move not yet in the file
    char to_right;  // which half of the window: 0 left, 1 right
    GBITEM gi;      // a copy of the record
    int16_t indent; // indentation in characters
    int16_t branch; // branch number, shown after the depth
    int16_t deep;   // depth, shown as "%d.%d" with branch
    uint32_t games; // the opening explorer: games of the library that played the line's move
    uint8_t red, draw, black; // and their results in per cent
};
static_assert(sizeof(GB_SCREEN) <= sizeof(SCREEN::s), "a Z-Aduv line fits a history line");

extern const char *bigbook_path; // "Z-Aduv.dat"
extern FILE *bigbook_fp;         // the open file (for the whole run)
extern int32_t gb_len;           // the file's length: 18 x the number of records

// The lock of Z-Aduv.dat (the file Z-Aduv.lck beside it), held while a program merges into it,
// changes a record of it or mends it, so that two programs never write it at once. Taken again
// by its holder it only counts. False when another program holds it and wait is not set (a
// directory where no lock file can be made goes without one).
bool GBLock(bool wait);
void GBUnlock();
// What the client says when another program holds the lock.
constexpr const char *kZaduvBusy =
    "Z-Aduv.dat is being written by another program: try again soon.";

// Opens Z-Aduv.dat for update, or creates it with only the root when it is missing or empty.
// The file is checked first; a damaged one is kept under another name (Z-Aduv.d01, ...) and
// the sound part of it opened, with a message (while another program writes the file, what
// looks damaged is left alone: it may be a record being written). "Open: Z-Aduv" ends the
// program when it cannot be opened.
void OpenGBook();
// Closes and opens the file again (which also writes out what is buffered).
void ReOpenGBook();
// Reads Z-Aduv.dat for looking only: nothing is mended or written, no stream is kept. False
// when it is damaged, with what is damaged in why (GbRepairText).
bool GBOpenToRead(std::string *why);
// Records of the file its root does not reach (left by a merge stopped half way).
long GBUnreached();
// Writes the file anew with only the records its root reaches, in the order they stood, their
// links renumbered (a new file renamed over the old one); then opens it again. The records
// taken out; -1 when the new file cannot be written (the old one stays). Hold the lock.
long GBCompact();
// Reads the record at where into gi; returns its son.
int32_t GBRead(int32_t where, GBITEM *gi);
// Writes gi at where; a record at the end adds 18 to gb_len.
void GBWrite(int32_t where, const GBITEM *gi);
// Writes out what is buffered.
void GBFlush();
// The record's 18 bytes in the file's little-endian order, and back.
void PackGbItem(const GBITEM &gi, uint8_t out[18]);
void UnpackGbItem(const uint8_t in[18], GBITEM &gi);
// Records in the file (gb_len / 18).
inline int32_t GBRecords() {
    return gb_len / kGbItemSize;
}

// A merge's writes: after GBBegin they change the records in memory only; GBCommit writes the
// new records at the end of the file first, then the records that now link to them, then
// flushes, so a stop at any moment leaves no link to a record that is not there. GBRollback
// forgets them all; a savepoint lets the writes after it be forgotten alone. GBBegin within a
// merge's writes changes nothing and returns false (true when it began them).
bool GBBegin();
int GBSavepoint();
void GBRollbackTo(int savepoint);
void GBCommit();
void GBRollback();
bool GBInTransaction();
// Makes room in memory for that many more records (a batch that knows roughly what it adds).
void GBReserve(int32_t records);
// Records appended since GBBegin, not yet written.
int32_t GBHeldRecords();

// What the check of a file found and mended.
struct GbRepair {
    bool too_short = false; // a file of 1..17 bytes: no root record
    int partial = 0;        // bytes of an unfinished record at the end, cut off
    int past_end = 0;       // links to the record just past the end (a stopped write), cut
    int bad_links = 0;      // links to no record, to the middle of one, or back into the tree
    int false_links = 0;    // links to a record that another record's list holds, as its
                            // parent field says
    int parents = 0;        // parent offsets set to the record whose child list holds it
    long reached = 0;       // records reached from the root (the root not counted)
    bool Damaged() const {
        return too_short || partial || past_end || bad_links || false_links || parents;
    }
};
// The records of a file's bytes, checked: every link that does not lead to a record of its own
// (outside the file, not on a record's start, a second way to a record, a record with squares
// off the board, a record that its own parent field gives to another record whose list holds
// it) is cut, every reachable record's parent is the one whose list holds it. The walk visits
// every record at most once.
std::vector<GBITEM> CheckGbImage(const uint8_t *bytes, size_t n, GbRepair *repair);
// The text of what was mended ("" when nothing was).
std::string GbRepairText(const GbRepair &repair);
