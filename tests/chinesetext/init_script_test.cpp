// ./xq init: the working directory gets path.et naming the fonts, font.24 and board40.40.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "chinesetext/chinese_font.h"
#include "common/child_process.h"
#include "support_font_fixture.h"

namespace fs = std::filesystem;

namespace {

class InitScriptTest : public ::testing::Test {
  protected:
    void SetUp() override { top = EnterTempDir(); }
    void TearDown() override {
        fs::current_path(top);
        fs::remove("path.et");
        OpenFont();
        LeaveTempDir();
    }
    // Runs ./xq init DIR against a build directory of its own; returns the exit status.
    int Init(const std::string &build, const std::string &dir) {
        std::string cmd =
            "XQ_BUILD='" + build + "' '" XQ_SOURCE_DIR "/xq' init '" + dir + "' >/dev/null 2>&1";
        return std::system(cmd.c_str());
    }
    std::string top;
};

TEST_F(InitScriptTest, WorkingDirectoryFindsEveryFont) {
    std::string share = top + "/build/share/xqclient";
    WriteFontFile(share + "/fonts/stdfont.15", 30, {0});
    fs::create_directories(share);
    WriteFile(share + "/font.24", std::string(13450, 'f'));
    WriteFile(share + "/board40.40", std::string(18000, 'b'));
    ASSERT_EQ(Init(top + "/build", top + "/work"), 0);
    EXPECT_EQ(ReadFile(top + "/work/path.et"), share + "/fonts\n");
    EXPECT_EQ(ReadFile(top + "/work/font.24").size(), 13450u);
    EXPECT_EQ(ReadFile(top + "/work/board40.40").size(), 18000u);
    fs::current_path(top + "/work");
    OpenFont();
    EXPECT_NE(STD16, nullptr);
}

TEST_F(InitScriptTest, PrinterFilesAmongTheFontsAndLongDirectories) {
    // A font directory longer than the 79 characters path.et holds is reached by a link.
    std::string build = top + "/" + std::string(60, 'd') + "/build";
    std::string fonts = build + "/share/xqclient/fonts";
    ASSERT_GT(fonts.size(), 79u);
    WriteFontFile(fonts + "/stdfont.15", 30, {0});
    WriteFile(fonts + "/font.24", std::string(13450, 'f'));
    WriteFile(fonts + "/board40.40", std::string(18000, 'b'));
    ASSERT_EQ(Init(build, top + "/work"), 0);
    EXPECT_EQ(ReadFile(top + "/work/font.24").size(), 13450u);
    EXPECT_EQ(ReadFile(top + "/work/board40.40").size(), 18000u);
    fs::current_path(top + "/work");
    OpenFont();
    EXPECT_NE(STD16, nullptr);
}

} // namespace
