// The DOS file services: native paths, patterns, renames, lengths and free space.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty directory named after it, so the tests do not see each other's files.
// It is wiped before use as well, since a run that was cut short may have left files behind.
class Files : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("xq_files_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Creates or overwrites the file. The temporary stream closes at the end of the statement, so
    // the text is written out before the next call looks at the file. A directory within the name
    // must exist already.
    void Touch(const std::string &name, const std::string &text = "x") {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string P(const std::string &name) { return (dir / name).string(); }
};

// Only backslashes change; slashes already there stay, so mixed paths work, and an empty path
// stays empty.
TEST(NativePath, BackslashIsTheSeparator) {
    EXPECT_EQ(plat::NativePath("book.003\\game.012"), "book.003/game.012");
    EXPECT_EQ(plat::NativePath("book.003\\name"), "book.003/name");
    EXPECT_EQ(plat::NativePath("setup.dat"), "setup.dat");
    EXPECT_EQ(plat::NativePath("a/b\\c"), "a/b/c");
    EXPECT_EQ(plat::NativePath(""), "");
}

TEST(MatchPattern, DosPatterns) {
    const struct {
        const char *pattern, *name;
        bool match;
    } cases[] = {
        {"*.*", "game.001", true},
        {"*.*", "README", true},
        {"*", "game.001", true},
        {"game.*", "game.001", true},
        {"game.*", "game", true},
        {"game.*", "games.001", false},
        {"game.???", "game.001", true},
        {"game.???", "game.01", false},
        {"GAME.*", "game.txt", true},
        {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false},
        {"g*e.0?1", "game.001", true},
        {"g*e.0?1", "game.002", false},
        {"?", "", false},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b*", "xxbxxaxx", false},
        {"", "", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plat::MatchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(Files, FindFilesByPattern) {
    Touch("game.001");
    Touch("game.002");
    Touch("GAME.010");
    Touch("name");
    Touch(".hidden.001");
    fs::create_directory(dir / "game.dir");
    EXPECT_EQ(plat::FindFiles(P("game.*").c_str()),
              (std::vector<std::string>{"GAME.010", "game.001", "game.002"}));
    EXPECT_EQ(plat::FindFiles(P("*.00?").c_str()),
              (std::vector<std::string>{"game.001", "game.002"}));
    // A DOS-style path to the same directory.
    std::string dos = dir.string() + "\\na*";
    EXPECT_EQ(plat::FindFiles(dos.c_str()), (std::vector<std::string>{"name"}));
    EXPECT_TRUE(plat::FindFiles(P("*.xyz").c_str()).empty());
    // A directory that does not exist gives an empty list, the same as no match.
    EXPECT_TRUE(plat::FindFiles("/nonexistent-dir/*.*").empty());
}

// The steps build on each other: both files must exist for the refused rename, and its source must
// survive for the next one to succeed.
TEST_F(Files, MakeDirRenameRemove) {
    EXPECT_TRUE(plat::MakeDir(P("book.000").c_str()));
    EXPECT_FALSE(plat::MakeDir(P("book.000").c_str())); // exists already
    EXPECT_TRUE(plat::IsDirectory(P("book.000").c_str()));
    Touch("book.000/game.001", "one");
    Touch("book.000/game.002", "two");
    std::string from = dir.string() + "\\book.000\\game.001";
    std::string to = dir.string() + "\\book.000\\game.002";
    EXPECT_FALSE(plat::Rename(from.c_str(), to.c_str())); // never replaces
    EXPECT_EQ(plat::FileSize(P("book.000/game.002").c_str()), 3);
    std::string temp = dir.string() + "\\book.000\\rename.temp";
    EXPECT_TRUE(plat::Rename(from.c_str(), temp.c_str()));
    EXPECT_FALSE(plat::Rename(from.c_str(), temp.c_str())); // gone
    EXPECT_TRUE(plat::Remove(temp.c_str()));
    EXPECT_FALSE(plat::Remove(temp.c_str()));
    EXPECT_FALSE(plat::Remove(P("book.000").c_str())); // never a directory
    // FileSize gives -1 both for a missing file and for a directory, which keeps them apart from
    // an empty file.
    EXPECT_EQ(plat::FileSize(P("book.000/rename.temp").c_str()), -1);
    EXPECT_EQ(plat::FileSize(P("book.000").c_str()), -1);
    EXPECT_FALSE(plat::IsDirectory(P("book.000/game.002").c_str()));
}

// The stream stays open throughout, so the length has to include what the C library has not yet
// written to disk.
TEST_F(Files, TruncateAndLengthCountBufferedBytes) {
    FILE *fp = std::fopen(P("index").c_str(), "wb+");
    ASSERT_NE(fp, nullptr);
    char block[124] = {};
    std::fwrite(block, 1, sizeof block, fp); // still in the stream's buffer
    EXPECT_EQ(plat::FileLength(fp), 124);
    EXPECT_TRUE(plat::Truncate(fp, 62));
    EXPECT_EQ(plat::FileLength(fp), 62);
    std::fclose(fp);
    // Checked again after the close, because bytes still buffered at the time of the cut would be
    // flushed now and make the file longer than 62.
    EXPECT_EQ(plat::FileSize(P("index").c_str()), 62);
}

TEST_F(Files, FreeSpace) {
    long long free = plat::FreeSpace(dir.string().c_str());
    EXPECT_GT(free, 0);
    // Other processes write to the same disk meanwhile: the two readings agree within 64 MiB.
    long long other = (long long)fs::space(dir).available;
    // Either reading may be the larger one, hence the absolute value.
    EXPECT_LT(std::llabs(free - other), 64ll << 20) << free << " " << other;
    EXPECT_GT(plat::FreeSpace(""), 0); // the current directory
    // -1 marks a failure, as 0 would mean a full disk.
    EXPECT_EQ(plat::FreeSpace("/nonexistent-dir"), -1);
}

} // namespace
