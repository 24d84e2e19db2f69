// Interface of the data kit tests' helpers: the generated files and their glyphs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The whole generated file, relative to the share directory (empty when missing).
inline std::vector<uint8_t> ShareFile(const std::string &name) {
    std::vector<uint8_t> data;
    FILE *f = std::fopen((std::string(XQ_SHARE_DIR) + "/" + name).c_str(), "rb");
    if (!f) return data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return data;
}

// Dot (x, y) of a packed bitmap of `stride` bytes a row.
inline bool Dot(const uint8_t *bits, int stride, int x, int y) {
    return (bits[y * stride + x / 8] >> (7 - x % 8)) & 1;
}

// Number of dots set in `bytes` bytes.
inline int InkOf(const uint8_t *bits, size_t bytes) {
    int n = 0;
    for (size_t i = 0; i < bytes; i++) n += __builtin_popcount(bits[i]);
    return n;
}
