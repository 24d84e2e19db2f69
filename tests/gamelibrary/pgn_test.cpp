// Xiangqi PGN: the export of a game, export then import giving the same game (variations,
// remarks, a FEN set-up with black to move), the three notations and two encodings on import,
// and malformed games reported by game and line and skipped.
#include <gtest/gtest.h>

#include <string>

#include "connection/server_move.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/pgn.h"
#include "gamelibrary/support_library.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "gamemodel/support_game.h"
#include "platform/platform.h"

namespace {

class Pgn : public ::testing::Test {
  protected:
    void SetUp() override { ResetGames(); }
    void TearDown() override { LeaveTempDir(); }
};

// The moves of a game's entry list as square text, markers as "(" and ")".
std::string Moves(const GAME *gp) {
    std::string s;
    for (int i = 1; i + 1 < gp->total_entry; i++) {
        const MOVE_ENTRY &e = gp->entry[i];
        if (IsBegin(e)) {
            s += "( ";
        } else if (IsEnd(e)) {
            s += ") ";
        } else {
            char t[6];
            MoveSquareText(e.move, t);
            s += std::string(t) + " ";
        }
    }
    return s;
}

std::string Remarks(const GAME *gp) {
    std::string s;
    for (int i = 0; i < gp->total_entry; i++) {
        if (!gp->remark_index[i]) continue;
        s += std::to_string(i) + ":";
        for (unsigned r = gp->remark_index[i]; r < gp->total_remark; r++) {
            s += std::string("[") + gp->remark[r].rem + "]";
            if (gp->remark[r].final) break;
        }
        s += " ";
    }
    return s;
}

// The game a PGN text gives (its only game), or null.
GAME *Imported(const std::string &pgn) {
    std::vector<PgnGame> games = PgnToGameText(pgn);
    EXPECT_EQ(games.size(), 1u);
    if (games.size() != 1 || games[0].text.empty()) {
        if (!games.empty()) ADD_FAILURE() << games[0].error;
        return nullptr;
    }
    GAME *gp = AllocGame();
    return LoadGameText(gp, games[0].text) ? gp : nullptr;
}

TEST_F(Pgn, ExportOfASimpleGame) {
    GAME *gp = CreateEditGame(1);
    std::strcpy(gp->subject, "Test");
    std::strcpy(gp->red, "alice");
    std::strcpy(gp->black, "bob");
    std::strcpy(gp->date, "2024-01-02");
    gp->red_rating = 1850;
    XQNTMove(gp, "H2-E2");
    XQNTMove(gp, "H9-G7");
    EXPECT_EQ(GameToPgn(gp), "[Game \"Chinese Chess\"]\n[Event \"Test\"]\n[Site \"\"]\n"
                             "[Date \"2024.01.02\"]\n[Red \"alice\"]\n[Black \"bob\"]\n"
                             "[Result \"*\"]\n[RedElo \"1850\"]\n[Format \"ICCS\"]\n\n"
                             "1. h2e2 h9g7 *\n\n");
}

TEST_F(Pgn, ExportThenImportGivesTheSameGame) {
    GAME *gp = CreateEditGame(1);
    std::strcpy(gp->subject, "\xB6\xC2\xB3\xD3 and more"); // Big5 in the title
    std::strcpy(gp->red, "alice");
    std::strcpy(gp->black, "bob \"b\"");
    std::strcpy(gp->place, "Taipei");
    std::strcpy(gp->result, "red won on time");
    gp->match_time[0] = 900;
    for (const char *m : {"H2-E2", "H9-G7", "H0-G2", "I9-H9"}) XQNTMove(gp, m);
    InsertRemark(gp, &gp->remark_index[0], "before the first move");
    InsertRemark(gp, &gp->remark_index[2], std::string(90, 'x').c_str());
    InsertRemark(gp, &gp->remark_index[2], "@*\xAC\xF5\xC0\x75"); // red is better
    ToHere(gp, 2);
    XQNTMove(gp, "B0-C2");
    XQNTMove(gp, "B9-C7");
    ToHere(gp, 2);
    XQNTMove(gp, "I0-I1");
    ToHere(gp, 0);
    XQNTMove(gp, "G3-G4"); // an alternative first move
    const std::string moves = Moves(gp), remarks = Remarks(gp);
    std::string pgn = GameToPgn(gp);
    GAME *back = Imported(pgn);
    ASSERT_NE(back, nullptr) << pgn;
    EXPECT_EQ(Moves(back), moves) << pgn;
    EXPECT_EQ(Remarks(back), remarks) << pgn;
    EXPECT_STREQ(back->subject, gp->subject);
    EXPECT_STREQ(back->black, gp->black);
    EXPECT_STREQ(back->place, "Taipei");
    EXPECT_STREQ(back->result, "red won on time");
    EXPECT_EQ(back->match_time[0], 900);
    EXPECT_EQ(back->middle_end, 0);
}

TEST_F(Pgn, AFenSetUpWithBlackToMoveLoadsOntoABoard) {
    const std::string fen = "3k5/9/9/9/9/9/9/9/4A4/4K4 b - - 0 1";
    GAME *gp = Imported("[FEN \"" + fen + "\"]\n1... d9e9 2. e0d0 e9f9 *\n");
    ASSERT_NE(gp, nullptr);
    EXPECT_NE(gp->middle_end, 0);
    EXPECT_EQ(gp->black_first, 1);
    EXPECT_EQ(Moves(gp), "D9-E9 E0-D0 E9-F9 ");
    EXPECT_GE(gp->use, 2); // shown on a board
    // And back out: the same set-up and the same moves.
    std::string pgn = GameToPgn(gp);
    EXPECT_NE(pgn.find("[FEN \"3k5/9/9/9/9/9/9/9/4A4/4K4 b - - 0 1\"]"), std::string::npos);
    EXPECT_NE(pgn.find("1... d9e9 2. e0d0 e9f9"), std::string::npos) << pgn;
    GAME *again = Imported(pgn);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Moves(again), Moves(gp));
    EXPECT_EQ(std::memcmp(again->piece_pos, gp->piece_pos, sizeof gp->piece_pos), 0);
}

TEST_F(Pgn, NotationsAndEncodingsOnImport) {
    const std::string want = "H2-E2 H9-G7 H0-G2 I9-H9 ";
    const std::string chinese = "1. 炮二平五 馬８進７ 2. 馬二進三　車９平８ *";
    struct Case {
        const char *what;
        std::string pgn;
    } cases[] = {
        {"ICCS", "[Red \"a\"]\n1. h2e2 h9g7 2. h0g2 i9h9 *\n"},
        {"ICCS with dashes in capitals", "1.H2-E2 H9-G7 2.H0-G2 I9-H9 1-0\n"},
        {"WXF", "1. C2.5 H8+7 2. H2+3 R9.8 *\n"},
        {"WXF with letters of western pieces", "1. C2=5 N8+7 2. N2+3 R9=8 *\n"},
        {"Chinese in UTF-8", "[Event \"中文\"]\n" + chinese},
        {"Chinese in Big5", plat::Utf8ToBig5("[Event \"中文\"]\n" + chinese)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetGames();
        GAME *gp = Imported(c.pgn);
        ASSERT_NE(gp, nullptr);
        EXPECT_EQ(Moves(gp), want);
        if (c.pgn.find("Event") != std::string::npos) {
            EXPECT_EQ(std::string(gp->subject), plat::Utf8ToBig5("中文"));
        }
        LeaveTempDir();
    }
    ResetGames();
}

TEST_F(Pgn, TandemPiecesInWxfAndChinese) {
    // Two red cannons on file A: the front one is "+C" / 前炮.
    const std::string fen = "[FEN \"4k4/9/9/9/9/C8/9/C8/4A4/4K4 w - - 0 1\"]\n";
    for (const std::string &move :
         {std::string("+C.8"), std::string("C+.8"), std::string("前炮平八")}) {
        SCOPED_TRACE(move);
        ResetGames();
        GAME *gp = Imported(fen + "1. " + move + " *\n");
        ASSERT_NE(gp, nullptr);
        EXPECT_EQ(Moves(gp), "A4-B4 ");
        LeaveTempDir();
    }
    ResetGames();
}

TEST_F(Pgn, MalformedGamesAreReportedByGameAndLineAndSkipped) {
    std::string pgn = "[Event \"one\"]\n1. h2e2 h9g7 *\n\n"
                      "[Event \"two\"]\n1. h2e2 h9g7\n2. h2e9 *\n\n" // line 6: no such move
                      "[Event \"three\"]\n1. c3c4 *\n\n"
                      "[Event \"four\"]\n1. h2e2 (1. b2e2 *\n\n" // a variation not closed
                      "[Event \"five\" \n1. h2e2 *\n";           // a tag without its end
    std::vector<PgnGame> games = PgnToGameText(pgn);
    ASSERT_GE(games.size(), 4u);
    EXPECT_TRUE(games[0].error.empty());
    EXPECT_EQ(games[1].error, "PGN game 2, line 6: \"h2e9\" is not a legal move.");
    EXPECT_TRUE(games[1].text.empty());
    EXPECT_TRUE(games[2].error.empty()) << games[2].error;
    EXPECT_NE(games[2].text.find("C3-C4"), std::string::npos);
    EXPECT_NE(games[3].error.find("PGN game 4, line 12"), std::string::npos) << games[3].error;
    EXPECT_FALSE(games.back().error.empty());
}

} // namespace

namespace {

TEST_F(Pgn, TagsWithoutAFieldComeBackOnExport) {
    const std::string pgn = "[Event \"e\"]\n[Round \"3\"]\n[RedTeam \"广东\"]\n[BlackTeam \"上海\"]\n"
                            "[Opening \"中炮对屏风马\"]\n[ECCO \"C54\"]\n[TimeControl \"40/7200\"]\n"
                            "[Termination \"normal\"]\n[Annotator \"x\"]\n[MyOwnTag \"kept\"]\n"
                            "1. h2e2 h9g7 1-0\n";
    GAME *gp = Imported(pgn);
    ASSERT_NE(gp, nullptr);
    // Stored and read back from the book, the game still has them.
    MakeBook(0, IndexOf("Book", 0));
    SearchBook();
    mode = 0;
    book_no = 0;
    ASSERT_EQ(LoadIndex(), 1);
    choice[0] = 0;
    ASSERT_EQ(SaveSystemGame(gp, 1), 1);
    FreeGame(gp);
    GAME *back = AllocGame();
    ASSERT_EQ(LoadSystemGame(back, nullptr), 1);
    const std::string out = GameToPgn(back);
    for (const char *tag :
         {"[Round \"3\"]", "[RedTeam \"廣東\"]", "[BlackTeam \"上海\"]", "[Opening \"中炮對屏風馬\"]",
          "[ECCO \"C54\"]", "[TimeControl \"40/7200\"]", "[Termination \"normal\"]",
          "[Annotator \"x\"]", "[MyOwnTag \"kept\"]", "[Result \"1-0\"]"})
        EXPECT_NE(out.find(tag), std::string::npos) << tag << "\n" << out;
    // A game without a date has none, here or in the book.
    EXPECT_STREQ(back->date, "");
    EXPECT_NE(out.find("[Date \"????.??.??\"]"), std::string::npos) << out;
    EXPECT_NE(ReadFile("book.000/game.000").find("DATE    \r\n"), std::string::npos);
}

TEST_F(Pgn, ResultTextsThatSayWhoWon) {
    const struct {
        const char *text, *token;
    } cases[] = {
        {"1-0", "1-0"},         {"0-1", "0-1"},           {"1/2-1/2", "1/2-1/2"},
        {"紅勝", "1-0"},        {"红胜", "1-0"},          {"黑勝", "0-1"},
        {"黑方负", "1-0"},      {"紅負", "0-1"},          {"和棋", "1/2-1/2"},
        {"先胜", "1-0"},        {"Red wins", "1-0"},      {"black won on time", "0-1"},
        {"Black resigns", "1-0"}, {"draw", "1/2-1/2"},    {"Unknown", "*"},
        {"", "*"},              {"adjourned", "*"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ResultToken(c.text), c.token);
        GAME *gp = CreateEditGame(1);
        std::strcpy(gp->result, LibraryBig5(c.text, false, nullptr).c_str());
        const std::string out = GameToPgn(gp);
        EXPECT_NE(out.find(std::string("[Result \"") + c.token + "\"]"), std::string::npos) << out;
        FreeGame(gp);
    }
}

TEST_F(Pgn, TheNotationsOfExport) {
    GAME *gp = CreateEditGame(1);
    for (const char *m : {"H2-E2", "H9-G7", "H0-G2", "I9-H9"}) XQNTMove(gp, m);
    EXPECT_NE(GameToPgn(gp, kPgnWxf).find("1. C2=5 H8+7 2. H2+3 R9=8 *"), std::string::npos);
    const std::string chinese = GameToPgn(gp, kPgnChinese);
    EXPECT_NE(chinese.find("1. 炮二平五 馬８進７ 2. 傌二進三 車９平８ *"), std::string::npos)
        << chinese;
    EXPECT_NE(chinese.find("[Format \"Chinese\"]"), std::string::npos);
    // Each reads back as the same moves.
    for (int notation : {kPgnWxf, kPgnChinese}) {
        GAME *back = Imported(GameToPgn(gp, notation));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Moves(back), Moves(gp));
        FreeGame(back);
    }
}

} // namespace
