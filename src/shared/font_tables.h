// Interface of the built-in glyph tables.
#pragma once

// The 8x16 character set of code page 437: 256 glyphs of 16 bytes, one byte a row, the most
// significant bit leftmost.
extern const unsigned char font8x16[4096];
