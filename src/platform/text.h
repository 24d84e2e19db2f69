// Interface of the character conversion helpers of the platform layer (UTF-8 and Big5).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Bytes of the UTF-8 sequence that starts with lead (1..4), 0 for a byte that starts none.
size_t Utf8Length(uint8_t lead);
// Appends the Big5 code of one UTF-8 character (ASCII as itself); false when it has none.
bool CharToBig5(std::string_view utf8_char, std::string &out);

} // namespace plat
