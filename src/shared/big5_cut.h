// Interface of the cut of a text that never splits a two-byte Big5 character.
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
