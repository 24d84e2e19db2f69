// Test helpers of the opening book: records written byte by byte from the file's layout, the
// file read back record by record, and the newest history lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chinesetext/history.h"

// One 18-byte record, little-endian, fields in the file's order.
inline std::string Rec(int from, int to, int hand, int32_t parent, int32_t son, int32_t sibling,
                       int score, int flag) {
    std::string r(18, '\0');
    auto put32 = [&](int at, int32_t v) {
        for (int i = 0; i < 4; i++) r[at + i] = (char)(((uint32_t)v >> (8 * i)) & 0xFF);
    };
    r[0] = (char)from;
    r[1] = (char)to;
    r[2] = (char)hand;
    put32(3, parent);
    put32(7, son);
    put32(11, sibling);
    r[15] = (char)((uint16_t)score & 0xFF);
    r[16] = (char)((uint16_t)score >> 8);
    r[17] = (char)flag;
    return r;
}
constexpr int kNone = -30000; // the score of a record not yet valued

// The record at index i of a file's bytes, as text "from-to h parent son sibling score flag"
// (for readable failures).
inline std::string RecText(const std::string &bytes, int i) {
    if ((size_t)(18 * i + 18) > bytes.size()) return "(none)";
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.data()) + 18 * i;
    auto get32 = [&](int at) {
        uint32_t u = 0;
        for (int k = 0; k < 4; k++) u |= (uint32_t)p[at + k] << (8 * k);
        return (int32_t)u;
    };
    const int score = (int16_t)(uint16_t)(p[15] | p[16] << 8);
    return std::to_string(p[0]) + "-" + std::to_string(p[1]) + " h" + std::to_string(p[2]) + " p" +
           std::to_string(get32(3)) + " s" + std::to_string(get32(7)) + " b" +
           std::to_string(get32(11)) + " " + std::to_string(score) + " f" + std::to_string(p[17]);
}
// Every record of a file's bytes as RecText, one a line.
inline std::string Records(const std::string &bytes) {
    std::string out;
    for (int i = 0; (size_t)(18 * i + 18) <= bytes.size(); i++)
        out += std::to_string(18 * i) + ": " + RecText(bytes, i) + "\n";
    return out;
}

// The newest n history lines (oldest first), text only.
inline std::vector<std::string> NewestLines(int n) {
    std::vector<std::string> out;
    for (int i = kHistoryLines - n; i < kHistoryLines; i++)
        if (output_history[i].len < kListingRow) out.push_back(output_history[i].s);
    return out;
}
// True when one of the newest n lines contains text.
inline bool Shown(const std::string &text, int n = 30) {
    for (const std::string &l : NewestLines(n))
        if (l.find(text) != std::string::npos) return true;
    return false;
}
