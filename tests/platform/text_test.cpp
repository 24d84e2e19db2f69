// Conversion between the desktop's UTF-8 and the program's Big5.
#include <gtest/gtest.h>

#include "platform/platform.h"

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

} // namespace
