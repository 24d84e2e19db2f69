// RESULT texts read by a table of words: English and Chinese words for the sides, a win, a
// loss, a resignation, a loss on time and a draw; the scores; and what makes a text settle
// nothing (a negation, a game not finished). Every program that needs who won reads it here.
#include "gamelibrary/result_text.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// What a word of a RESULT text says.
enum class Said {
    Red,
    Black,
    Win,
    Loss,
    Resign,
    Time,
    Draw,
    Not,
    Unfinished,
    RedScore,
    BlackScore,
    DrawScore,
    ClauseEnd
};
struct ResultWord {
    const char *text; // an English word (lower case), a score, or Big5 characters
    Said says;
};
// The words a RESULT text is read by: English and Chinese (Big5) words for the sides, a win, a
// loss, a resignation, a loss on time and a draw; the scores; what makes a text settle nothing
// (a negation, a game not finished).
constexpr ResultWord kResultWords[] = {
    {"red", Said::Red},
    {"black", Said::Black},
    {"win", Said::Win},
    {"wins", Said::Win},
    {"won", Said::Win},
    {"winner", Said::Win},
    {"victory", Said::Win},
    {"lose", Said::Loss},
    {"loses", Said::Loss},
    {"lost", Said::Loss},
    {"loss", Said::Loss},
    {"defeat", Said::Loss},
    {"resign", Said::Resign},
    {"resigns", Said::Resign},
    {"resigned", Said::Resign},
    {"resignation", Said::Resign},
    {"time", Said::Time},
    {"timeout", Said::Time},
    {"overtime", Said::Time},
    {"draw", Said::Draw},
    {"drawn", Said::Draw},
    {"drew", Said::Draw},
    {"tie", Said::Draw},
    {"stalemate", Said::Draw},
    {"not", Said::Not},
    {"no", Said::Not},
    {"didn", Said::Not},
    {"didnt", Said::Not},
    {"never", Said::Not},
    {"incomplete", Said::Unfinished},
    {"unfinished", Said::Unfinished},
    {"adjourned", Said::Unfinished},
    {"unknown", Said::Unfinished},
    {"aborted", Said::Unfinished},
    {"and", Said::ClauseEnd},
    {"but", Said::ClauseEnd},
    {"1-0", Said::RedScore},
    {"0-1", Said::BlackScore},
    {"1/2-1/2", Said::DrawScore},
    {"1/2", Said::DrawScore},
    {"\xAC\xF5", Said::Red},                // red
    {"\xA5\xFD", Said::Red},                // first (the first to move: red)
    {"\xB6\xC2", Said::Black},              // black
    {"\xB3\xD3", Said::Win},                // win
    {"\xC4\xB9", Said::Win},                // win
    {"\xAD\x74", Said::Loss},               // loss
    {"\xB1\xD1", Said::Loss},               // defeat
    {"\xBB\x7B\xBF\xE9", Said::Resign},     // resign
    {"\xA7\xEB\xAD\xB0", Said::Resign},     // surrender
    {"\xBF\xE9", Said::Loss},               // lose
    {"\xB6\x57\xAE\xC9", Said::Time},       // over time
    {"\xB9\x4F\xAE\xC9", Said::Time},       // past time
    {"\xA9\x4D", Said::Draw},               // draw
    {"\xA5\xAD\xA7\xBD", Said::Draw},       // drawn game
    {"\xA5\xBC", Said::Not},                // not yet
    {"\xA4\xA3", Said::Not},                // not
    {"\xA4\xA4\xC2\x5F", Said::Unfinished}, // broken off
    {"\xA1\x41", Said::ClauseEnd},
    {"\xA1\x42", Said::ClauseEnd},
    {"\xA1\x43", Said::ClauseEnd},
    {"\xA1\x46", Said::ClauseEnd},
};

// What one clause of a RESULT text settles: Said::RedScore, Said::BlackScore, Said::DrawScore,
// Said::Not (it settles nothing for sure), or Said::ClauseEnd (it says nothing of the outcome).
Said ClauseOutcome(const std::vector<Said> &words) {
    int side = -1; // the first side named: the one the clause speaks of
    bool win = false, loss = false, resign = false, time = false, draw = false;
    for (Said w : words) {
        switch (w) {
        case Said::Red:
            if (side < 0) side = 0;
            break;
        case Said::Black:
            if (side < 0) side = 1;
            break;
        case Said::Win: win = true; break;
        case Said::Loss: loss = true; break;
        case Said::Resign: resign = true; break;
        case Said::Time: time = true; break;
        case Said::Draw: draw = true; break;
        case Said::Not:
        case Said::Unfinished: return Said::Not;
        case Said::RedScore:
        case Said::BlackScore:
        case Said::DrawScore: return w;
        default: break;
        }
    }
    if (win + loss + draw > 1) return Said::Not; // a win and a loss (or a draw) at once: unclear
    if (draw) return Said::DrawScore;
    if (!win && !loss && !resign && !time) return Said::ClauseEnd;
    if (side < 0) return Said::Not; // who won is not said
    const bool named_wins = win;    // a loss, a resignation or a loss on time: the other side won
    return (side == 0) == named_wins ? Said::RedScore : Said::BlackScore;
}

} // namespace

uint8_t ResultOfText(const char *result) {
    if (!result) return kResultNone;
    std::vector<Said> clause;
    Said outcome = Said::ClauseEnd;
    bool unclear = false;
    auto end_clause = [&] {
        const Said o = ClauseOutcome(clause);
        clause.clear();
        if (o == Said::Not)
            unclear = true;
        else if (o != Said::ClauseEnd && outcome != Said::ClauseEnd && o != outcome)
            unclear = true;
        else if (o != Said::ClauseEnd)
            outcome = o;
    };
    const unsigned char *p = reinterpret_cast<const unsigned char *>(result);
    while (*p) {
        if (*p >= 0x80) { // a Big5 character: the longest word of the table that starts here
            size_t best = 0;
            Said says = Said::ClauseEnd;
            for (const ResultWord &w : kResultWords) {
                const size_t n = std::strlen(w.text);
                if ((unsigned char)w.text[0] < 0x80 || n <= best) continue;
                if (std::strncmp(reinterpret_cast<const char *>(p), w.text, n) == 0) {
                    best = n;
                    says = w.says;
                }
            }
            if (best == 0) {
                p += p[1] ? 2 : 1;
                continue;
            }
            if (says == Said::ClauseEnd)
                end_clause();
            else
                clause.push_back(says);
            p += best;
            continue;
        }
        // An English word or a score: letters, digits, '-' and '/' (an apostrophe is passed
        // over, so that "didn't" reads as "didnt").
        std::string word;
        while (*p && *p < 0x80 && (std::isalnum(*p) || *p == '-' || *p == '/' || *p == '\'')) {
            if (*p != '\'') word += (char)std::tolower(*p);
            p++;
        }
        if (word.empty()) {
            if (*p == ',' || *p == ';' || *p == '.' || *p == '!' || *p == '(' || *p == ')')
                end_clause();
            p++;
            continue;
        }
        // "red-wins" or "1-0": a score as it is, other words at their hyphens.
        std::vector<std::string> parts;
        bool score = false;
        for (const ResultWord &w : kResultWords)
            if (word == w.text && (w.says == Said::RedScore || w.says == Said::BlackScore ||
                                   w.says == Said::DrawScore))
                score = true;
        if (score) {
            parts.push_back(word);
        } else {
            std::string part;
            for (char c : word + "-") {
                if (c == '-' || c == '/') {
                    if (!part.empty()) parts.push_back(part);
                    part.clear();
                } else {
                    part += c;
                }
            }
        }
        for (const std::string &part : parts)
            for (const ResultWord &w : kResultWords)
                if (part == w.text) {
                    if (w.says == Said::ClauseEnd)
                        end_clause();
                    else
                        clause.push_back(w.says);
                    break;
                }
    }
    end_clause();
    if (unclear) return kResultNone;
    if (outcome == Said::RedScore) return kResultRed;
    if (outcome == Said::BlackScore) return kResultBlack;
    if (outcome == Said::DrawScore) return kResultDraw;
    return kResultNone;
}

uint8_t ResultOfUtf8(const std::string &utf8) {
    return ResultOfText(plat::Utf8ToBig5(plat::SimplifiedToTraditional(utf8)).c_str());
}
