// Interface of the character codes: Big5 and its glyph numbers, code page 437, Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Big5 lead bytes of the symbol font (0xA1..0xA3) and of the standard font (0xA4..0xF9).
constexpr int kSymbolLeadFirst = 0xA1;
constexpr int kStandardLeadFirst = 0xA4;
constexpr int kLeadLast = 0xF9;
constexpr int kTrailsPerLead = 157; // 0x40..0x7E and 0xA1..0xFE
// The code positions 0xC6A1..0xC8FE that the standard font files leave out.
constexpr int kStandardGap = 408;
constexpr int kSymbolGlyphs = kTrailsPerLead * (kStandardLeadFirst - kSymbolLeadFirst);
constexpr int kStandardGlyphs =
    kTrailsPerLead * (kLeadLast + 1 - kStandardLeadFirst) - kStandardGap;

// The 13053 standard characters run from 0xA440 to 0xC67E and from 0xC940 to 0xF9D5.
bool IsStandardCharacter(unsigned code);
// True for a trail byte of Big5 (0x40..0x7E, 0xA1..0xFE).
bool IsTrail(int t);
// Column of a trail byte within its lead byte's row (0..156).
int TrailColumn(int t);
// Glyph number of a symbol (lead 0xA1..0xA3) in spcfont.15.
int SymbolGlyph(unsigned code);
// Glyph number of a character (lead 0xA4..0xF9) in the standard fonts; -1 inside the gap.
int StandardGlyph(unsigned code);
// The Big5 code of standard glyph n (the inverse of StandardGlyph).
unsigned StandardCode(int n);
// The Big5 code of symbol glyph n.
unsigned SymbolCode(int n);

// Big5 through glibc's CP950 table: code -> Unicode, and back preferring the standard
// characters where a symbol shares the Unicode character.
struct Big5Table {
    std::unordered_map<unsigned, uint32_t> to_unicode;
    std::unordered_map<uint32_t, unsigned> from_unicode;
};
Big5Table LoadBig5();

// Unicode of each byte of code page 437 (0x00 -> 0, drawn blank).
std::vector<uint32_t> LoadCp437();

// UTF-8 -> code points (throws on a malformed sequence).
std::vector<uint32_t> DecodeUtf8(const unsigned char *s, size_t n);
