// Interface of the glyph tables built into the client and the C++ source that carries them.
#pragma once

#include "codes.h"
#include "et_fonts.h"

#include <cstdint>
#include <string>
#include <vector>

// The piece names of the seven kinds (king, advisor, elephant, rook, horse, cannon, pawn),
// black then red, as Unicode characters.
extern const uint32_t kPieceNames[14];
// The standard remarks in Big5 (without their two-byte marker), in table order.
extern const std::vector<uint8_t> kRemarkTexts[13];

// The fourteen 16 x 15 piece-name glyphs, 30 bytes each.
std::vector<std::vector<uint8_t>> MakePieceNames(const Font15 &f, const Big5Table &big5);
// The thirteen remark images: 15 rows of 2 bytes per character.
std::vector<std::vector<uint8_t>> MakeRemarkImages(const Font15 &f, const Big5Table &big5);

// The source defining font8x16, the piece names and the remark images.
std::string TableSource(const std::vector<uint8_t> &font8x16,
                        const std::vector<std::vector<uint8_t>> &pieces,
                        const std::vector<std::vector<uint8_t>> &remarks);
