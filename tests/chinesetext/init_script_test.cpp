// ./xq init: the working directory gets copies of the fonts with path.et naming them, font.24
// and board40.40.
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

// The working directory holds copies: it keeps working when the build is gone.
TEST_F(InitScriptTest, WorkingDirectoryFindsEveryFontWithoutTheBuild) {
    std::string share = top + "/build/share/xqclient";
    WriteFontFile(share + "/fonts/stdfont.15", 30, {0});
    fs::create_directories(share);
    WriteFile(share + "/font.24", std::string(13450, 'f'));
    WriteFile(share + "/board40.40", std::string(18000, 'b'));
    // A link left by an older init is replaced by a copy, the build's file left as it is.
    fs::create_directories(top + "/work");
    fs::create_symlink(share + "/font.24", top + "/work/font.24");
    ASSERT_EQ(Init(top + "/build", top + "/work"), 0);
    EXPECT_EQ(ReadFile(top + "/work/path.et"), "fonts\n");
    for (const char *f : {"font.24", "board40.40", "fonts/stdfont.15"})
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(top + "/work/" + f))) << f;
    EXPECT_EQ(ReadFile(share + "/font.24").size(), 13450u);
    fs::remove_all(top + "/build");
    EXPECT_EQ(ReadFile(top + "/work/font.24").size(), 13450u);
    EXPECT_EQ(ReadFile(top + "/work/board40.40").size(), 18000u);
    fs::current_path(top + "/work");
    OpenFont();
    EXPECT_NE(STD16, nullptr);
}

// A relative DIR is taken from where the caller stands, not from the checkout.
TEST_F(InitScriptTest, ARelativeDirectoryIsTheCallersOwn) {
    const std::string share = top + "/build/share/xqclient";
    WriteFontFile(share + "/fonts/stdfont.15", 30, {0});
    ASSERT_EQ(Init(top + "/build", "here/work"), 0); // run from top (the test's directory)
    EXPECT_EQ(ReadFile(top + "/here/work/path.et"), "fonts\n");
    EXPECT_TRUE(fs::is_regular_file(top + "/here/work/fonts/stdfont.15"));
    EXPECT_FALSE(fs::exists(XQ_SOURCE_DIR "/here"));
}

// Several runs that prepare the same directory at once (./xq run of several users) all
// succeed and leave whole files.
TEST_F(InitScriptTest, InitsAtOnceAllSucceed) {
    std::string share = top + "/build/share/xqclient";
    WriteFontFile(share + "/fonts/stdfont.15", 30, {0});
    WriteFile(share + "/font.24", std::string(13450, 'f'));
    WriteFile(share + "/board40.40", std::string(18000, 'b'));
    for (int round = 0; round < 3; round++) {
        std::string cmd;
        for (int i = 0; i < 4; i++)
            cmd += "(XQ_BUILD='" + top + "/build' '" XQ_SOURCE_DIR "/xq' init '" + top +
                   "/work' >/dev/null 2>&1 || touch '" + top + "/failed') & ";
        ASSERT_EQ(std::system((cmd + "wait").c_str()), 0);
        EXPECT_FALSE(fs::exists(top + "/failed")) << "an init failed in round " << round;
    }
    EXPECT_EQ(ReadFile(top + "/work/board40.40").size(), 18000u);
    EXPECT_EQ(ReadFile(top + "/work/XQNT.cmd"), ReadFile(XQ_SOURCE_DIR "/data/XQNT.cmd"));
    EXPECT_EQ(ReadFile(top + "/work/path.et"), "fonts\n");
    for (const auto &e : fs::directory_iterator(top + "/work"))
        EXPECT_EQ(e.path().filename().string().find(".part."), std::string::npos) << e.path();
}

TEST_F(InitScriptTest, PrinterFilesAmongTheFontsAndLongDirectories) {
    // However long the build's directory, path.et names the copies by a short path.
    std::string build = top + "/" + std::string(60, 'd') + "/build";
    std::string fonts = build + "/share/xqclient/fonts";
    ASSERT_GT(fonts.size(), 79u);
    WriteFontFile(fonts + "/stdfont.15", 30, {0});
    WriteFile(fonts + "/font.24", std::string(13450, 'f'));
    WriteFile(fonts + "/board40.40", std::string(18000, 'b'));
    ASSERT_EQ(Init(build, top + "/work"), 0);
    fs::remove_all(top + "/" + std::string(60, 'd'));
    EXPECT_EQ(ReadFile(top + "/work/font.24").size(), 13450u);
    EXPECT_EQ(ReadFile(top + "/work/board40.40").size(), 18000u);
    fs::current_path(top + "/work");
    OpenFont();
    EXPECT_NE(STD16, nullptr);
}

} // namespace
