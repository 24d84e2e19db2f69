// Interface of the standard remarks with their scores: the table, the lookups both ways, their
// display, the Score-Remark manager and the "Note" button.
#pragma once

#include <cstdint>

#include "chinesetext/history.h"
#include "gamemodel/game_record.h"

// One standard remark: its text (the marker "@*" and Big5) and its score.
struct REM_SCORE {
    const char *rem;
    int16_t score;
};

// A history line of a standard remark drawn from its image (len kRemarkPicture).
struct STD_REMARK {
    int x;     // pixel column of the picture
    int index; // the remark's k, 0..12
    int color;
};
static_assert(sizeof(STD_REMARK) <= sizeof(SCREEN::s), "a picture record fits a history line");

constexpr int kStdRemarks = 13;          // the standard remarks; entry 13 ends the table
constexpr int16_t kNoteNoScore = -30000; // the score of no standard remark
constexpr int kRemarkEntryMode = 240;    // what remark typing adds to command_mode

extern const REM_SCORE rem_score[kStdRemarks + 1]; // the 13 remarks and the end mark "NULL"

// With gp: the standard remark among the remark lines of entry where: its text after the
// marker (null when none) and *score its score (-30000 when none). Without gp: the remark of
// score *score for a move with hand_no where (the text with its marker); an unknown score
// gives entry 0 and "Score in GB is error: use default.".
const char *GetStdNoteScore(const GAME *gp, int where, int *score);
// k of a standard text (marker included), -1 when it is none of the 13.
int StdRemarkIndex(const char *rem);
// The colour a remark is shown in: 12 red's, 7 black's, 2 the others.
int StdRemarkColor(const char *rem);
// Draws a standard text at (x, y) in color, or adds it to the history when y < 0; without the
// Chinese system from its image. Any other text goes to the history in colour 11.
void ShowSTDNote(const char *rem, int x, int y, int color);
// The Score-Remark manager for gp: 1 when a standard remark was set on its current entry.
int GetGameNote(GAME *gp);
// Action of the boards' "Note" buttons.
void GameNote();
// Adds a typed line as a remark of the note game's current entry (remark typing); 1 when added.
int AddTypedRemark(const char *line, int len);
// Start-up: lets the output window draw the remark pictures.
void InitialRemarks();
