// Reading game text: round trips through the book file (variations, three-line remarks,
// POSITION, ODDS, mirrored openings), the line forms the reader accepts, its messages, the
// reserved record, hostile lines, and game text arriving from the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "common/event_script.h"
#include "connection/game_lines.h"
#include "connection/line_reader.h"
#include "connection/server_move.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/game_text_reader.h"
#include "gamelibrary/support_library.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/engine_games.h"
#include "gamemodel/legal.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "gamemodel/stepping.h"
#include "gamemodel/support_game.h"
#include "shared/pubvar.h"

namespace {

class ReadText : public ::testing::Test {
  protected:
    void SetUp() override { ResetGames(); }
    void TearDown() override { LeaveTempDir(); }

    // Reads text (written to game.txt) into a free record; the record, or null when refused.
    GAME *Load(const std::string &text) {
        WriteFile("game.txt", text);
        GAME *gp = AllocGame();
        EXPECT_NE(gp, nullptr);
        if (!gp) return nullptr;
        return LoadSystemGame(gp, "game.txt") ? gp : nullptr;
    }
    // A history line since the mark that contains text.
    static bool Said(const std::string &text) {
        for (int i = kHistoryLines - 1; i >= 0; i--) {
            std::string s = output_history[i].s;
            if (s == "-- mark --") return false;
            if (s.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

// A local game made by the client's own editing: the moves, then a variation from entry.
GAME *Played(std::initializer_list<const char *> moves) {
    GAME *gp = CreateEditGame(1);
    EXPECT_NE(gp, nullptr);
    for (const char *m : moves) XQNTMove(gp, m);
    return gp;
}

void ExpectSameGame(const GAME *a, const GAME *b) {
    ASSERT_EQ(a->total_entry, b->total_entry);
    for (int i = 0; i < a->total_entry; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&a->entry[i], &b->entry[i], 4), 0);
        const uint16_t ra = a->remark_index[i], rb = b->remark_index[i];
        ASSERT_EQ(ra != 0, rb != 0);
        for (unsigned x = ra, y = rb; ra && x < a->total_remark; x++, y++) {
            EXPECT_STREQ(a->remark[x].rem, b->remark[y].rem);
            ASSERT_EQ(a->remark[x].final, b->remark[y].final);
            if (a->remark[x].final) break;
        }
    }
    EXPECT_STREQ(a->subject, b->subject);
    EXPECT_STREQ(a->red, b->red);
    EXPECT_STREQ(a->black, b->black);
    EXPECT_STREQ(a->date, b->date);
    EXPECT_STREQ(a->result, b->result);
    EXPECT_EQ(a->middle_end != 0, b->middle_end != 0);
    if (a->middle_end) {
        EXPECT_EQ(std::memcmp(a->piece_pos + 1, b->piece_pos + 1, 32), 0);
        EXPECT_EQ(a->black_first, b->black_first);
    }
}

// Saves gp as game 0 of a fresh book 0, frees it, and reads it back from the book.
GAME *ThroughTheBook(GAME *gp) {
    SearchBook();
    choice[1] = 0;
    book_no = 0;
    mode = 0;
    LoadIndex();
    name = game_name;
    choice[0] = 0;
    EXPECT_EQ(SaveSystemGame(gp, 1), 1);
    GAME *back = AllocGame();
    EXPECT_NE(back, nullptr);
    EXPECT_EQ(LoadSystemGame(back, nullptr), 1);
    return back;
}

TEST_F(ReadText, RoundTripWithVariationsAndARemarkOfThreeLines) {
    GAME *gp = Played({"H2-E2", "H9-G7", "H0-G2", "I9-H9"});
    std::strcpy(gp->subject, "round trip");
    std::strcpy(gp->red, "alice");
    gp->red_rating = 1850;
    InsertRemark(gp, &gp->remark_index[2], std::string(100, 'x').c_str());
    ToHere(gp, 2); // after H9-G7: two alternatives to H0-G2
    XQNTMove(gp, "B0-C2");
    XQNTMove(gp, "B9-C7");
    ToHere(gp, 2);
    XQNTMove(gp, "I0-I1");
    ASSERT_GT(gp->total_entry, 10);
    GAME *back = ThroughTheBook(gp);
    ASSERT_NE(back, nullptr);
    ExpectSameGame(gp, back);
    EXPECT_EQ(back->entry_now, 0); // a game from the book starts at its first entry
    EXPECT_EQ(back->change, 0);
    EXPECT_EQ(back->load_from_book, 1);
    EXPECT_EQ(back->type, 3);
}

// The lines of an entry list as a tree of moves by their squares (the pieces follow from the
// board): the alternatives at each position in the order they first come, the same move met
// twice there one node (however the groups were nested, as the reader makes them one set).
struct MoveNode {
    std::vector<std::pair<std::string, MoveNode>> next;
    MoveNode &Child(const std::string &move) {
        for (auto &[m, n] : next)
            if (m == move) return n;
        next.push_back({move, MoveNode{}});
        return next.back().second;
    }
    std::string Text() const {
        std::string t;
        for (const auto &[m, n] : next) t += "(" + m + n.Text() + ")";
        return t;
    }
};
// Adds the lines of entries a .. end - 1 to the position at.
void AddLines(const MOVE_ENTRY *e, int a, int end, MoveNode &at) {
    if (a >= end) return;
    if (IsMove(e[a])) {
        const MOVE &m = e[a].move;
        AddLines(e, a + 1, end, at.Child(std::to_string(m.f_pos) + "-" + std::to_string(m.t_pos)));
    } else if (IsBegin(e[a]) && e[a].branch.offset > a && e[a].branch.offset < end) {
        AddLines(e, a + 1, e[a].branch.offset, at);
        AddLines(e, e[a].branch.offset + 1, end, at);
    }
}
std::string TreeText(const MOVE_ENTRY *e, int total) {
    MoveNode root;
    AddLines(e, 1, total - 1, root);
    return root.Text();
}

// Random games with variations (alternative first moves among them) go through the book and
// come back the same tree, move by move; a game whose first line starts on the left comes
// back mirrored as a whole, never one line of it alone.
TEST_F(ReadText, RandomGamesWithVariationsComeBackTheSameTree) {
    std::mt19937 rng(20240104);
    int mirrored = 0, first_alternatives = 0;
    for (int round = 0; round < 1000; round++) {
        SCOPED_TRACE(round);
        ResetGames();
        GAME *gp = CreateEditGame(1);
        ASSERT_NE(gp, nullptr);
        auto play = [&](int n) {
            for (int k = 0; k < n; k++) {
                NODE list[kMaxNode];
                const int c = LegalMoves(gp->state, SideToMove(gp), list);
                if (c <= 0) return;
                const MOVE &m = list[rng() % (unsigned)c].mv;
                ForwardMove(gp, MOVE{gp->state[m.f_pos], m.f_pos, gp->state[m.t_pos], m.t_pos}, 0);
            }
        };
        play(4 + (int)(rng() % 12));
        const int variations = (int)(rng() % 5);
        for (int v = 0; v < variations; v++) {
            // From the start (alternative first moves) or from before a move of the game.
            int from = 0;
            if (rng() % 2) {
                std::vector<int> moves;
                for (int e = 1; e < gp->total_entry; e++)
                    if (IsMove(gp->entry[e])) moves.push_back(e);
                from = moves[rng() % moves.size()] - 1;
            }
            first_alternatives += from == 0;
            ToHere(gp, from);
            play(1 + (int)(rng() % 6));
        }
        std::strcpy(gp->subject, "random");
        // What should come back: the same entries, all moves mirrored when the first line's
        // first move starts on files A..D.
        std::vector<MOVE_ENTRY> want(gp->entry, gp->entry + gp->total_entry);
        int first = 1;
        while (!IsMove(want[(size_t)first])) first++;
        const bool left = col[want[(size_t)first].move.f_pos] < 4;
        mirrored += left;
        for (MOVE_ENTRY &e : want)
            if (left && IsMove(e)) {
                e.move.f_pos = (uint8_t)MirrorLeftRight(e.move.f_pos);
                e.move.t_pos = (uint8_t)MirrorLeftRight(e.move.t_pos);
            }
        GAME *back = ThroughTheBook(gp);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(TreeText(back->entry, back->total_entry),
                  TreeText(want.data(), (int)want.size()));
        // Every line replays on the board as it was played.
        for (int e = 1; e < back->total_entry; e++) {
            if (!IsMove(back->entry[e])) continue;
            ToHere(back, e - 1);
            ASSERT_EQ(back->state[back->entry[e].move.f_pos], back->entry[e].move.f_pce) << e;
            ASSERT_EQ(back->state[back->entry[e].move.t_pos], back->entry[e].move.t_pce) << e;
        }
    }
    EXPECT_GT(mirrored, 200);
    EXPECT_GT(first_alternatives, 300);
}

TEST_F(ReadText, RoundTripOfASetUpPositionAndOfOdds) {
    // ODDS takes red's horse off the initial position: the game starts from a set-up then.
    GAME *odds = Load(TextOf({"GAME", "SUBJECT odds", "ODDS KNIGHT", "START", "H2-E2"}));
    ASSERT_NE(odds, nullptr);
    EXPECT_NE(odds->middle_end, 0);
    EXPECT_EQ(odds->piece_pos[init_state[9][1]], kOffBoard);
    int pieces = 0;
    for (int k = 1; k <= 32; k++) pieces += odds->piece_pos[k] < kOffBoard;
    EXPECT_EQ(pieces, 31);
    GAME *back = ThroughTheBook(odds);
    ASSERT_NE(back, nullptr);
    ExpectSameGame(odds, back);
    EXPECT_NE(ReadFile("book.000/game.000").find("POSITION R"), std::string::npos);
    // A position with black to move first.
    std::string squares(32, '{');
    squares[0] = (char)(33 + 4);   // black king E9
    squares[16] = (char)(33 + 85); // red king E0
    squares[21] = (char)(33 + 0);  // a red horse on A9
    GAME *pos = Load(TextOf({"GAME", "POSITION B" + squares, "START", "E9-D9", "A9-B7"}));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->black_first, 1);
    EXPECT_EQ(pos->total_entry, 4);
    EXPECT_EQ(pos->entry[2].move.f_pce, 22);
}

TEST_F(ReadText, MirroredOpeningIsReadOnTheRight) {
    MarkHistory();
    GAME *gp = Load(TextOf({"GAME", "START", "C3-C4", "B7-C7"}));
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(gp->entry[1].move.f_pos, Sq("G3"));
    EXPECT_EQ(gp->entry[2].move.f_pos, Sq("H7"));
    EXPECT_EQ(gp->state[Sq("G4")], init_state[6][6]); // the shown board follows
    EXPECT_TRUE(Said("Mirror"));
}

TEST_F(ReadText, LineFormsOfTheReader) {
    // Empty lines before GAME, tabs, ratings with and without ';', numbered pairs in braces.
    GAME *gp = Load(
        TextOf({"", "GAME", "TIME\t300\t20\t-5", "RED     alice; 1850", "BLACK   bob the second",
                "SUBJECT   spaced", "START {", "1. H2-E2 H9-G7", "2. B0-C2 }"}));
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(gp->match_time[0], 300);
    EXPECT_EQ(gp->match_time[1], 20);
    EXPECT_EQ(gp->red_time, -5);
    EXPECT_EQ(gp->black_time, 0);
    EXPECT_STREQ(gp->red, "alice");
    EXPECT_EQ(gp->red_rating, 1850);
    EXPECT_STREQ(gp->black, "bob the second");
    EXPECT_EQ(gp->black_rating, 0);
    EXPECT_STREQ(gp->subject, "spaced");
    ASSERT_EQ(gp->total_entry, 5); // three moves; the '}' token ends the last line
    EXPECT_EQ(gp->entry[3].move.f_pos, Sq("B0"));
    // "VAR" and "END" in any case open and close a variation as BB and BE do.
    GAME *v = Load(
        TextOf({"GAME", "START", "H2-E2", "var", "H9-G7", "H0-G2", "End", "VAR", "B9-C7", "end"}));
    ASSERT_NE(v, nullptr);
    // begin, H2-E2, [begin H9-G7 H0-G2 end] [begin B9-C7 end], end
    EXPECT_EQ(v->total_entry, 10);
    EXPECT_TRUE(IsBegin(v->entry[2]));
    EXPECT_EQ(v->entry[3].move.f_pos, Sq("H9"));
    EXPECT_EQ(v->entry[4].move.f_pos, Sq("H0"));
    EXPECT_TRUE(IsBegin(v->entry[6]));
    EXPECT_EQ(v->entry[7].move.f_pos, Sq("B9"));
}

TEST_F(ReadText, RefusedFilesAndTheirMessages) {
    struct Case {
        const char *what;
        std::string text; // null: no file
        const char *message;
    } cases[] = {
        {"no GAME line first", TextOf({"TIME 1 2 3 4", "GAME"}), "Illegal game mark."},
        {"an empty file", "", "Illegal game mark."},
        {"no START", TextOf({"GAME", "SUBJECT x"}), "The game text has no START line."},
        {"short POSITION", TextOf({"GAME", "POSITION R!!!", "START"}), "Illegal POSITION"},
        {"bytes of 0x80 and more as squares",
         TextOf({"GAME", "POSITION R" + std::string(32, '\xA4'), "START"}), "Illegal POSITION"},
        {"no red king", TextOf({"GAME", "POSITION R%" + std::string(31, '{'), "START"}),
         "Illegal position"},
        {"two pieces on a square",
         TextOf(
             {"GAME", "POSITION R%" + std::string(15, '{') + "%" + std::string(15, '{'), "START"}),
         "Illegal position"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MarkHistory();
        int before = total_game;
        EXPECT_EQ(Load(c.text), nullptr);
        EXPECT_TRUE(Said(c.message));
        EXPECT_EQ(total_game, before); // no game is left half made
        EXPECT_EQ(read_game, -1);
    }
    MarkHistory();
    GAME *gp = AllocGame();
    EXPECT_EQ(LoadSystemGame(gp, "no-such-file"), 0);
    EXPECT_TRUE(Said("Game does not exist on disk."));
}

TEST_F(ReadText, HostileLinesAreRefusedAndTheRestGoesOn) {
    std::string overlong = std::string(600, 'A');
    MarkHistory();
    GAME *gp = Load(TextOf({"GAME", "SUBJECT %s%n%x%n", "RED %n%n; %s", overlong, "START",
                            "E5-E4",                            // from an empty square
                            "\xA4\xA4-E2",                      // Big5 bytes in place of a square
                            "H2-E2", "H9-G7", "E2-E6", "E6-E9", // E6-E9 would take the king
                            overlong, "%n%s%n", "B0-C2"}));
    ASSERT_NE(gp, nullptr);
    EXPECT_STREQ(gp->subject, "%s%n%x%n");
    EXPECT_STREQ(gp->red, "%n%n");
    EXPECT_TRUE(Said("This move may be wrong: E5-E4"));
    EXPECT_TRUE(Said("This move may be wrong: E6-E9"));
    EXPECT_TRUE(Said("too long"));
    // The sound moves are all there: H2-E2 H9-G7 E2-E6 B0-C2.
    int moves = 0;
    for (int i = 0; i < gp->total_entry; i++)
        moves += IsMove(gp->entry[i]) && gp->entry[i].move.f_pce;
    EXPECT_EQ(moves, 4);
    EXPECT_EQ(gp->state[4], init_state[0][4]); // the black king is still home
    // The rules can still be asked about the position (both kings are there).
    ToHere(gp, gp->total_entry - 2);
    MOVE m = Mv(gp->state, "A3-A4");
    EXPECT_EQ(Legal(gp, m), 1);
}

TEST_F(ReadText, ARecordTakenMeanwhileIsNeverWrittenOver) {
    WriteFile("game.txt", TextOf({"GAME", "SUBJECT mine", "START", "H2-E2"}));
    GAME *reserved = AllocGame();
    ASSERT_NE(reserved, nullptr);
    // A game of the server's arrives and takes the same free record.
    GAME *server = CreateEditGame(1);
    ASSERT_EQ(server, reserved);
    std::strcpy(server->subject, "server's");
    MarkHistory();
    ASSERT_EQ(LoadEvents("wait 1\nkey 0x1C0D\n"), ""); // the message waits for a key
    EXPECT_EQ(LoadSystemGame(reserved, "game.txt"), 0);
    EXPECT_STREQ(server->subject, "server's");
    EXPECT_EQ(server->total_entry, 2);
}

TEST_F(ReadText, LoadingFromTheBookShowsItsNumberAndName) {
    GAME *gp = Played({"H2-E2"});
    std::strcpy(gp->subject, "in the book");
    GAME *back = ThroughTheBook(gp);
    ASSERT_NE(back, nullptr);
    bool found = false;
    for (int i = 0; i < kHistoryLines; i++)
        if (std::string(output_history[i].s) == "0: in the book") found = output_history[i].c == 15;
    EXPECT_TRUE(found);
}

TEST_F(ReadText, GameTextFromTheServerMakesAGame) {
    // The line reader opens the "sendfile:" group with its first line and counts the lines.
    const char *lines[] = {"GAME", "SUBJECT from afar", "START", "H2-E2", "# nice", "H9-G7", "}",
                           "H0-G2"};
    read_game = 0;
    for (const char *l : lines) {
        if (read_game < 0) break;
        char buf[64];
        std::strcpy(buf, l);
        SendFile(buf);
        if (read_game >= 0) read_game++;
    }
    EXPECT_EQ(read_game, -1);
    ASSERT_NE(global_gp, nullptr);
    GAME *gp = global_gp;
    EXPECT_STREQ(gp->subject, "from afar");
    EXPECT_EQ(gp->total_entry, 4); // the line after '}' is not read
    EXPECT_STREQ(gp->remark[gp->remark_index[1]].rem, "nice");
    EXPECT_GE(gp->use, 2);
}

// Bytes as one read from the server each.
void FromServer(const std::string &bytes) {
    for (size_t at = 0; at < bytes.size(); at += kReadSize) {
        size_t n = std::min<size_t>(kReadSize, bytes.size() - at);
        std::memcpy(buffer, bytes.data() + at, n);
        HandleRead((int)n);
    }
}

// A game from the server is "arriving" (its board takes no button but Stop) only until the
// server's prompt ends the answer, whether or not its text was ended by '}'; a game on its
// way from another player stays so until the transfer ends.
TEST_F(ReadText, TheServersPromptEndsTheArrivalOfItsGames) {
    login = 5;
    FromServer("XQNT% ");
    FromServer("sendfile: GAME\nSUBJECT unended\nSTART\nH2-E2\n");
    GAME *first = global_gp;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->read_game_from_server, 1);
    EXPECT_GE(read_game, 0) << "the group is open until the prompt";
    FromServer("XQNT% ");
    EXPECT_EQ(read_game, -1);
    EXPECT_EQ(first->read_game_from_server, 0);
    // The next answer's text is a game of its own, not moves of the first.
    FromServer("sendfile: GAME\nSUBJECT ended\nSTART\nH9-G7\n}\n");
    GAME *second = global_gp;
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_STREQ(second->subject, "ended");
    EXPECT_EQ(first->total_entry, 3); // H2-E2 alone
    EXPECT_EQ(second->read_game_from_server, 1);
    second->receive = 1; // as a transfer from another player keeps it
    first->read_game_from_server = 1;
    FromServer("XQNT% ");
    EXPECT_EQ(first->read_game_from_server, 0);
    EXPECT_EQ(second->read_game_from_server, 1);
    second->receive = 0;
}

} // namespace

// A variation asked for where the line goes on after the cursor would stand among the
// moves, and replaying the game would then lose a king: the line is refused, the rest read.
TEST_F(ReadText, AVariationAmongTheMovesIsRefused) {
    MarkHistory();
    GAME *gp =
        Load(TextOf({"GAME", "START{", ". A9-A5 E0-E1", "BE", ". A9-A5", "VAR", "BE", "2 E0-E1"}));
    ASSERT_NE(gp, nullptr);
    EXPECT_TRUE(Said("This variation may be wrong: VAR"));
    // Every position of the tree still has both kings, and the rules can be asked about it.
    for (int i = 0; i < gp->total_entry - 1; i++) {
        if (IsEnd(gp->entry[i])) continue;
        SCOPED_TRACE(i);
        ToHere(gp, i);
        EXPECT_EQ(std::count(gp->state, gp->state + 90, 1), 1);
        EXPECT_EQ(std::count(gp->state, gp->state + 90, 17), 1);
        MOVE m{gp->state[Sq("E0")], (uint8_t)Sq("E0"), 0, 255};
        Legal(gp, m);
    }
    // The alternative first move the text gave last.
    int last = gp->total_entry - 1;
    while (!IsMove(gp->entry[last])) last--;
    ToHere(gp, last);
    EXPECT_EQ(gp->state[Sq("E1")], 17);
    EXPECT_EQ(gp->state[Sq("A9")], 6);
}
