// The live-play settings file: written with the defaults when missing, read back, and lines
// that do not read left out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/child_process.h"
#include "shared/play_settings.h"

namespace {

std::string Fields(const PlaySettings &s) {
    return std::to_string(s.premove) + std::to_string(s.sound) + std::to_string(s.offer_box) +
           std::to_string(s.move_list);
}

TEST(PlaySettingsFile, AMissingFileIsWrittenWithTheDefaultsAndReadBack) {
    EnterTempDir();
    play_settings.sound = 0;
    LoadPlaySettings();
    EXPECT_EQ(Fields(play_settings), "1110");
    std::ifstream in(kPlaySettingsFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\nsound=1\n"), std::string::npos);
    // Changed and stored, then read again.
    play_settings.premove = 0;
    play_settings.offer_box = 0;
    play_settings.move_list = 1;
    ASSERT_TRUE(SavePlaySettings());
    play_settings = PlaySettings{};
    LoadPlaySettings();
    EXPECT_EQ(Fields(play_settings), "0101");
    LeaveTempDir();
}

TEST(PlaySettingsFile, LinesThatDoNotReadKeepTheDefaults) {
    struct {
        const char *text, *fields;
    } cases[] = {
        {"sound=0\r\npremove = 0\n", "0010"},
        {"# sound=0\nsound=2\nsound\n=0\nvolume=0\n", "1110"},
        {"offer_box=0", "1100"},
        {"move_list=1\nmove_list=x\n", "1111"},
    };
    for (const auto &c : cases) {
        PlaySettings s;
        ReadPlaySettings(c.text, s);
        EXPECT_EQ(Fields(s), c.fields) << c.text;
    }
}

} // namespace
