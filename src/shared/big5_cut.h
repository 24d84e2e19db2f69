// Interface of the cuts of a text that never split a two-byte Big5 character.
#pragma once

// The longest length of at most n of the len bytes of s that ends on a character boundary
// (a byte of 0x80 or more begins a two-byte Big5 character).
inline int WholeCharacters(const char *s, int len, int n) {
    int i = 0;
    while (i < len) {
        int w = (unsigned char)s[i] >= 0x80 ? 2 : 1;
        if (i + w > n || i + w > len) break;
        i += w;
    }
    return i;
}

// Bytes of the longest start of the zero-ended text of at most max_bytes that ends on a
// character boundary (a lead byte just before the end counts as one byte).
inline int Big5Prefix(const char *text, int max_bytes) {
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    int n = 0;
    while (s[n]) {
        const int width = s[n] >= 0x80 && s[n + 1] ? 2 : 1;
        if (n + width > max_bytes) break;
        n += width;
    }
    return n;
}
