// Chinese text of imported files: the encodings found (marks, validity, the two Chinese
// encodings), simplified names written traditional with a mark for what Big5 lacks, full-width
// WXF, Chinese moves without a front/rear mark, and messages that quote the move as written.
#include <gtest/gtest.h>

#include <string>

#include "gamelibrary/game_import.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/import_text.h"
#include "gamelibrary/pgn.h"
#include "gamelibrary/support_library.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"

namespace {

// text in another encoding, through iconv.
std::string Encoded(const std::string &utf8, const char *encoding) {
    std::string out;
    // The reverse conversion: the test writes files as other programs do.
    FILE *p = popen(("printf '%s' '" + utf8 + "' | iconv -f UTF-8 -t " + encoding).c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

TEST(ImportText, EncodingsAreFoundByMarkValidityAndShape) {
    const std::string simplified = "[Red \"许银川\"]\n[Event \"五七炮对屏风马\"]\n";
    const std::string traditional = "[Red \"許銀川\"]\n[Event \"五七炮對屏風馬\"]\n";
    struct Case {
        const char *what;
        std::string bytes, forced, utf8, encoding;
    } cases[] = {
        {"UTF-8", simplified, "", simplified, "UTF-8"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + simplified, "", simplified, "UTF-8"},
        {"UTF-16 little-endian with a mark", Encoded(simplified, "UTF-16"), "", simplified,
         "UTF-16"},
        {"UTF-16 big-endian with a mark", "\xFE\xFF" + Encoded(simplified, "UTF-16BE"), "",
         simplified, "UTF-16"},
        {"GBK", Encoded(simplified, "GBK"), "", simplified, "GB18030"},
        {"GB18030", Encoded(simplified, "GB18030"), "", simplified, "GB18030"},
        {"Big5", Encoded(traditional, "BIG5"), "", traditional, "BIG5"},
        {"traditional text in GBK", Encoded(traditional, "GBK"), "", traditional, "GB18030"},
        {"forced", Encoded(traditional, "BIG5"), "big5", traditional, "BIG5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ImportText t = DecodeImport(c.bytes, c.forced);
        EXPECT_EQ(t.error, "");
        EXPECT_EQ(t.encoding, c.encoding);
        EXPECT_EQ(t.utf8, c.utf8);
    }
    EXPECT_EQ(DecodeImport("abc", "klingon").error, "unknown encoding klingon");
    EXPECT_NE(DecodeImport("\xFF\xFF\xFF", "UTF-8").error, "");
    EXPECT_TRUE(KnownEncoding("gbk"));
    EXPECT_FALSE(KnownEncoding("latin-1"));
}

TEST(ImportText, SimplifiedBecomesTraditionalAndTheRestAMark) {
    struct Case {
        std::string utf8;
        bool simplified;
        std::string big5;
        int marks;
    } cases[] = {
        {"许银川", false, "許銀川", 0},
        {"五七炮对屏风马", false, "五七炮對屏風馬", 0},
        // Traditional text keeps its own characters (台 stays 台).
        {"台北 許銀川", false, "台北 許銀川", 0},
        // A character no conversion gives Big5 for: a mark, counted.
        {"車😀馬", false, "車□馬", 1},
        {"alice", true, "alice", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.utf8);
        int marks = 0;
        EXPECT_EQ(LibraryBig5(c.utf8, c.simplified, &marks), plat::Utf8ToBig5(c.big5));
        EXPECT_EQ(marks, c.marks);
    }
    EXPECT_EQ(NarrowWide("Ｃ２＝５　Ｈ８＋７"), "C2=5 H8+7");
    MarkReport r;
    r.Add("Red", 1);
    r.Add("Red", 1);
    r.Add("Event", 1);
    EXPECT_EQ(r.Text(), "3 characters without a Big5 code are shown as \u25A1 (Red, Event)");
}

class ChineseImport : public ::testing::Test {
  protected:
    void SetUp() override { ResetGames(); }
    void TearDown() override { LeaveTempDir(); }
    // The only game of a PGN file, loaded; null when it was refused (its error kept).
    GAME *Game(const std::string &pgn) {
        std::vector<PgnGame> games = PgnToGameText(pgn);
        EXPECT_EQ(games.size(), 1u);
        if (games.empty()) return nullptr;
        error_ = games[0].error;
        marks_ = games[0].marks.Text();
        if (games[0].text.empty()) return nullptr;
        GAME *gp = AllocGame();
        return LoadGameText(gp, games[0].text) ? gp : nullptr;
    }
    std::string Line(const GAME *gp) {
        std::string s;
        for (int i = 1; i + 1 < gp->total_entry; i++) {
            char t[6];
            MoveSquareText(gp->entry[i].move, t);
            s += std::string(t) + " ";
        }
        return s;
    }
    std::string error_, marks_;
};

TEST_F(ChineseImport, SimplifiedNamesComeBackTraditionalFromUtf8AndGbk) {
    const std::string pgn = "[Event \"五七炮对屏风马\"]\n[Red \"许银川\"]\n[Black \"吕钦\"]\n"
                            "1. 炮二平五 马８进７ {黑方应以屏风马} *\n";
    for (const std::string &bytes : {pgn, Encoded(pgn, "GBK")}) {
        ResetGames();
        GAME *gp = Game(bytes);
        ASSERT_NE(gp, nullptr) << error_;
        EXPECT_EQ(plat::Big5ToUtf8(gp->subject), "五七炮對屏風馬");
        EXPECT_EQ(plat::Big5ToUtf8(gp->red), "許銀川");
        EXPECT_EQ(plat::Big5ToUtf8(gp->black), "呂欽");
        EXPECT_EQ(plat::Big5ToUtf8(gp->remark[gp->remark_index[2]].rem), "黑方應以屏風馬");
        EXPECT_EQ(marks_, "");
        LeaveTempDir();
    }
    ResetGames();
}

TEST_F(ChineseImport, CharactersWithoutBig5AreMarkedAndTold) {
    GAME *gp = Game("[Red \"车😀\"]\n1. h2e2 {好😀} *\n");
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(plat::Big5ToUtf8(gp->red), "車□");
    EXPECT_EQ(marks_, "2 characters without a Big5 code are shown as \u25A1 (Red, a remark after "
                      "move 1)");
}

TEST_F(ChineseImport, FullWidthWxfReads) {
    GAME *gp = Game("１．Ｃ２＝５　Ｈ８＋７　２．Ｈ２＋３　Ｒ９＝８　＊\n");
    ASSERT_NE(gp, nullptr) << error_;
    EXPECT_EQ(Line(gp), "H2-E2 H9-G7 H0-G2 I9-H9 ");
}

TEST_F(ChineseImport, AFileNumberWhereOnlyOneOfTwoPiecesCanMove) {
    // Red rooks on e1 and e0: only the front one can advance one point (the rear one is
    // behind it); both can move across to file 4 (f1 and f0 are free).
    const std::string fen = "[FEN \"5k3/9/9/9/9/9/9/9/4R4/3KR4 w - - 0 1\"]\n";
    struct Case {
        const char *move;
        const char *line;  // "" when refused
        const char *error; // the message then
    } cases[] = {
        {"车五进一", "E1-E2 ", ""},
        {"R5+1", "E1-E2 ", ""},
        {"车五退一", "", "PGN game 1, line 2: \"车五退一\" is not a legal move."},
        {"车五平四", "",
         "PGN game 1, line 2: \"车五平四\" is ambiguous: 前俥平四 or 後俥平四."},
        {"R5=4", "", "PGN game 1, line 2: \"R5=4\" is ambiguous: R+=4 or R-=4."},
        {"前车平四", "E1-F1 ", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.move);
        ResetGames();
        GAME *gp = Game(fen + "1. " + c.move + " *\n");
        if (*c.line) {
            ASSERT_NE(gp, nullptr) << error_;
            EXPECT_EQ(Line(gp), c.line);
        } else {
            EXPECT_EQ(gp, nullptr);
            EXPECT_EQ(error_, c.error);
        }
        LeaveTempDir();
    }
    ResetGames();
}

} // namespace

namespace {

// Game text files: the library's own Big5 is read as it is (never guessed to be GB), while a
// marked or plainly UTF-8 one is converted.
TEST_F(ChineseImport, GameTextFilesInBig5AndInUtf8) {
    const std::string big5 = plat::Utf8ToBig5("許銀川");
    WriteFile("own.txt", TextOf({"GAME", "SUBJECT " + big5, "START", "H2-E2"}));
    WriteFile("utf8.txt", TextOf({"GAME", "SUBJECT 许银川", "START", "H0-G2"}));
    WriteFile("bom.txt", "\xEF\xBB\xBF" + TextOf({"GAME", "SUBJECT plain", "START", "H2-E2"}));
    MakeBook(0, IndexOf("Book", 0));
    SearchBook();
    ASSERT_EQ(OpenBook(0), 1);
    BeginImport();
    for (const char *f : {"own.txt", "utf8.txt", "bom.txt"}) {
        SCOPED_TRACE(f);
        ImportResult r = ImportFile(f);
        EXPECT_EQ(r.stored, 1) << r.error << r.skipped.size();
    }
    ASSERT_EQ(EndImport(), 1);
    EXPECT_EQ(std::string(game_name[0].name), big5);
    EXPECT_EQ(std::string(game_name[1].name), big5);
    EXPECT_STREQ(game_name[2].name, "plain");
}

} // namespace
