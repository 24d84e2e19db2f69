// Interface of the printer output: the three printer kinds and their commands, the 24-row band
// and its rasterised text, the board picture beside it, and the print job.
#pragma once

#include <cstdint>
#include <string>

#include "gamemodel/game_record.h"

// Printer kinds of setup.printer.
constexpr int kEpson = 0; // 24-pin dot matrix, Epson ESC/P graphics, 180 dots per inch
constexpr int kHP = 1;    // laser printer, PCL, 150 dots per inch
constexpr int kCanon = 2; // 24-pin dot matrix, IBM Proprinter graphics, 180 dots per inch
constexpr int kPrinterKinds = 3;

// The band: 24 rows of 190 bytes (1520 dots), most significant bit leftmost, 1 black.
constexpr int kBandRows = 24;
constexpr int kBandStride = 190;
constexpr int kBandBytes = kBandRows * kBandStride;
static_assert(kBandBytes == 4560);
constexpr int kPageRows = 1584; // dot rows of a page: 33 text lines of two bands

// The board picture: 640 rows of 45 bytes (360 dots), printed beside the text.
constexpr int kPictureRows = 640;
constexpr int kPictureStride = 45;

extern int line_num;      // dot rows printed on the current page
extern uint8_t prn_error; // set once a printer error was reported; output is dropped
extern GAME *prn_gp;      // the game being printed
extern int prn_width;     // printable width in dots: 1180 for PCL, 1400 otherwise
extern uint8_t prn_left;  // blanks sent before each band: 0 for PCL, 4 otherwise
extern int prn_board_x;   // dot column where the board picture starts
extern int prn_2move;     // width of one column of move pairs
extern int current_board; // rows of the board picture still to be printed
extern uint8_t board_picture[kPictureRows][kPictureStride]; // the picture of the job
extern int prn_kind;        // the printer kind of the job being built
extern std::string prn_job; // the bytes of the job being built (sent by the spool)

// Sends one byte to the job.
void PrnChar(int c);
// Sends len bytes, or the whole zero-terminated text when len is 0.
void PrnString(const char *data, int len);
// The start of a print job; FormFeed the end of a page.
void ResetPrinter();
void FormFeed();
// One block of graphics bytes with the kind's graphics header.
void SendData(const uint8_t *data, int len);
// Positions (PCL) or ends a band (dot matrix).
void PrnXY(int x, int y);
// Draws text into the band at dot column x (no text: the glyph in font_buffer); a glyph that
// would pass the right edge goes to the next line. Returns the column after the text.
int Prepare24Line(const char *string, uint8_t *to, int x);
// Prints the band (twice 24 rows, with the picture rows beside it) and clears it; a new page
// after 1584 rows. Returns where & 1.
int Print24Line(uint8_t *line24, int where);

// Starts a job for the printer kind: its geometry, line_num and prn_error 0, the job's bytes
// emptied, ResetPrinter; no picture.
void BeginPrintJob(int kind);
// The job's last bytes: the form feed of a page not empty (when formfeed asks, and always for
// PCL), PCL's reset. Returns the job's bytes (prn_job is left empty).
std::string FinishPrintJob(int formfeed);
// Ends the job: the form feed of a page not empty (when formfeed asks, and always for PCL),
// PCL's reset; then hands it to the spool for the port lpt, or for destination when given.
void EndPrintJob(int formfeed, int lpt, const std::string &destination = "");
