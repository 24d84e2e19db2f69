// The quick reading of plain game texts for batch merges: which texts it takes (and which it
// leaves to the game text interpreter), what it reads from them, and the tree it merges, which
// must be the one the interpreter's game and GBMergeGame make, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gamelibrary/game_text.h"
#include "gamelibrary/plain_game.h"
#include "gamelibrary/score_remarks.h"
#include "gamelibrary/zaduv_file.h"
#include "gamelibrary/zaduv_tree.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/legal.h"
#include "gamemodel/open_games.h"
#include "gamemodel/perft.h"
#include "platform/platform.h"
#include "support_book.h"
#include "support_zaduv.h"

namespace {

std::string SquareText(int s) {
    return std::string(1, (char)('A' + s % 9)) + (char)('9' - s / 9);
}

bool Read(const std::string &text, PlainGame *pg) {
    return ReadPlainGame(text.data(), text.size(), pg);
}

// "H2-E2\r\n" lines of moves.
std::string Lines(std::initializer_list<const char *> moves) {
    std::string s;
    for (const char *m : moves) s.append(m).append("\r\n");
    return s;
}

std::string Repeat(const std::string &line, int times) {
    std::string s;
    for (int i = 0; i < times; i++) s += line;
    return s;
}

// The initial position as a POSITION line's squares.
std::string InitialSquares() {
    std::string s(32, '{');
    for (int q = 0; q < 90; q++) {
        const int p = init_state[q / 9][q % 9];
        if (p) s[(size_t)(p - 1)] = (char)(q + 33);
    }
    return s;
}

// Rooks stepping out and back: legal for ever.
std::string RookDance(int half_moves) {
    const char *dance[] = {"A0-A1", "A9-A8", "A1-A0", "A8-A9"};
    std::string s;
    for (int h = 0; h < half_moves; h++) s.append(dance[h % 4]).append("\r\n");
    return s;
}

TEST(PlainGame, TakesPlainTextsAndLeavesTheOthersToTheInterpreter) {
    const std::string head = "GAME\r\nSUBJECT s\r\nSTART\r\n";
    const std::string two = Lines({"H2-E2", "H9-G7"});
    struct Case {
        std::string text;
        bool plain;
    } cases[] = {
        {head + two + "# @*\xAC\xF5\xB3\xD3\r\n", true},
        {"GAME\nTIME\t0\t0\t0\t0\nRED a; 3\nBLACK b; 4\nDATE d\nPLACE p\nRESULT 1-0\nSUBJECT "
         "s\n\nSTART\n\n" +
             Lines({"H2-E2"}) + "#\n# \n",
         true},
        {"GAME\r\nSUBJECT s\r\nSTART\r\n", true}, // no moves at all
        // No subject: the interpreter names the game at its start (players, number, date).
        {"GAME\r\nSTART\r\n" + two, false},
        {"GAME\r\nRED a; 3\r\nDATE d\r\nSTART\r\n" + two, false},
        {"GAME\r\nSUBJECT s\r\nSUBJECT \r\nSTART\r\n" + two, false},
        {head + RookDance(200), true},  // the longest line a book takes
        {head + RookDance(201), false}, // cut at 200 there
        {head + "# " + std::string(39, 'x') + "\r\n" + two, true},
        {head + two + "# " + std::string(40, 'x') + "\r\n", false}, // more than one remark line
        {head + "H2-E2\r\nBB\r\nH9-G7\r\nBE\r\n", false},           // a variation
        {head + "H2-E2\r\nVAR\r\n", false},
        {head + "H2-E2\r\nundo\r\n", false},
        {head + "h2-e2\r\n", false},              // the interpreter's own reading of it
        {head + "H2-E2 \r\n", false},             //
        {head + "H2-E2\r\n#a remark\r\n", false}, // read as a header line there
        {head + "H2-E2\r\n}\r\n", false},         // the end of a numbered text
        {head + "E0-E2\r\n", false},              // no such king's move
        {head + "E5-E4\r\n", false},              // nothing stands there
        {head + "H7-E7\r\n", false},              // black does not begin
        {head + "H2-E2\r\nH2-E2\r\n", false},     // the square is empty now
        {"GAME\r\nPOSITION R" + InitialSquares() + "\r\nSTART\r\nH2-E2\r\n", false},
        {"GAME\r\nODDS KNIGHT\r\nSTART\r\nH2-E2\r\n", false},
        {"GAME\r\nSTART {\r\n1. H2-E2\r\n}\r\n", false},
        {"GAME\r\nSUBJECT s\r\n", false},          // no START
        {"SUBJECT s\r\nGAME\r\nSTART\r\n", false}, // no game mark first
        {"GAME\r\nNOTE x\r\nSTART\r\n", false},    // a header line of no known kind
        {head + std::string("H2-E2\0\r\n", 8), false},
        {head + std::string(499, 'H') + "\r\n", false}, // too long: skipped there
        {"GAME\r\nSUBJECT s\r\nSUBJECT " + std::string(491, 'x') + "\r\nSTART\r\n", false},
        {"GAME\r\nSUBJECT s\r\nPLACE " + std::string(492, 'x') + "\r\nSTART\r\n", true},
        // Numbered moves: the first token of a line is the move's number there.
        {"GAME\r\nSUBJECT s\r\nSTART {\r\nH2-E2\r\n", false},
        // More remark lines than a game holds: the last ones are dropped there.
        {head + "H2-E2\r\n" + Repeat("# x\r\n", 700) + "# " + kRedWins + "\r\n", false},
        // The pawn between the kings steps aside: the kings would face each other.
        {head + Lines({"E3-E4", "A9-A8", "E4-E5", "A8-A9", "E5-E6", "A9-A8", "E6-D6"}), false},
        {head + Lines({"E3-E4", "A9-A8", "E4-E5", "A8-A9", "E5-E6", "A9-A8", "E6-E7"}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        PlainGame pg;
        EXPECT_EQ(Read(c.text, &pg), c.plain);
    }
}

TEST(PlainGame, ReadsTheMovesHeaderAndTheLastMovesStandardRemark) {
    PlainGame pg;
    // A game from the left-hand files is mirrored; the pieces are the mirrored board's.
    ASSERT_TRUE(Read("GAME\r\nSUBJECT  the subject\r\nRESULT  0-1\r\nSTART\r\n" +
                         Lines({"B2-E2", "B9-C7", "B0-C2"}) + "# not standard\r\n# " + kRedWins +
                         "\r\n# " + kBalanced + "\r\n",
                     &pg));
    EXPECT_STREQ(pg.subject, "the subject");
    EXPECT_STREQ(pg.result, "0-1");
    ASSERT_EQ(pg.moves.size(), 3u);
    const auto sq = [](const MOVE &m) { return SquareText(m.f_pos) + "-" + SquareText(m.t_pos); };
    EXPECT_EQ(sq(pg.moves[0]), "H2-E2");
    EXPECT_EQ(sq(pg.moves[1]), "H9-G7");
    EXPECT_EQ(sq(pg.moves[2]), "H0-G2");
    EXPECT_EQ(pg.moves[0].f_pce, init_state[7][7]);
    EXPECT_EQ(pg.moves[0].t_pce, 0);
    EXPECT_EQ(pg.last_remark, StdRemarkIndex(kRedWins)); // the first standard one of its lines
    // A standard remark before the last move is not the line's end's.
    ASSERT_TRUE(
        Read("GAME\r\nSUBJECT t\r\nSTART\r\nH2-E2\r\n# " + std::string(kRedWins) + "\r\nH9-G7\r\n",
             &pg));
    EXPECT_EQ(pg.last_remark, -1);
    EXPECT_STREQ(pg.subject, "t");
    EXPECT_STREQ(pg.result, "Unknown");
    // A long subject is cut as the interpreter cuts it, never inside a character.
    std::string subject = std::string(49, 'a') + "\xAC\xF5";
    ASSERT_TRUE(Read("GAME\r\nSUBJECT " + subject + "\r\nSTART\r\n", &pg));
    EXPECT_EQ(std::string(pg.subject), std::string(49, 'a'));
    // Tabs are blanks there, a long RESULT is cut at 60, and a first move on file C mirrored.
    ASSERT_TRUE(Read(
        "GAME\r\nSUBJECT\ta\tb\r\nRESULT " + std::string(70, 'r') + "\r\nSTART\r\nC3-C4\r\n", &pg));
    EXPECT_STREQ(pg.subject, "a b");
    EXPECT_EQ(std::string(pg.result), std::string(60, 'r'));
    ASSERT_EQ(pg.moves.size(), 1u);
    EXPECT_EQ(sq(pg.moves[0]), "G3-G4");
}

// Random games that share their openings, with remarks here and there: standard remarks at
// their ends (of both sides, and after a remark that is not one), none, or one only before
// the end; some from the left-hand files; line ends and blanks as files have them.
std::vector<std::string> RandomTexts(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> texts;
    for (int g = 0; g < count; g++) {
        uint8_t board[90];
        std::memcpy(board, init_state, sizeof board);
        const char *eol = g % 5 == 0 ? "\n" : "\r\n";
        std::string t = std::string("GAME").append(eol);
        if (g % 3) t.append("TIME\t0\t0\t0\t0").append(eol);
        t.append("SUBJECT game ").append(std::to_string(g)).append(eol);
        t.append("START").append(eol);
        const int length = 1 + (int)(rng() % 40);
        for (int h = 0; h < length; h++) {
            sta = board;
            FillPosit();
            NODE list[kMaxNode];
            const int n = LegalMoves(list, h % 2 == 0 ? 1 : 0);
            if (n == 0) break;
            const MOVE m = list[h < 3 ? rng() % std::min(n, 3) : rng() % n].mv;
            board[m.t_pos] = board[m.f_pos];
            board[m.f_pos] = 0;
            t.append(SquareText(m.f_pos)).append("-").append(SquareText(m.t_pos)).append(eol);
            if (rng() % 10 == 0) t.append("# a remark").append(eol);
            if (rng() % 20 == 0) t.append("# ").append(rem_score[rng() % 13].rem).append(eol);
        }
        switch (rng() % 6) {
        case 0: break;
        case 1: t.append("# not standard").append(eol); [[fallthrough]];
        default: t.append("# ").append(rem_score[rng() % 13].rem).append(eol);
        }
        texts.push_back(t);
    }
    // Games the quick reading leaves alone: a move error half way, and a variation.
    texts.insert(texts.begin() + 7,
                 "GAME\r\nSTART\r\nH2-E2\r\nH9-G7\r\nE0-E2\r\n# " + std::string(kRedWins) + "\r\n");
    texts.insert(texts.begin() + 11, "GAME\r\nSTART\r\nH2-E2\r\nH9-G7\r\nBB\r\nH0-G2\r\n# " +
                                         std::string(kRedWins) + "\r\nBE\r\nBB\r\nB0-C2\r\n# " +
                                         kBlackBetter + "\r\nBE\r\n");
    return texts;
}

// What the valuer was told of each line's end, as text, and how it valued it: the line's own
// standard remark, else the game's "red better"; a known line valued otherwise is kept.
struct Log {
    std::string text;
    const PlainGame *pg = nullptr;
};
int LoggingValuer(void *ctx, const GbLineEnd &end, int *score) {
    Log &log = *static_cast<Log *>(ctx);
    int s = 30;
    const char *text = "\xAC\xF5\xC0\x75";
    int k_score = 0;
    if (end.gp) {
        if (const char *t = GetStdNoteScore(end.gp, end.entry, &k_score)) {
            text = t;
            s = k_score;
        }
    } else if (log.pg->last_remark >= 0) {
        text = rem_score[log.pg->last_remark].rem + 2;
        s = rem_score[log.pg->last_remark].score;
    }
    *score = GbLineScore(s, text, end.hand_no);
    log.text += std::to_string(end.last) + " h" + std::to_string(end.hand_no) + " s" +
                std::to_string(end.stored) + (end.added ? " new " : " old ") +
                std::to_string(*score) + "\n";
    return end.added || end.stored == kGbNoScore || end.stored == *score ? 1 : 0;
}

class PlainMerge : public ::testing::Test {
  protected:
    void SetUp() override { ResetBook(); }
    void TearDown() override { LeaveBook(); }
    // Merges text the long way: read by the interpreter into a record, then GBMergeGame.
    static void MergeRead(const std::string &text, Log &log) {
        GAME *gp = AllocGame();
        ASSERT_NE(gp, nullptr);
        if (LoadGameText(gp, text)) {
            log.pg = nullptr;
            GBMergeGame(gp, LoggingValuer, &log);
            gp->change = 0;
            FreeGame(gp);
        }
    }
};

TEST_F(PlainMerge, TheTreeIsTheOneTheInterpreterAndGBMergeGameMake) {
    const std::vector<std::string> texts = RandomTexts(300, 20261224);
    // Each game read by the interpreter and merged on its own.
    Log careful;
    for (const std::string &t : texts) MergeRead(t, careful);
    const std::string want = BookBytes();
    ASSERT_GT(want.size(), 18u * 1000);
    // Again as a batch merges: plain games read quickly, the others the long way, all within
    // one run of writes written out every 37 games.
    std::fclose(bigbook_fp);
    bigbook_fp = nullptr;
    ASSERT_TRUE(plat::Remove("Z-Aduv.dat"));
    OpenGBook();
    Log batch;
    int plain = 0;
    GBBegin();
    for (size_t k = 0; k < texts.size(); k++) {
        PlainGame pg;
        if (Read(texts[k], &pg)) {
            plain++;
            batch.pg = &pg;
            GBMergePlain(pg, LoggingValuer, &batch);
        } else {
            MergeRead(texts[k], batch);
        }
        if (k % 37 == 36) {
            // Nothing of the run is in the file before it is written out.
            EXPECT_LT(BookBytes().size(), (size_t)gb_len);
            GBCommit();
            GBBegin();
        }
    }
    GBCommit();
    EXPECT_EQ(plain, 300);
    EXPECT_EQ(batch.text, careful.text);
    EXPECT_EQ(Records(BookBytes()), Records(want));
    EXPECT_EQ(BookBytes(), want);
}

// A game merged within a batch's writes waits for them; a cancelled one takes back only its own
// changes, the batch's others stay.
TEST_F(PlainMerge, WithinABatchAGameWaitsAndACancelTakesBackOnlyItself) {
    PlainGame first, second;
    ASSERT_TRUE(
        Read("GAME\r\nSUBJECT 1\r\nSTART\r\nH2-E2\r\nH9-G7\r\n# " + std::string(kRedWins) + "\r\n",
             &first));
    ASSERT_TRUE(Read("GAME\r\nSUBJECT 2\r\nSTART\r\nH2-E2\r\nB9-C7\r\n", &second));
    const std::string fresh = BookBytes();
    ASSERT_TRUE(GBBegin());
    Log log;
    log.pg = &first;
    EXPECT_EQ(GBMergePlain(first, LoggingValuer, &log).added, 2);
    EXPECT_EQ(BookBytes(), fresh);
    EXPECT_EQ(GBHeldRecords(), 2);
    const GbValuer cancel = [](void *, const GbLineEnd &, int *) { return -1; };
    EXPECT_TRUE(GBMergePlain(second, cancel, nullptr).cancelled);
    EXPECT_TRUE(GBInTransaction());
    EXPECT_EQ(GBHeldRecords(), 2);
    // So does a game read into a record (H7-E7 would be an alternative to H9-G7).
    GAME *gp = AllocGame();
    ASSERT_TRUE(LoadGameText(gp, "GAME\r\nSUBJECT 4\r\nSTART\r\nH2-E2\r\nH7-E7\r\n"));
    EXPECT_TRUE(GBMergeGame(gp, cancel, nullptr).cancelled);
    gp->change = 0;
    FreeGame(gp);
    EXPECT_TRUE(GBInTransaction());
    EXPECT_EQ(GBHeldRecords(), 2);
    GBCommit();
    // The first game's two records, their scores carried up, and no third.
    const std::string book = BookBytes();
    ASSERT_EQ(book.size(), 18u * 3);
    EXPECT_EQ(book.substr(18), Rec(70, 67, 0, 0, 36, 0, 100, 0) + Rec(7, 24, 1, 18, 0, 0, -100, 0));
    // Outside a batch a plain game's merge writes itself out; a cancelled one leaves no writes
    // open.
    PlainGame third;
    ASSERT_TRUE(
        Read("GAME\r\nSUBJECT 3\r\nSTART\r\nG3-G4\r\n# " + std::string(kRedWins) + "\r\n", &third));
    EXPECT_TRUE(GBMergePlain(third, cancel, nullptr).cancelled);
    EXPECT_FALSE(GBInTransaction());
    EXPECT_EQ(BookBytes(), book);
    log.pg = &third;
    EXPECT_EQ(GBMergePlain(third, LoggingValuer, &log).added, 1);
    EXPECT_FALSE(GBInTransaction());
    EXPECT_EQ(BookBytes().size(), 18u * 4);
}

} // namespace
