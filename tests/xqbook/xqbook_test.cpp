// xqbook run as a user runs it: its help, listing, import of game text and PGN with each
// file's outcome, export both ways and back, delete, sort, find, and the exit status with
// nothing changed when a command fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "common/child_process.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

// Runs build/xqbook with the arguments (each quoted) in the working directory dir.
Outcome Xqbook(const std::string &dir, const std::string &args) {
    const std::string out = dir + "/../out.txt", err = dir + "/../err.txt";
    std::string cmd = std::string(XQ_BUILD_DIR) + "/xqbook -C '" + dir + "' " + args + " >'" + out +
                      "' 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

// Every file under dir with its content.
std::map<std::string, std::string> Snapshot(const std::string &dir) {
    std::map<std::string, std::string> m;
    for (auto &e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) m[e.path().string()] = ReadFile(e.path().string());
    return m;
}

class XqbookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = EnterTempDir();
        dir_ = root_ + "/work";
        fs::create_directory(dir_);
        WriteFile("a.txt",
                  "GAME\r\nSUBJECT first game\r\nRED     alice; 1800\r\nBLACK   bob; 1700\r\n"
                  "DATE    2024-01-02\r\nSTART\r\nH2-E2\r\n# a remark\r\nH9-G7\r\n");
        WriteFile("b.pgn", "[Event \"pgn game\"]\n[Red \"carol\"]\n[Date \"2024.03.04\"]\n"
                           "1. h2e2 h9g7 2. h0g2 (2. b0c2 {other}) i9h9 *\n\n"
                           "[Event \"second\"]\n1. C2.5 H8+7 *\n");
        WriteFile("bad.txt", "not a game\r\n");
    }
    void TearDown() override { LeaveTempDir(); }
    std::string root_, dir_;
};

TEST_F(XqbookTest, HelpAndBadArguments) {
    Outcome help = Xqbook(dir_, "--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("import BOOK FILE..."), std::string::npos);
    for (const char *args : {"", "frob", "list x", "list 1 2", "export 0", "export 0 1 --xml",
                             "sort 0 size", "delete 0", "find", "import 0", "-C"}) {
        SCOPED_TRACE(args);
        Outcome r = Xqbook(dir_, args);
        EXPECT_EQ(r.code, 1);
        if (*args) {
            EXPECT_EQ(r.err.rfind("xqbook: ", 0), 0u) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err; // one line
        }
    }
    EXPECT_TRUE(fs::is_empty(dir_)); // nothing was made
}

// On a terminal (util-linux script makes one) the shell's text cursor is left showing.
TEST_F(XqbookTest, TheTerminalsCursorIsLeftShowing) {
    const std::string out = root_ + "/typescript.txt";
    const std::string cmd = "script -qec \"" + std::string(XQ_BUILD_DIR) + "/xqbook -C '" + dir_ +
                            "' list\" /dev/null >'" + out + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string seen = ReadFile(out);
    const size_t hidden = seen.rfind("\033[?25l"), shown = seen.rfind("\033[?25h");
    EXPECT_TRUE(hidden == std::string::npos || (shown != std::string::npos && shown > hidden))
        << seen;
}

TEST_F(XqbookTest, ImportListExportDeleteSortFind) {
    Outcome r = Xqbook(dir_, "import 0 a.txt b.pgn bad.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, root_ + "/a.txt: 1 game stored from 000\n" + root_ +
                         "/b.pgn: 2 games stored from 001\n" + root_ +
                         "/bad.txt: Illegal game mark.\n");
    EXPECT_EQ(Xqbook(dir_, "list").out, "000\t\t3\n");
    EXPECT_EQ(Xqbook(dir_, "list 0").out, "000\tfirst game\t0\tH2-E2 H9-G7\n"
                                          "001\tpgn game\t0\tH2-E2 H9-G7\n"
                                          "002\tsecond\t0\tH2-E2 H9-G7\n");
    // Export as game text, and import of that text gives the same text again.
    Outcome text = Xqbook(dir_, "export 0 0");
    ASSERT_EQ(text.code, 0);
    EXPECT_NE(text.out.find("SUBJECT first game\r\n"), std::string::npos);
    EXPECT_NE(text.out.find("H2-E2\r\n# a remark\r\nH9-G7\r\n"), std::string::npos);
    WriteFile("again.txt", text.out);
    // The same game again is left out unless it is asked for.
    Outcome twice = Xqbook(dir_, "import 1 again.txt");
    EXPECT_EQ(twice.code, 0);
    EXPECT_EQ(twice.out, root_ + "/again.txt: skipped, already in the library: \"first game\" is "
                                 "book 000 game 000\n");
    EXPECT_EQ(Xqbook(dir_, "import 1 again.txt --keep-duplicates").code, 0);
    EXPECT_EQ(Xqbook(dir_, "export 1 0").out, text.out);
    // PGN: out, in, and out again the same.
    Outcome pgn = Xqbook(dir_, "export 0 1 --pgn");
    ASSERT_EQ(pgn.code, 0);
    EXPECT_NE(pgn.out.find("1. h2e2 h9g7 2. h0g2 (2. b0c2 {other}) 2... i9h9 *"), std::string::npos)
        << pgn.out;
    WriteFile("again.pgn", pgn.out);
    EXPECT_EQ(Xqbook(dir_, "import 1 --keep-duplicates again.pgn").code, 0);
    EXPECT_EQ(Xqbook(dir_, "export 1 1 --pgn").out, pgn.out);
    // find: subject or players, letters in either case, across the books.
    EXPECT_EQ(Xqbook(dir_, "find ALICE").out,
              "000\t000\tfirst game\talice\tbob\tUnknown\t2024-01-02\n"
              "001\t000\tfirst game\talice\tbob\tUnknown\t2024-01-02\n");
    EXPECT_EQ(Xqbook(dir_, "find second").out, "000\t002\tsecond\t\t\tUnknown\t\n");
    // delete and sort.
    EXPECT_EQ(Xqbook(dir_, "delete 0 0").code, 0);
    EXPECT_EQ(Xqbook(dir_, "sort 0 name").code, 0);
    EXPECT_EQ(Xqbook(dir_, "list 0").out, "000\tpgn game\t0\tH2-E2 H9-G7\n"
                                          "001\tsecond\t0\tH2-E2 H9-G7\n");
}

TEST_F(XqbookTest, AFailedCommandChangesNoFile) {
    ASSERT_EQ(Xqbook(dir_, "import 0 a.txt b.pgn").code, 0);
    // A book that is only bad files is not made.
    Outcome bad = Xqbook(dir_, "import 4 bad.txt");
    EXPECT_EQ(bad.code, 1);
    EXPECT_FALSE(fs::exists(dir_ + "/book.004"));
    // A damaged index: listed with its message, never written.
    fs::create_directory(dir_ + "/book.001");
    WriteFile(dir_ + "/book.001/name", std::string(40, 'x'));
    auto before = Snapshot(dir_);
    struct Case {
        const char *args;
        const char *message;
    } cases[] = {
        {"list", "book.001/name is damaged"},
        {"list 1", "book.001/name is damaged"},
        {"delete 1 0", "book.001/name is damaged"},
        {"sort 1 move", "book.001/name is damaged"},
        {"import 1 a.txt", "book.001/name is damaged"},
        {"export 0 7", "no game 7 in book 0"},
        {"delete 3 0", "no book 3"},
        {"delete 0 3", "no game 3 in book 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = Xqbook(dir_, c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(Snapshot(dir_), before);
    }
    // A read-only book is read, not written.
    chmod((dir_ + "/book.000/name").c_str(), 0444);
    EXPECT_EQ(Xqbook(dir_, "list 0").code, 0);
    Outcome ro = Xqbook(dir_, "sort 0 name");
    EXPECT_EQ(ro.code, 1);
    EXPECT_NE(ro.err.find("read-only"), std::string::npos) << ro.err;
    EXPECT_EQ(Snapshot(dir_), before);
}

// print: a book game with the settings of setup.dat, as printer bytes, a PDF or PNG pages.
TEST_F(XqbookTest, PrintsAGame) {
    ASSERT_EQ(Xqbook(dir_, "import 0 a.txt").code, 0);
    Outcome nofont = Xqbook(dir_, "print 0 0 --pdf g.pdf");
    EXPECT_EQ(nofont.code, 1);
    EXPECT_EQ(nofont.err, "xqbook: Cannot print: font.24 is missing or incomplete.\n");
    EXPECT_FALSE(fs::exists("g.pdf"));
    fs::create_symlink(XQ_SHARE_DIR "/font.24", dir_ + "/font.24");
    fs::create_symlink(XQ_SHARE_DIR "/board40.40", dir_ + "/board40.40");
    Outcome pdf = Xqbook(dir_, "print 0 0 --pdf g.pdf");
    EXPECT_EQ(pdf.code, 0) << pdf.err;
    EXPECT_EQ(pdf.out, "Printed 1 page(s): " + root_ + "/g.pdf\n"); // named from where it ran
    EXPECT_EQ(ReadFile("g.pdf").substr(0, 8), "%PDF-1.4");
    EXPECT_EQ(Xqbook(dir_, "print 0 0 --printer canon --png pages").code, 0);
    EXPECT_TRUE(fs::exists("pages/print-001-01.png"));
    // The printer bytes of the kind asked for; twice gives the same file, not two jobs.
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(Xqbook(dir_, "print 0 0 --printer hp --out g.prn").code, 0);
    const std::string prn = ReadFile("g.prn");
    EXPECT_EQ(prn.substr(0, 2), "\x1B"
                                "E");
    EXPECT_EQ(prn.find("\x1B"
                       "E",
                       2),
              prn.size() - 2);
    // Without a file: the port of the settings.
    EXPECT_EQ(Xqbook(dir_, "print 0 0").code, 0);
    EXPECT_GT(ReadFile(dir_ + "/lpt1.prn").size(), 1000u);
    // A settings file of another length is read as the client reads it: set aside, with the
    // defaults used and stored.
    WriteFile(dir_ + "/setup.dat", std::string(400, '\1'));
    Outcome odd = Xqbook(dir_, "print 0 0 --out odd.prn");
    EXPECT_EQ(odd.code, 0) << odd.err;
    EXPECT_NE(odd.out.find("setup.dat is damaged (400 bytes, not 362): it is kept as setup.d01"),
              std::string::npos)
        << odd.out;
    EXPECT_EQ(ReadFile(dir_ + "/setup.d01"), std::string(400, '\1'));
    EXPECT_EQ(ReadFile(dir_ + "/setup.dat").size(), 362u);
    for (const char *bad : {"print 0", "print 0 9", "print 0 0 --printer ibm",
                            "print 0 0 --pdf a --png b", "print 0 0 --colour"}) {
        SCOPED_TRACE(bad);
        Outcome r = Xqbook(dir_, bad);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.rfind("xqbook: ", 0), 0u) << r.err;
    }
}

// print --out writes where the name leads: a regular file anew, and through a link, into a
// device or into a FIFO, none of which is removed or replaced.
TEST_F(XqbookTest, PrintOutKeepsTheDestinationWhatItIs) {
    ASSERT_EQ(Xqbook(dir_, "import 0 a.txt").code, 0);
    fs::create_symlink(XQ_SHARE_DIR "/font.24", dir_ + "/font.24");
    fs::create_symlink(XQ_SHARE_DIR "/board40.40", dir_ + "/board40.40");
    ASSERT_EQ(Xqbook(dir_, "print 0 0 --out " + root_ + "/plain.prn").code, 0);
    const std::string job = ReadFile(root_ + "/plain.prn");
    ASSERT_GT(job.size(), 1000u);
    // A regular file is written anew, not added to.
    WriteFile(root_ + "/old.prn", std::string(5000, 'x'));
    ASSERT_EQ(Xqbook(dir_, "print 0 0 --out " + root_ + "/old.prn").code, 0);
    EXPECT_EQ(ReadFile(root_ + "/old.prn"), job);
    // A link stays a link, its file holds the job.
    fs::create_symlink(root_ + "/target.prn", root_ + "/link.prn");
    ASSERT_EQ(Xqbook(dir_, "print 0 0 --out " + root_ + "/link.prn").code, 0);
    EXPECT_TRUE(fs::is_symlink(root_ + "/link.prn"));
    EXPECT_EQ(ReadFile(root_ + "/target.prn"), job);
    // A device node of the null device stays one.
    if (mknod((root_ + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        Outcome r = Xqbook(dir_, "print 0 0 --out " + root_ + "/null");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(fs::is_character_file(root_ + "/null"));
    }
    // A FIFO stays one, and its reader gets the job.
    ASSERT_EQ(mkfifo((root_ + "/fifo").c_str(), 0666), 0);
    const std::string reader = "cat '" + root_ + "/fifo' > '" + root_ + "/read.prn' &";
    ASSERT_EQ(std::system(reader.c_str()), 0);
    Outcome r = Xqbook(dir_, "print 0 0 --out " + root_ + "/fifo");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_fifo(root_ + "/fifo"));
    for (int i = 0; i < 200 && ReadFile(root_ + "/read.prn").size() < job.size(); i++)
        usleep(10000);
    EXPECT_EQ(ReadFile(root_ + "/read.prn"), job);
}

} // namespace

namespace {

// A whole book out as one PGN and back in gives the same games; so does the whole library.
TEST_F(XqbookTest, WholeBooksExportAsOnePgnThatImportsBack) {
    ASSERT_EQ(Xqbook(dir_, "import 0 a.txt b.pgn").code, 0);
    ASSERT_EQ(Xqbook(dir_, "import 1 --keep-duplicates a.txt").code, 0);
    Outcome book = Xqbook(dir_, "export 0 --pgn");
    ASSERT_EQ(book.code, 0) << book.err;
    WriteFile("book0.pgn", book.out);
    size_t games = 0;
    for (size_t at = 0; (at = book.out.find("[Game ", at)) != std::string::npos; at++) games++;
    EXPECT_EQ(games, 3u);
    // The games are in the library already: all three are skipped, and listed.
    Outcome again = Xqbook(dir_, "import 5 book0.pgn");
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(std::count(again.out.begin(), again.out.end(), '\n'), 3) << again.out;
    EXPECT_EQ(Xqbook(dir_, "list").out.find("005"), std::string::npos); // no new book
    ASSERT_EQ(Xqbook(dir_, "import 5 --keep-duplicates book0.pgn").code, 0);
    for (int g = 0; g < 3; g++) {
        SCOPED_TRACE(g);
        Outcome a = Xqbook(dir_, "export 0 " + std::to_string(g));
        Outcome b = Xqbook(dir_, "export 5 " + std::to_string(g));
        EXPECT_EQ(a.out, b.out);
    }
    Outcome all = Xqbook(dir_, "export all --pgn --notation chinese");
    ASSERT_EQ(all.code, 0);
    games = 0;
    for (size_t at = 0; (at = all.out.find("[Game ", at)) != std::string::npos; at++) games++;
    EXPECT_EQ(games, 7u); // books 0, 1 and 5
    EXPECT_NE(all.out.find("1. 炮二平五 馬８進７"), std::string::npos);
    EXPECT_EQ(Xqbook(dir_, "export 0 --notation wxf").code, 1); // --notation needs --pgn
    EXPECT_EQ(Xqbook(dir_, "export 0 --pgn --notation klingon").code, 1);
}

// GBK, full-width WXF and a simplified name through xqbook; a fault quoted in UTF-8.
TEST_F(XqbookTest, ChineseFilesAsPlayersHaveThem) {
    WriteFile("gbk.pgn", std::string("[Red \"\xD0\xED\xD2\xF8\xB4\xA8\"]\n1. ") + // 许银川
                             "\xC5\xDA\xB6\xFE\xC6\xBD\xCE\xE5 *\n");                 // 炮二平五
    WriteFile("wide.pgn", "[Red \"a\"]\n１．Ｃ２＝５　Ｈ８＋７ ＊\n");
    WriteFile("bad.pgn", "[Red \"a\"]\n1. 车五进一 *\n");
    Outcome r = Xqbook(dir_, "import 0 gbk.pgn wide.pgn bad.pgn");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("gbk.pgn: 1 game stored from 000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wide.pgn: 1 game stored from 001"), std::string::npos);
    EXPECT_NE(r.out.find("bad.pgn: PGN game 1, line 2: \"车五进一\" is not a legal move."),
              std::string::npos) << r.out;
    EXPECT_NE(Xqbook(dir_, "export 0 0 --pgn").out.find("[Red \"許銀川\"]"), std::string::npos);
    // The same bytes read as Big5 when told so: the move is then no move.
    Outcome forced = Xqbook(dir_, "import 0 --encoding big5 gbk.pgn");
    EXPECT_EQ(forced.code, 1);
    EXPECT_NE(forced.out.find("is no move."), std::string::npos) << forced.out;
    EXPECT_EQ(Xqbook(dir_, "import 0 --encoding klingon gbk.pgn").code, 1);
}

} // namespace

namespace {

// find's filters, alone and together: players (a simplified name finds the traditional one),
// event, result, dates, the opening moves (mirrored games too) and a position reached in
// another order (mirrored) or only in a variation.
TEST_F(XqbookTest, FindFilters) {
    WriteFile("games.pgn",
              "[Event \"Spring Cup\"]\n[Red \"許銀川\"]\n[Black \"呂欽\"]\n[Date \"1999.12.01\"]\n"
              "[Result \"1-0\"]\n1. h2e2 h9g7 2. b0c2 b9c7 *\n\n"
              "[Event \"Autumn\"]\n[Red \"alice\"]\n[Black \"bob\"]\n[Date \"2005.03.04\"]\n"
              "[Result \"0-1\"]\n1. b2e2 b9c7 2. h0g2 h9g7 *\n\n"
              "[Event \"Winter\"]\n[Red \"carol\"]\n[Black \"許銀川\"]\n[Date \"2010.01.01\"]\n"
              "[Result \"1/2-1/2\"]\n1. b0c2 b9c7 2. h2e2 h9g7 *\n\n"
              "[Event \"Side line\"]\n[Red \"dave\"]\n1. c3c4 (1. h2e2 h9g7 2. b0c2 b9c7) g6g5 *\n");
    Outcome imported = Xqbook(dir_, "import 0 games.pgn");
    ASSERT_EQ(imported.code, 0) << imported.out << imported.err;
    auto numbers = [&](const std::string &args) {
        Outcome r = Xqbook(dir_, "find " + args);
        EXPECT_EQ(r.code, 0) << r.err;
        std::string games;
        for (size_t at = 0; at < r.out.size();) {
            games += r.out.substr(at + 4, 3) + " ";
            at = r.out.find('\n', at) + 1;
        }
        return games;
    };
    // After 1. h2e2 h9g7 2. b0c2 b9c7 (the other games reach it in another order, mirrored, or
    // in a variation).
    const std::string after4 = "r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/9/P1P1P1P1P/1CN1C4/9/R1BAKABNR w";
    const struct {
        std::string args, games;
    } cases[] = {
        {"--player 许银川", "000 002 "},
        {"--red 許銀川", "000 "},
        {"--black 許銀川", "002 "},
        {"--event cup", "000 "},
        {"--result red", "000 "},
        {"--result black", "001 "},
        {"--result draw", "002 "},
        {"--date 2000..2006", "001 "},
        {"--date ..2005", "000 001 "},
        {"--date 2010", "002 "},
        {"--moves 'H2-E2 H9-G7'", "000 001 "},
        {"--moves 'b2e2 b9c7 h0g2'", "000 001 "},
        {"--moves H0-G2", "002 "},
        {"--fen '" + after4 + " - - 0 1'", "000 001 002 003 "},
        {"--fen '" + after4 + " - - 0 1' --result red", "000 "},
        {"--player 許銀川 --moves H2-E2", "000 "},
        {"autumn", "001 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(numbers(c.args), c.games);
    }
    EXPECT_EQ(Xqbook(dir_, "find --red 許銀川").out,
              "000\t000\tSpring Cup\t許銀川\t呂欽\t1-0\t1999-12-01\n");
    for (const char *bad : {"--result won", "--date 99..", "--moves X9-Z0", "--fen nothing",
                            "--colour red", "a b"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Xqbook(dir_, std::string("find ") + bad).code, 1);
    }
}

} // namespace

namespace {

// Within one import: the second copy of a game is skipped; a game of the same moves by other
// players, and one without players but other remarks, are other games.
TEST_F(XqbookTest, DuplicatesWithinOneImport) {
    WriteFile("twice.pgn", "[Red \"a\"]\n[Black \"b\"]\n1. h2e2 h9g7 *\n\n"
                           "[Red \"a\"]\n[Black \"b\"]\n[Event \"renamed\"]\n1. h2e2 h9g7 {new} *\n\n"
                           "[Red \"c\"]\n[Black \"b\"]\n1. h2e2 h9g7 *\n\n"
                           "1. h2e2 h9g7 {one} *\n\n1. h2e2 h9g7 {two} *\n\n1. h2e2 h9g7 {two} *\n");
    Outcome r = Xqbook(dir_, "import 0 twice.pgn");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("twice.pgn: 4 games stored from 000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skipped, already in the library: \"renamed\" is book 000 game 000"),
              std::string::npos);
    EXPECT_NE(r.out.find("is book 000 game 003"), std::string::npos) << r.out;
}

} // namespace
