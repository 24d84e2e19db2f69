// Following the server's games, with the test as the server: creation and the name question,
// moves and take-backs in order, the ends of games and the "Game Over" question, the observe,
// look, moves and refresh groups, handicap lines, the user's moves in flight, and lines that
// are malformed or name games the client cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "common/child_process.h"
#include "connection/game_tracking.h"
#include "connection/line_reader.h"
#include "connection/login.h"
#include "connection/main_loop.h"
#include "connection/offers.h"
#include "devices/input.h"
#include "gamelibrary/game_text_reader.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "gamemodel/user_play.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"
#include "shared/play_settings.h"
#include "shared/pubvar.h"
#include "support_connection.h"

namespace {

// The square of a square text ("H2").
int Sq(const char *t) {
    return (9 - (t[1] - '0')) * 9 + (t[0] - 'A');
}

// The bytes of a record, to show that a line changed nothing.
std::string Bytes(const GAME *gp) {
    return std::string(reinterpret_cast<const char *>(gp), sizeof(GAME));
}

// What a game's lines may change: the positions, the move list and the counts.
std::string Position(const GAME *gp) {
    std::string s((const char *)gp->state, 90);
    s.append((const char *)gp->xqnt_state, 90);
    s.append((const char *)gp->piece_pos, 33);
    s.append((const char *)gp->entry, sizeof(MOVE_ENTRY) * (size_t)gp->total_entry);
    for (int v :
         {(int)gp->total_entry, (int)gp->xqnt_no, (int)gp->total_xqnt_no, (int)gp->xqnt_entry_now,
          (int)gp->entry_now, (int)gp->hand_no, (int)gp->middle_end, (int)gp->type, (int)gp->game,
          (int)gp->red_time, (int)gp->black_time})
        s += std::to_string(v) + ",";
    return s;
}

int PiecesOn(const uint8_t *board) {
    int n = 0;
    for (int i = 0; i < 90; i++) n += board[i] != 0;
    return n;
}

// What the simulated network poll delivers, one read per call, and whether the server has
// closed once the reads are used up. Like the real poll it stays out while network_status is
// set.
std::deque<std::string> reads;
bool server_closes = false;
std::vector<int> status_seen; // network_status at each call of the poll
std::vector<int> hold_seen;   // network_hold at each call of the poll
void ScriptedPoll() {
    status_seen.push_back(network_status);
    hold_seen.push_back(network_hold);
    if (network_status != 0) return;
    if (!reads.empty()) {
        std::string r = reads.front();
        reads.pop_front();
        Feed(r);
    } else if (server_closes) {
        network_status = 1;
    }
}

class Tracking : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        ResetClient();
        AllocateGames(); // once; later calls only hook the boards into the screen again
        FreeAll();
        setup.prompt_game_over = 1;
        edit_game = 0;
        reads.clear();
        server_closes = false;
        status_seen.clear();
        std::strcpy(my_name, "alice");
        login = 5;
        Feed("XQNT% ");
    }
    void TearDown() override {
        FreeAll();
        network_f = nullptr;
        screen_flag_refresh = nullptr; // the other tests of this program run without boards
        hide_boards = nullptr;
        LeaveTempDir();
    }
    static void FreeAll() {
        for (GAME *gp : game)
            if (gp && gp->use) FreeGame(gp);
    }
    // Answers the next question with the key (Y or N) through an event script.
    void Answer(char key) {
        WriteFile("events.txt", std::string("type ") + key + "\n");
        // A question still open when the script has run out fails the test instead of waiting.
        plat::script_end = [] {
            script_ended = true;
            if (no_echo_string) throw std::runtime_error("a question waits past the script's end");
        };
        ASSERT_EQ(plat::ScriptLoad("events.txt"), "");
    }
    // A played game numbered n, announced and ended by a prompt; alice is red unless said.
    GAME *Play(int n, const char *red = "alice", const char *black = "bob") {
        Feed("Game " + std::to_string(n) + " " + red + " vs " + black +
             " created. 0 - 600 600 0 1500 1600 0\nXQNT% ");
        return FindGame(n);
    }
    static std::string MoveLine(int n, int count, const std::string &move, int red_time = 590,
                                int black_time = 600) {
        return "Game " + std::to_string(n) + " alice vs bob " + std::to_string(count) + " " + move +
               " " + std::to_string(red_time) + " " + std::to_string(black_time) +
               " 0 1500 1600 0\n";
    }
};

TEST_F(Tracking, ACreatedGameTakesTheMovesThatFollowIt) {
    std::strcpy(my_name, "bob");
    Feed("Game 12 alice vs bob created. 2 - 600 580 0 1500 1600 0\n");
    GAME *gp = FindGame(12);
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(gp->type, 1);
    EXPECT_EQ(gp->play_side, 0); // bob plays black
    EXPECT_STREQ(gp->red, "alice");
    EXPECT_STREQ(gp->black, "bob");
    EXPECT_EQ(gp->red_time, 600);
    EXPECT_EQ(gp->black_time, 580);
    EXPECT_EQ(gp->red_rating, 1500);
    EXPECT_EQ(gp->black_rating, 1600);
    EXPECT_EQ(gp->read_game_from_server, 1);
    EXPECT_EQ(game_func, MovesRefreshRestart);
    EXPECT_EQ(Line(0), "Game 12 alice vs bob created. 2 - 600 580 0 1500 1600 0");
    const int cannon = gp->xqnt_state[Sq("H2")];
    Feed("(1) H2-E2\n(2) H9-G7\n");
    EXPECT_EQ(gp->total_xqnt_no, 2);
    EXPECT_EQ(gp->xqnt_no, 2);
    EXPECT_EQ(gp->xqnt_state[Sq("E2")], cannon);
    EXPECT_EQ(gp->state[Sq("E2")], cannon);
    EXPECT_EQ(gp->xqnt_state[Sq("H2")], 0);
    Feed("XQNT% ");
    EXPECT_EQ(gp->read_game_from_server, 0);
    EXPECT_EQ(new_gp, nullptr);
    EXPECT_EQ(global_gp, nullptr);
}

TEST_F(Tracking, TheUsersSideIsFoundByTheWholeName) {
    struct {
        const char *me, *red, *black;
        int created_side, looked_side;
    } const cases[] = {
        {"bob", "alice", "bob", 0, 0},   {"bobby", "alice", "bob", 1, 1},
        {"bob", "alice", "bobby", 1, 1}, {"alice", "alice", "bob", 1, 1},
        {"bob", "bob", "alice", 1, 1},   {"al", "alice", "al", 0, 0},
    };
    int n = 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.me) + " " + c.red + " " + c.black);
        FreeAll();
        std::strcpy(my_name, c.me);
        GAME *gp = Play(n, c.red, c.black);
        ASSERT_NE(gp, nullptr);
        EXPECT_EQ(gp->play_side, c.created_side);
        Feed(std::string("XQNT% look: Game: ") + c.red + "." + c.black + ". " +
             std::to_string(n + 1) + "\nXQNT% ");
        GAME *looked = FindGame(-(n + 1));
        ASSERT_NE(looked, nullptr);
        EXPECT_EQ(looked->play_side, c.looked_side);
        n += 2;
    }
}

TEST_F(Tracking, WithoutALoginNameTheUserIsAsked) {
    for (char answer : {'Y', 'N'}) {
        SCOPED_TRACE(answer);
        FreeAll();
        Feed("XQNT% ");
        my_name[0] = 0;
        login = 3;
        Answer(answer);
        network_f = ScriptedPoll;
        status_seen.clear();
        hold_seen.clear();
        server_closes = true;
        Feed("Game 12 alice vs bob created. 0 - 600 600 0 1500 1600 0\n");
        EXPECT_STREQ(my_name, answer == 'Y' ? "alice" : "bob");
        EXPECT_EQ(login, 5);
        GAME *gp = FindGame(12);
        ASSERT_NE(gp, nullptr);
        EXPECT_EQ(gp->play_side, answer == 'Y' ? 1 : 0);
        EXPECT_EQ(Line(0), std::string("Your name is  ") + my_name + "  now.");
        EXPECT_EQ(Colour(0), 11);
        EXPECT_EQ(Line(1), "XQCLIENT did not catch your login name from XQNT!");
        // The network was served while the question was open, its lines held (this line was
        // still being handled); the server's closing meanwhile is not lost.
        ASSERT_FALSE(hold_seen.empty());
        for (int h : hold_seen) EXPECT_EQ(h, 1);
        EXPECT_EQ(status_seen.front(), 0);
        EXPECT_EQ(network_hold, 0);
        EXPECT_EQ(network_status, 1);
        network_status = 0;
        server_closes = false;
        network_f = nullptr;
    }
}

TEST_F(Tracking, MovesAreTakenInOrderWithTheirClocks) {
    GAME *gp = Play(12);
    ASSERT_NE(gp, nullptr);
    const int cannon = gp->xqnt_state[Sq("H2")];
    Feed(MoveLine(12, 2, "H9-G7")); // ahead of its turn: ignored
    EXPECT_EQ(gp->total_xqnt_no, 0);
    Feed(MoveLine(12, 1, "H2-E2", 590, 600));
    EXPECT_EQ(gp->total_xqnt_no, 1);
    EXPECT_EQ(gp->xqnt_state[Sq("E2")], cannon);
    EXPECT_EQ(gp->red_time, 590);
    EXPECT_LE(std::abs(gp->timer - GameClockSeconds()), 1); // the clocks count from now on
    Feed(MoveLine(12, 1, "H2-E2", 500, 500));               // again: ignored
    EXPECT_EQ(gp->total_xqnt_no, 1);
    EXPECT_EQ(gp->red_time, 590);
    // A clock below zero is kept as zero; the second square may be in either case.
    Feed(MoveLine(12, 2, "H9-g7", 590, -5));
    EXPECT_EQ(gp->total_xqnt_no, 2);
    EXPECT_EQ(gp->black_time, 0);
    EXPECT_NE(gp->xqnt_state[Sq("G7")], 0);
}

TEST_F(Tracking, MalformedLinesAreShownAndChangeNothing) {
    GAME *gp = Play(12);
    ASSERT_NE(gp, nullptr);
    Feed(MoveLine(12, 1, "H2-E2"));
    struct {
        std::string line;
        const char *message; // what follows the line, or null
    } const cases[] = {
        {"Game 12 alice vs bob 2", nullptr},
        {"Game 12 alice vs bob 2 H9-G7 abc 600", nullptr},
        {"Game 12 alice vs bob 2 H9-G7 590 99999999999", nullptr},
        {"Game 12 alice vs bob 2 H9-G7 590 600 0 1500 1600 x", nullptr},
        {"Game 12 alice vs bob 99999999999 H9-G7 590 600", nullptr},
        {"Game 12 alice vs bob 2 h9-G7 590 600", "This move may be wrong: h9-G7"},
        {"Game 12 alice vs bob 2 H9-G7x 590 600", "This move may be wrong: H9-G7x"},
        {"Game 12 alice vs bob 2 A5-A4 590 600", "This move may be wrong: A5-A4"},
        {"Game 12 alice vs bob 2 H9-H9 590 600", "This move may be wrong: H9-H9"},
        {"Game 12 alice vs bob 2 J9-G7 590 600", "This move may be wrong: J9-G7"},
        {"Game 12 alice vs bob 2 H9 590 600", "This move may be wrong: H9"},
        {"Game 12 alice", nullptr},
        {"Game x12 alice vs bob 2 H9-G7", nullptr},
        {"Game 12 alice vs bob frobbed.", nullptr},
        {"Game 13 alice vs bob created. x", nullptr},
        {"Game 13 alice vs bob created. 0 - 600 600 0 1500 16000 0", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const std::string before = Bytes(gp);
        Feed(c.line + "\n");
        EXPECT_EQ(Bytes(gp), before);
        EXPECT_EQ(Line(c.message ? 1 : 0), c.line);
        if (c.message) {
            EXPECT_EQ(Line(0), c.message);
        }
        EXPECT_EQ(FindGame(13), nullptr);
    }
    // Names are cut to their field.
    Feed("Game 14 " + std::string(40, 'r') + " vs bob created. 0 - 60 60 0 0 0 0\nXQNT% ");
    ASSERT_NE(FindGame(14), nullptr);
    EXPECT_EQ(std::string(FindGame(14)->red), std::string(15, 'r'));
    // A short announcement reads as zeros.
    Feed("Game 15 alice vs bob created.\nXQNT% ");
    ASSERT_NE(FindGame(15), nullptr);
    EXPECT_EQ(FindGame(15)->red_time, 0);
}

TEST_F(Tracking, GameNumbersOutsideWhatARecordHoldsAreRefused) {
    GAME *held = Play(72); // 328 has the same low 8 bits
    ASSERT_NE(held, nullptr);
    const std::string before = Bytes(held);
    for (const char *line : {"Game 328 alice vs bob 1 H2-E2 590 600 0 1500 1600 0",
                             "Game 200 alice vs bob 1 H2-E2 590 600 0 1500 1600 0",
                             "Game 0 alice vs bob 1 H2-E2 590 600 0 1500 1600 0",
                             "Game 200 alice vs bob created. 0 - 600 600 0 1500 1600 0",
                             "Game 328 alice vs bob Red resigned."}) {
        SCOPED_TRACE(line);
        Feed(std::string(line) + "\n");
        EXPECT_EQ(Line(0), "Game not found: please set client on or try it again");
        EXPECT_EQ(Colour(0), 12);
        EXPECT_EQ(total_game, 1);
    }
    Feed("XQNT% look: Game: alice.bob. 328\nXQNT% ");
    EXPECT_EQ(Line(1), "Game not found: please set client on or try it again");
    Feed("XQNT% observe: Game 200 alice vs bob added to your list. 0 - 600 600 0 0 0 0\n");
    EXPECT_EQ(Line(0), "Game not found: please set client on or try it again");
    EXPECT_EQ(read_game, -1);
    EXPECT_EQ(total_game, 1);
    EXPECT_EQ(Bytes(held), before);
}

TEST_F(Tracking, TheUsersMoveCountsOnlyWhenTheServerEchoesIt) {
    GAME *gp = Play(12); // alice is red: her turn
    ASSERT_NE(gp, nullptr);
    Sent();
    const int cannon = gp->xqnt_state[Sq("H2")];
    SendUserMove(gp, MOVE{0, (uint8_t)Sq("H2"), 0, (uint8_t)Sq("E2")});
    EXPECT_EQ(Sent(), "H2-E2 12\n");
    EXPECT_EQ(Line(0), "H2-E2 12");
    EXPECT_EQ(Colour(0), 14);
    EXPECT_EQ(gp->state[Sq("E2")], cannon); // shown at once
    EXPECT_EQ(gp->xqnt_no, 1);
    EXPECT_EQ(gp->total_xqnt_no, 0); // not counted yet
    Feed(MoveLine(12, 1, "H2-E2", 588, 600));
    EXPECT_EQ(gp->total_xqnt_no, 1);
    EXPECT_EQ(gp->xqnt_no, 1); // not applied twice
    EXPECT_EQ(gp->red_time, 588);
    Feed(MoveLine(12, 2, "H9-G7"));
    EXPECT_EQ(gp->total_xqnt_no, 2);
    EXPECT_EQ(gp->xqnt_no, 2);
}

TEST_F(Tracking, ARefusedMoveGoesBackAndTheNextEventIsApplied) {
    GAME *gp = Play(12);
    ASSERT_NE(gp, nullptr);
    const int cannon = gp->xqnt_state[Sq("H2")];
    const int other = gp->xqnt_state[Sq("B2")];
    uint8_t start[90];
    std::memcpy(start, gp->xqnt_state, 90);
    // Refused by the server.
    SendUserMove(gp, MOVE{0, (uint8_t)Sq("H2"), 0, (uint8_t)Sq("H9")});
    Feed("Game 12 alice vs. bob refused H2-H9: illegal move.\n");
    EXPECT_EQ(gp->total_xqnt_no, 0);
    EXPECT_EQ(gp->xqnt_no, 0);
    EXPECT_EQ(std::memcmp(gp->xqnt_state, start, 90), 0);
    EXPECT_EQ(std::memcmp(gp->state, start, 90), 0);
    // Taken back by the server's next event when that is another move.
    SendUserMove(gp, MOVE{0, (uint8_t)Sq("H2"), 0, (uint8_t)Sq("E2")});
    Feed(MoveLine(12, 1, "B2-E2"));
    EXPECT_EQ(gp->total_xqnt_no, 1);
    EXPECT_EQ(gp->xqnt_no, 1);
    EXPECT_EQ(gp->xqnt_state[Sq("H2")], cannon);
    EXPECT_EQ(gp->xqnt_state[Sq("E2")], other);
    EXPECT_EQ(gp->state[Sq("H2")], cannon);
    EXPECT_EQ(gp->state[Sq("E2")], other);
    EXPECT_EQ(gp->entry_now, gp->xqnt_entry_now);
    // Or by the server's take-back.
    Feed(MoveLine(12, 2, "H9-G7"));
    SendUserMove(gp, MOVE{0, (uint8_t)Sq("H2"), 0, (uint8_t)Sq("H6")});
    Feed(MoveLine(12, 3, "undo"));
    EXPECT_EQ(gp->total_xqnt_no, 3);
    EXPECT_EQ(gp->xqnt_no, 1);
    EXPECT_EQ(gp->xqnt_state[Sq("G7")], 0);
    EXPECT_EQ(gp->xqnt_state[Sq("H2")], cannon);
    EXPECT_EQ(gp->state[Sq("H6")], 0);
    EXPECT_EQ(std::string((const char *)gp->state, 90),
              std::string((const char *)gp->xqnt_state, 90));
}

TEST_F(Tracking, ATakeBackMovesTheServersPosition) {
    GAME *gp = Play(12);
    ASSERT_NE(gp, nullptr);
    uint8_t start[90];
    std::memcpy(start, gp->xqnt_state, 90);
    // At the start: nothing to take back, but the event counts.
    Feed(MoveLine(12, 1, "undo"));
    EXPECT_EQ(gp->total_xqnt_no, 1);
    EXPECT_EQ(gp->xqnt_no, 0);
    EXPECT_EQ(std::memcmp(gp->xqnt_state, start, 90), 0);
    EXPECT_EQ(std::memcmp(gp->state, start, 90), 0);
    Feed(MoveLine(12, 2, "H2-E2") + MoveLine(12, 3, "H9-G7"));
    uint8_t after_one[90];
    std::memcpy(after_one, start, 90);
    after_one[Sq("E2")] = after_one[Sq("H2")];
    after_one[Sq("H2")] = 0;
    // The user looks at the start meanwhile: only the server's position goes back.
    ToHere(gp, 0);
    ASSERT_EQ(gp->hand_no, 0);
    Feed(MoveLine(12, 4, "undo"));
    EXPECT_EQ(gp->total_xqnt_no, 4);
    EXPECT_EQ(gp->xqnt_no, 1);
    EXPECT_EQ(std::memcmp(gp->xqnt_state, after_one, 90), 0);
    EXPECT_EQ(std::memcmp(gp->state, start, 90), 0);
    EXPECT_EQ(gp->entry_now, 0);
    // Back at the server's position, both go back together.
    ToHere(gp, gp->xqnt_entry_now);
    Feed(MoveLine(12, 5, "undo"));
    EXPECT_EQ(gp->xqnt_no, 0);
    EXPECT_EQ(std::memcmp(gp->xqnt_state, start, 90), 0);
    EXPECT_EQ(std::memcmp(gp->state, start, 90), 0);
    // And the game goes on from there.
    Feed(MoveLine(12, 6, "C3-C4"));
    EXPECT_EQ(gp->xqnt_no, 1);
    EXPECT_NE(gp->xqnt_state[Sq("C4")], 0);
}

// The screen's pixels in the box x1..x2, y1..y2.
std::string Pixels(int x1, int y1, int x2, int y2) {
    std::string s;
    for (int y = y1; y <= y2; y++)
        s.append((const char *)&plat::frame[y][x1], (size_t)(x2 - x1 + 1));
    return s;
}

TEST_F(Tracking, AServerMoveUnderACarriedPieceLeavesThePieceAndTheBoardRight) {
    GAME *gp = Play(12); // alice is red, on the right half
    ASSERT_NE(gp, nullptr);
    ASSERT_EQ(gp->use, 2);
    Feed(MoveLine(12, 1, "H2-E2") + MoveLine(12, 2, "H9-G7"));
    // alice picks up her horse on H0 and carries it over the black horse on G7.
    WriteFile("events.txt", "move 567 363\ndown 1\nmove 550 250\nmove 534 153\n");
    ASSERT_EQ(plat::ScriptLoad("events.txt"), "");
    for (int i = 0; i < 20 && !(user_pce && user_x0 == 534 && user_y0 == 153); i++) Commander();
    ASSERT_NE(user_pce, 0);
    ASSERT_EQ(user_x0, 534);
    const std::string carried = Pixels(534 - 16, 153 - 15, 534 + 16, 153 + 15);
    const auto count = [](const std::string &box, int c) {
        return std::count(box.begin(), box.end(), (char)c);
    };
    // The server takes the black horse back from under it: the horse stays in hand, drawn as
    // before (black is to move, but it may be put down as a premove).
    Feed(MoveLine(12, 3, "undo"));
    EXPECT_EQ(gp->xqnt_state[Sq("G7")], 0);
    EXPECT_EQ(user_pce, 25);
    EXPECT_EQ(count(Pixels(534 - 16, 153 - 15, 534 + 16, 153 + 15), 5), count(carried, 5));
    // The piece is let go: the board is what a fresh drawing of it gives.
    WriteFile("events.txt", "up\nmove 300 430\n");
    ASSERT_EQ(plat::ScriptLoad("events.txt"), "");
    for (int i = 0; i < 6; i++) Commander();
    EXPECT_EQ(user_pce, 0);
    const std::string board = Pixels(320, 78, 620, 380);
    ShowGame(gp);
    EXPECT_EQ(Pixels(320, 78, 620, 380), board);
}

// Columns from the first to the last yellow pixel of the note row of a question box at (x, y)
// in a screenshot; 0 when it has none.
int NoteWidth(const char *png, int x, int y) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!plat::LoadPng(png, rgb, w, h)) return -1;
    uint8_t yellow[3];
    plat::ShownRGB(14, yellow);
    int first = -1, last = -1;
    for (int yy = y + 32; yy < y + 48; yy++)
        for (int xx = x + 3; xx < x + 308; xx++)
            if (std::memcmp(&rgb[3 * (yy * w + xx)], yellow, 3) == 0) {
                if (first < 0 || xx < first) first = xx;
                last = std::max(last, xx);
            }
    return first < 0 ? 0 : last - first + 1;
}

// The sounds of a live game: its start, each move as it comes (not the moves listed with its
// announcement), its end; none at all with sounds turned off.
TEST_F(Tracking, ALiveGameIsHeard) {
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        FreeAll();
        play_settings.sound = on;
        const int before = plat::sound_count;
        Feed("Game 12 alice vs bob created. 2 - 600 600 0 1500 1600 0\n(1) H2-E2\n(2) H9-G7\n"
             "XQNT% ");
        EXPECT_EQ(plat::sound_count - before, on) << "the start only";
        Feed(MoveLine(12, 3, "H0-G2") + MoveLine(12, 4, "undo") + MoveLine(12, 5, "I0-H0"));
        EXPECT_EQ(plat::sound_count - before, 3 * on) << "two moves, no take-back";
        Feed("Game 12 alice vs bob Red resigned.\n");
        EXPECT_EQ(plat::sound_count - before, 4 * on) << "the end";
        Answer('Y');
        AskGameOver();
    }
    play_settings.sound = 1;
}

TEST_F(Tracking, TheUsersOwnClockWarnsOnceAtTenSeconds) {
    struct {
        int red_time;   // red to move: alice's clock
        const char *me; // the user
        int sounds;
    } const cases[] = {{12, "alice", 1}, {10, "alice", 0}, {12, "bob", 0}, {40, "alice", 0}};
    for (const auto &c : cases) {
        FreeAll();
        std::strcpy(my_name, c.me);
        GAME *gp = Play(12);
        ASSERT_NE(gp, nullptr);
        gp->red_time = c.red_time;
        gp->timer = (int32_t)GameClockSeconds() - 3;
        const int before = plat::sound_count;
        CountDownClocks();
        EXPECT_EQ(gp->red_time, c.red_time - 3);
        EXPECT_EQ(plat::sound_count - before, c.sounds) << c.red_time << " " << c.me;
    }
}

// The opponent's offers are asked in a question box; the answer goes to the server.
TEST_F(Tracking, OffersAreAskedInABoxAndAnswered) {
    struct {
        const char *line;   // from the server
        const char *before; // lines that come before the question is asked
        char key;           // the answer
        const char *sent;
    } const cases[] = {
        {"Draw offered by bob in game 12: type draw to accept.", "", 'Y', "draw\n"},
        {"Draw offered by bob in game 12: type draw to accept.", "", 'N', ""},
        {"Takeback of 2 half-moves requested by bob in game 12: type takeback to accept.", "", 'Y',
         "takeback\n"},
        {"Match offer from carol: 10 minutes, 0 seconds a move, you play black. Type accept carol "
         "or decline carol.",
         "", 'Y', "accept carol\n"},
        {"Match offer from carol: 3 minutes, 2 seconds a move, you play red. Type accept carol or "
         "decline carol.",
         "", 'N', "decline carol\n"},
        // bob moved before the answer: his offer lapsed on the server, nothing is sent.
        {"Draw offered by bob in game 12: type draw to accept.",
         "Game 12 alice vs bob 2 H9-G7 590 600 0 1500 1600 0\n", 'Y', ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        FreeAll();
        GAME *gp = Play(12);
        ASSERT_NE(gp, nullptr);
        Feed(MoveLine(12, 1, "H2-E2"));
        Sent();
        Feed(std::string(c.line) + "\n" + c.before);
        EXPECT_EQ(OffersWaiting(), 1);
        Answer(c.key);
        AskOffers();
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(OffersWaiting(), 0);
    }
}

TEST_F(Tracking, OffersThatAreNotKept) {
    GAME *gp = Play(12);
    ASSERT_NE(gp, nullptr);
    const char *lines[] = {
        "Match offer from x;quit: 1 minutes, 0 seconds a move, you play red. Type accept x;quit "
        "or decline x;quit.",                                   // not a user name
        "Draw offered by bob in game 13: type draw to accept.", // no such game played
        "Draw offered by bob",                                  // cut short
    };
    for (const char *line : lines) {
        Feed(std::string(line) + "\n");
        EXPECT_EQ(OffersWaiting(), 0) << line;
    }
    // With the question box turned off, the offer is only a line of the output window.
    play_settings.offer_box = 0;
    Feed("Draw offered by bob in game 12: type draw to accept.\n");
    EXPECT_EQ(OffersWaiting(), 0);
    play_settings.offer_box = 1;
    EXPECT_EQ(Line(0), "Draw offered by bob in game 12: type draw to accept.");
}

TEST_F(Tracking, TheEndsOfGames) {
    struct {
        const char *end;
        int prompt; // the setting "Prompt game over"
        bool stays;
    } const cases[] = {
        {"adjourned.", 1, false},
        {"Black resigned.", 0, false},
        {"Red has been checkmated.", 1, true},
        {"draw.", 1, true},
        {"Red stalemated.", 1, true},
        {"Black run out of time.", 1, true},
        {"Red resigned.", 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.end);
        FreeAll();
        setup.prompt_game_over = (int8_t)c.prompt;
        GAME *gp = Play(12);
        ASSERT_NE(gp, nullptr);
        Feed(MoveLine(12, 1, "H2-E2"));
        Feed(std::string("Game 12 alice vs bob ") + c.end + "\n");
        EXPECT_EQ(Line(0), std::string("Game 12 alice vs bob ") + c.end);
        if (!c.stays) {
            EXPECT_EQ(gp->use, 0);
            continue;
        }
        // It stays, ended, without its number, until the question is answered.
        ASSERT_NE(gp->use, 0);
        EXPECT_EQ(gp->type, 2);
        EXPECT_EQ(gp->game, -12);
        EXPECT_EQ(FindGame(12), nullptr);
        // The question says how the game ended: the server's words in yellow under it.
        WriteFile("events.txt", "shot game_over.png\ntype N\n");
        ASSERT_EQ(plat::ScriptLoad("events.txt"), "");
        AskGameOver();
        EXPECT_NE(gp->use, 0);
        EXPECT_NEAR(NoteWidth("game_over.png", 321, 350), 8 * (9 + (int)std::strlen(c.end)), 12);
        Answer('Y');
        AskGameOver(); // asked once only
        EXPECT_NE(gp->use, 0);
    }
}

TEST_F(Tracking, AnEndedGameIsKeptApartFromANewGameOfItsNumber) {
    GAME *old_game = Play(12);
    ASSERT_NE(old_game, nullptr);
    Feed(MoveLine(12, 1, "H2-E2") + "Game 12 alice vs bob Black resigned.\n");
    Answer('N');
    AskGameOver();
    const std::string before = Position(old_game);
    GAME *new_game = Play(12, "alice", "carol");
    ASSERT_NE(new_game, nullptr);
    EXPECT_NE(new_game, old_game);
    Feed(MoveLine(12, 1, "C3-C4"));
    EXPECT_EQ(new_game->xqnt_no, 1);
    EXPECT_EQ(Position(old_game), before);
}

TEST_F(Tracking, AGameOverIsAskedFromTheMainLoopNotInsideTheReader) {
    GAME *ended = Play(12);
    GAME *other = Play(13, "alice", "carol");
    ASSERT_NE(ended, nullptr);
    ASSERT_NE(other, nullptr);
    network_f = ScriptedPoll;
    Answer('Y');
    // One read holds the end and a move of another game after it: both are handled before any
    // question is asked.
    Feed("Game 12 alice vs bob Red has been checkmated.\nGame 13 alice vs carol 1 H2-E2 590 600 0 "
         "1500 1600 0\n");
    EXPECT_EQ(other->xqnt_no, 1);
    EXPECT_NE(ended->use, 0);
    // During the question the reader runs as usual: another move comes, then the server
    // closes. The closing is kept.
    reads.push_back("Game 13 alice vs carol 2 H9-G7 590 600 0 1500 1600 0\n");
    server_closes = true;
    Commander();
    EXPECT_EQ(ended->use, 0); // answered yes
    EXPECT_EQ(other->xqnt_no, 2);
    EXPECT_EQ(network_status, 1);
    network_status = 0;
}

TEST_F(Tracking, AnEndedGameBeingEditedStaysWithoutAQuestion) {
    GAME *gp = Play(12);
    ASSERT_NE(gp, nullptr);
    edit_game = 1;
    Feed("Game 12 alice vs bob draw.\n");
    edit_game = 0;
    EXPECT_EQ(gp->type, 2);
    Answer('Y');
    AskGameOver(); // nothing to ask
    EXPECT_NE(gp->use, 0);
}

TEST_F(Tracking, HandicapLinesActOnlyOnAGameWithoutMoves) {
    struct {
        const char *line;
        std::vector<int> emptied;
    } const cases[] = {
        {"ODDS KNIGHT", {Sq("B0")}},
        {"ODDS TWO-KNIGHTS", {Sq("B0"), Sq("H0")}},
        {"ODDS QUEEN", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        FreeAll();
        Feed("Game 12 alice vs bob created. 0 - 600 600 0 1500 1600 0\n" + std::string(c.line) +
             "\nXQNT% ");
        GAME *gp = FindGame(12);
        ASSERT_NE(gp, nullptr);
        EXPECT_EQ(PiecesOn(gp->state), 32 - (int)c.emptied.size());
        EXPECT_EQ(PiecesOn(gp->xqnt_state), 32 - (int)c.emptied.size());
        EXPECT_EQ(gp->middle_end, c.emptied.empty() ? 0 : 1);
        for (int sq : c.emptied) EXPECT_EQ(gp->state[sq], 0);
    }
    // The handicap stays at the start of the game.
    GAME *gp = FindGame(12);
    FreeAll();
    Feed("Game 12 alice vs bob created. 0 - 600 600 0 1500 1600 0\nODDS KNIGHT\n(1) H2-E2\n"
         "XQNT% ");
    gp = FindGame(12);
    ASSERT_NE(gp, nullptr);
    ToHere(gp, 0);
    EXPECT_EQ(PiecesOn(gp->state), 31);
    EXPECT_EQ(gp->state[Sq("B0")], 0);
    // A refresh of the handicap game (or a handicap line after a move) changes nothing.
    ToHere(gp, gp->xqnt_entry_now);
    std::string before = Position(gp);
    Feed("XQNT% refresh: Game 12\nODDS KNIGHT\n(1) H2-E2\nODDS TWO-KNIGHTS\nXQNT% ");
    EXPECT_EQ(Position(gp), before);
    EXPECT_NE(gp->state[Sq("H0")], 0);
}

TEST_F(Tracking, OnlyHandicapLinesBeginningWithOAreDropped) {
    Feed("x\nObservers: carol, dave\n");
    EXPECT_EQ(Line(0), "Observers: carol, dave");
    Feed("ODDSX KNIGHT\n");
    EXPECT_EQ(Line(0), "ODDSX KNIGHT");
    Feed("ODDS KNIGHT\n"); // a handicap line without its game
    EXPECT_EQ(Line(0), "ODDSX KNIGHT");
}

TEST_F(Tracking, TheObserveGroup) {
    Feed("XQNT% observe: Game 14 carol vs dave added to your observation list. 2 - 580 600 0 1500 "
         "1600 3\n(1) H2-E2\n(2) H9-G7\nXQNT% ");
    GAME *gp = FindGame(14);
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(gp->type, 0);
    EXPECT_EQ(gp->play_side, 1);
    EXPECT_STREQ(gp->red, "carol");
    EXPECT_EQ(gp->red_time, 580);
    EXPECT_EQ(gp->total_xqnt_no, 2);
    EXPECT_EQ(gp->read_game_from_server, 0);
    // Live moves follow as "Game " lines.
    Feed("Game 14 carol vs dave 3 C3-C4 570 590 0 1500 1600 3\n");
    EXPECT_EQ(gp->total_xqnt_no, 3);
    // A handicap line is shown in white; other lines without a count are passed over; a
    // count line that does not read closes the group.
    Feed("XQNT% observe: Game 15 carol vs erin added to your observation list. 0 - 600 600 0 0 0 "
         "1\nODDS KNIGHT\nsomething\n(x) H2-E2\n(1) H2-E2\nXQNT% ");
    GAME *g15 = FindGame(15);
    ASSERT_NE(g15, nullptr);
    EXPECT_EQ(g15->total_xqnt_no, 0);
    EXPECT_EQ(Line(1), "(1) H2-E2"); // shown once the group had closed
    EXPECT_EQ(Line(2), "ODDS KNIGHT");
    EXPECT_EQ(Colour(2), 15);
    // Removed: the record is released; a game not held is reported.
    Feed("XQNT% observe: Game 14 carol vs dave removed from your observation list.\nXQNT% ");
    EXPECT_EQ(gp->use, 0);
    Feed("XQNT% observe: Game 14 carol vs dave removed from your observation list.\n");
    EXPECT_EQ(Line(0), "Game not found");
    EXPECT_EQ(Colour(0), 12);
    // Answers that name no game, or do not read, are shown and close the group.
    for (const char *first : {"You are not observing anything.", "Game 9 carol",
                              "Game 9 carol vs dave added to your list. x"}) {
        SCOPED_TRACE(first);
        Feed(std::string("XQNT% observe: ") + first + "\n");
        EXPECT_EQ(Line(0), first);
        EXPECT_EQ(Colour(0), 12);
        EXPECT_EQ(read_game, -1);
    }
    EXPECT_EQ(FindGame(9), nullptr);
}

TEST_F(Tracking, TheLookGroup) {
    Feed("XQNT% look: Game: carol.dave. 7\n(1) H2-E2\n(2) H9-G7\n(3) C3-C4\n(4) undo\n"
         "Date: 2026-12-23 Red checkmated (20 moves)\nXQNT% ");
    GAME *gp = FindGame(-7);
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(gp->type, 2);
    EXPECT_STREQ(gp->red, "carol");
    EXPECT_STREQ(gp->black, "dave");
    EXPECT_EQ(gp->hand_no, 2); // three moves, one taken back
    EXPECT_EQ(gp->state[Sq("C4")], 0);
    EXPECT_NE(gp->state[Sq("C3")], 0);
    EXPECT_STREQ(gp->date, "2026-12-23");
    EXPECT_STREQ(gp->result, "Red checkmated (20 moves)");
    EXPECT_EQ(Line(1), "Date: 2026-12-23 Red checkmated (20 moves)");
    EXPECT_EQ(FindGame(7), nullptr); // never found by a server number
    // A first line that is no game, or does not read, is shown; so are the lines after it.
    for (const char *first : {"No such game: 99", "Game: carol.dave.", "Game: carol.dave 7"}) {
        SCOPED_TRACE(first);
        Feed(std::string("XQNT% look: ") + first + "\n(1) H2-E2\n");
        EXPECT_EQ(Line(1), first);
        EXPECT_EQ(Line(0), "(1) H2-E2");
    }
    EXPECT_EQ(total_game, 1);
}

TEST_F(Tracking, TheMovesAndRefreshGroupsFillAHeldGame) {
    GAME *gp = Play(12);
    ASSERT_NE(gp, nullptr);
    Feed(MoveLine(12, 1, "H2-E2"));
    Feed(MoveLine(12, 3, "C3-C4")); // a gap: ignored
    EXPECT_EQ(gp->total_xqnt_no, 1);
    Feed("XQNT% refresh: Game 12 alice vs bob\n(1) H2-E2\n(2) H9-G7\n(3) C3-C4\n(5) B0-C2\nXQNT% ");
    EXPECT_EQ(gp->total_xqnt_no, 3);
    EXPECT_EQ(gp->read_game_from_server, 0);
    Feed("XQNT% moves: Game 99\n(1) H2-E2\n");
    EXPECT_EQ(Line(1), "Game 99");
    EXPECT_EQ(Colour(1), 12);
    EXPECT_EQ(Line(0), "(1) H2-E2");
}

TEST_F(Tracking, AGroupsGameReleasedMeanwhileIsLetGo) {
    Feed("Game 12 alice vs bob created. 0 - 600 600 0 1500 1600 0\n");
    GAME *gp = FindGame(12);
    ASSERT_NE(gp, nullptr);
    FreeGame(gp);
    EXPECT_EQ(global_gp, nullptr);
    EXPECT_EQ(new_gp, nullptr);
    Feed("(1) H2-E2\n");
    EXPECT_EQ(Line(0), "(1) H2-E2");
}

} // namespace
