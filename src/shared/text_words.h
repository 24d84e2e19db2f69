// Interface of the word tests the text readers share: the start of a line, and a whole word
// in any case.
#pragma once

#include <cctype>
#include <cstring>

// True when s starts with word.
inline bool Begins(const char *s, const char *word) {
    return std::strncmp(s, word, std::strlen(word)) == 0;
}

// True when s is the whole of word (written in capitals), in any case.
inline bool SameWord(const char *s, const char *word) {
    const size_t n = std::strlen(word);
    if (std::strlen(s) != n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::toupper((unsigned char)s[i]) != word[i]) return false;
    return true;
}
