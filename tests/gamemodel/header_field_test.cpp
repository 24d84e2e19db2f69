// The header dialog's fields: a single blank clears, the length of each field, Big5 kept whole,
// and a new date as the default date of new games.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gamemodel/open_games.h"
#include "gamemodel/user_play.h"
#include "support_game.h"

namespace {

// The pointer leads into the game's own buffer, so a test can write through it as well as read.
// Rows run from 0 (subject) to 5 (black) and are not checked.
char *Field(GAME *gp, int row) {
    char *fields[6] = {gp->subject, gp->result, gp->place, gp->date, gp->red, gp->black};
    return fields[row];
}

struct FieldCase {
    int row;
    const char *text;
    const char *stored;
    const char *why;
};

// kCases keeps only c_str() pointers into these strings. They stand above it because such objects
// in one source file are initialised from top to bottom.
const std::string k70(70, 'x');
const std::string k60(60, 'x');
const std::string k50(50, 'x');

const FieldCase kCases[] = {
    {2, " ", "", "a single blank clears the place"},
    {2, "", "", "an empty line clears it too"},
    {2, "  Taipei", "  Taipei", "leading blanks stay"},
    {4, "abcdefghijklmnopqrst", "abcdefghijklmnop", "a name holds 16 bytes"},
    {5, "abcdefghijklmno\xA4\xA4", "abcdefghijklmno",
     "a Big5 character that would end on byte 17 is left out whole"},
    {5, "abcdefghijklmn\xA4\xA4z", "abcdefghijklmn\xA4\xA4", "one that ends on byte 16 stays"},
    {4, "\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4", "\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4",
     "a lone lead byte at the end is dropped"},
    {0, k70.c_str(), k50.c_str(), "the subject holds 50"},
    {1, k70.c_str(), k60.c_str(), "the result holds 60"},
    {3, "2024-01-02", "2024-01-02", "a date"},
};

TEST(HeaderField, Table) {
    for (const FieldCase &c : kCases) {
        GamePtr gp = NewGame();
        // A field that already holds text shows that the clearing rows really empty it.
        std::strcpy(Field(gp.get(), c.row), "old");
        // With change at 0, the 1 expected below has to come from SetHeaderField, also when the
        // new text is empty.
        gp->change = 0;
        SetHeaderField(gp.get(), c.row, c.text);
        EXPECT_STREQ(Field(gp.get(), c.row), c.stored) << c.why;
        EXPECT_EQ(gp->change, 1) << c.why;
    }
}

TEST(HeaderField, ANewDateBecomesTheDefaultDate) {
    GamePtr gp = NewGame();
    // game_date is a global, not part of the game, so it gets a known value first. Setting row 2,
    // the place, must leave it alone.
    std::strcpy(game_date, "2000-01-01");
    SetHeaderField(gp.get(), 2, "Hall");
    EXPECT_STREQ(game_date, "2000-01-01");
    SetHeaderField(gp.get(), 3, "1999-12-31 evening");
    EXPECT_STREQ(game_date, "1999-12-31 evening");
    SetHeaderField(gp.get(), 3, " "); // a cleared date leaves the default alone
    EXPECT_STREQ(gp->date, "");
    EXPECT_STREQ(game_date, "1999-12-31 evening");
}

} // namespace
