// Interface of the stand-in for the resident Chinese system's video-interrupt services.
//
// Not resident by default. With XQ_ET set to a kind (7 or 8 are the ones the program accepts)
// the install check answers with that kind, glyphs are served from stdfont.15 and spcfont.15
// of the directory named by XQ_ET_FONTS (else by the first line of path.et), and the status
// line is drawn as a strip at the bottom of the screen.
#pragma once

#include <cstdint>

namespace plat {

constexpr int kEtGlyphBuffer = 200; // bytes of the buffer a glyph request fills

// Install check (AX = 9100h, BX = 0): leaves ax and bx unchanged when not resident, else
// puts the kind in the low byte of ax and a non-zero value in bx. Opens the glyph files.
void EtInstallCheck(unsigned &ax, unsigned &bx);
// The start-up calls 8041h and 8061h; their results are not used.
void EtStartCall(unsigned ax);
// Glyph request (AX = 9080h): the 16-dot glyph of a Big5 code (lead byte in the low half,
// trail byte in the high half) as 15 rows of 2 bytes; blank when there is none.
void EtGlyph(unsigned swap_code, uint8_t buf[kEtGlyphBuffer]);
// Status line redraw (AX = 8063h): the strip at the bottom of the screen.
void EtStatusLine();

} // namespace plat
