// Interface of the word tests the text readers share: the start of a line, a whole word in any
// case, the blanks before a word and a square's text.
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

// The text after its leading blanks and tabs.
inline const char *SkipBlank(const char *text) {
    while (*text == ' ' || *text == '\t') text++;
    return text;
}

// Square number of a square text such as "H2" (letter 'A'..'I', either case, digit '0'..'9');
// -1 when it is none.
inline int SquareOfText(const char *text) {
    int letter = (unsigned char)text[0], digit = (unsigned char)text[1];
    if (letter >= 'a' && letter <= 'i') letter -= 'a' - 'A';
    if (letter < 'A' || letter > 'I' || digit < '0' || digit > '9') return -1;
    return (9 - (digit - '0')) * 9 + (letter - 'A');
}
