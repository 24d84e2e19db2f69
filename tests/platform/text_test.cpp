// Conversion between the desktop's UTF-8 and the program's Big5.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/text.h"

namespace {

TEST(Big5, BothWays) {
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87 ok \xE8\xB1\xA1\xE6\xA3\x8B"; // 中文 ok 象棋
    const std::string big5 = "\xA4\xA4\xA4\xE5 ok \xB6\x48\xB4\xD1";
    EXPECT_EQ(plat::Utf8ToBig5(utf8), big5);
    EXPECT_EQ(plat::Big5ToUtf8(big5), utf8);
}

TEST(Big5, CharactersWithoutACodeAreDropped) {
    // 们 (a simplified form) and an emoji have no Big5 code; a broken byte is dropped too.
    EXPECT_EQ(plat::Utf8ToBig5("a\xE4\xBB\xAC"
                               "b\xF0\x9F\x98\x80"
                               "c\xFF"),
              "abc");
    // A lone lead byte at the end, and a lead byte followed by a control byte.
    EXPECT_EQ(plat::Big5ToUtf8("x\xA4"), "x");
    EXPECT_EQ(plat::Big5ToUtf8("\xA4\x0Ay"), "\ny");
}

// What reaches the text screen: no control byte but the line end, on a terminal or not.
TEST(TextScreen, ControlBytesNeverPass) {
    const struct {
        std::string in, terminal, other;
    } cases[] = {
        {"plain\n", "plain\n", "plain\n"},
        // A title, a clear screen and a clipboard write (OSC 52) lose their ESC and BEL.
        {"\x1B]0;owned\x07", "\xE2\x86\x90]0;owned?", "<]0;owned?"},
        {"\x1B[2J\x1B]52;c;aGk=\x07", "\xE2\x86\x90[2J\xE2\x86\x90]52;c;aGk=?", "<[2J<]52;c;aGk=?"},
        // The arrows of the PC character set, as the hot-key lines use them.
        {"[ \x18 ] \x19 \x1A", "[ \xE2\x86\x91 ] \xE2\x86\x93 \xE2\x86\x92", "[ ^ ] v >"},
        {"a\rb\tc\bd\x7F\x01\x9B", "a?b?c?d???", "a?b?c?d???"},
        // Big5 stays whole: UTF-8 on a terminal, the bytes elsewhere; a lone lead byte is
        // replaced, and a control byte after it too.
        {"\xB6\x48\xB4\xD1!", "\xE8\xB1\xA1\xE6\xA3\x8B!", "\xB6\x48\xB4\xD1!"},
        {"\xA4\x1B[31m", "?\xE2\x86\x90[31m", "?<[31m"},
        {"x\xA4", "x?", "x?"},
        // The C1 controls, raw or in UTF-8 (U+0085, U+009B), and bytes of no Big5 character.
        {"\x80\x85\x9F.", "???.", "???."},
        {"\xC2\x85\xC2\x9B[2J", "????[2J", "????[2J"},
        {"\x81\x40\xA4\x80\xFF", "?@???", "?@???"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(plat::TextScreenBytes(c.in, true), c.terminal);
        EXPECT_EQ(plat::TextScreenBytes(c.in, false), c.other);
    }
}

} // namespace
