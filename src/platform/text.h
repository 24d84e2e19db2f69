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
// The bytes that show text on the text screen (standard output). Control bytes other than the
// line end never pass (a server's escape sequences must not reach the terminal): the four
// arrows of the PC character set (0x18..0x1B) become their characters, every other one '?'.
// On a terminal Big5 becomes UTF-8 and the arrows ↑ ↓ → ←; anywhere else the text stays Big5
// and the arrows are ^ v > <.
std::string TextScreenBytes(std::string_view text, bool terminal);

} // namespace plat
