// Interface of the output window's history: the 500 stored lines and how every Part adds a message.
#pragma once

#include <cstdint>

// One history line: text (or a structured record), colour, length or kind marker.
struct SCREEN {
    char s[82];
    uint8_t c;
    uint16_t len;
};
static_assert(sizeof(SCREEN) == 86, "SCREEN: 82 text bytes, colour, length (aligned)");

constexpr int kHistoryLines = 500;         // lines kept in the history
constexpr uint16_t kListingRow = 10000;    // len marker: a game listing row
constexpr uint16_t kZaduvLine = 10001;     // len marker: an opening-book line
constexpr uint16_t kRemarkPicture = 10002; // len marker: a standard remark picture
constexpr uint16_t kExplorerLine = 10003;  // len marker: a line of the opening explorer

extern SCREEN *output_history; // the history, index 0 oldest, 499 newest (501 records)
extern int oh;                 // number of lines in the history (500)
extern int OH;                 // text lines shown in the output window (26, 24 with ET)
extern int offset_oh;          // how many lines the view is scrolled back
extern int last_line_has_data; // 1 while the newest line is an unfinished server line
extern char no_echo_string;    // while set, lines are stored but not drawn

// While set, History hands each line to it instead of storing it (a listing built elsewhere).
extern void (*history_sink)(const SCREEN *s);

// Allocates the history (start-up); "Out of memory\n" when no memory.
void AllocateHistory();
// Adds a text as one or more lines in colour c.
void InsertHistory(const char *ss, int c);
// printf into send_buf, then InsertHistory.
void ArgHis(int c, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Stores one prepared line.
void History(const SCREEN *s);
