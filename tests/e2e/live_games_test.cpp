// Games played on the local server end to end: alice (xqclient) and bob (xqclientw) play a
// short timed game by dragging pieces, with a take-back, to checkmate, while carol (xqclient)
// observes it and then looks at the ended game; and a draw offer and a resignation.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/child_process.h"
#include "support_e2e.h"
#include "xqntd/support_xqntd.h"

namespace {

bool Contains(const std::string &s, const std::string &part) {
    return s.find(part) != std::string::npos;
}

// The middle of a square (square text "C2") on the right half's board, as red sees it, or
// turned half a turn as black sees it.
int SquareX(const std::string &t, bool black) {
    const int file = t[0] - 'A';
    return 336 + 33 * (black ? 8 - file : file);
}
int SquareY(const std::string &t, bool black) {
    const int rank = 9 - (t[1] - '0');
    return 93 + 30 * (black ? 9 - rank : rank);
}

// Script lines that drag the piece of square from to square to with the left button.
std::vector<std::string> Drag(const std::string &from, const std::string &to, bool black) {
    const int x1 = SquareX(from, black), y1 = SquareY(from, black);
    const int x2 = SquareX(to, black), y2 = SquareY(to, black);
    const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    return {"move " + at(x1, y1), "down 1", "move " + at((x1 + x2) / 2, (y1 + y2) / 2),
            "move " + at(x2, y2), "up"};
}

// A script from pieces of lines.
std::string Lines(std::initializer_list<std::vector<std::string>> parts) {
    std::string text;
    for (const auto &part : parts)
        for (const std::string &l : part) text += l + "\n";
    return text;
}

// Waits until the server's log shows the text (a user logged in), at most ten seconds.
bool LogShows(const XqntdServer &server, const std::string &text) {
    for (int i = 0; i < 200; i++) {
        if (Contains(ReadLog(server), text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct Player {
    std::string name, program, dir;
    ClientRun run;
    void Start(const std::string &script, int port) {
        const std::string events = WriteScript(dir, script);
        const std::filesystem::path saved = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        run.Start(program, {"NAME", name, "127.0.0.1", std::to_string(port)},
                  {{"XQ_EVENTS", events}});
        std::filesystem::current_path(saved);
    }
};

class LiveGames : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        for (Player *p : {&alice, &bob, &carol}) p->dir = MakeKitDir();
    }
    void TearDown() override {
        for (Player *p : {&alice, &bob, &carol}) std::filesystem::remove_all(p->dir);
        server.Stop();
    }
    // Waits for the player's end: it must end at its script's end.
    void Finish(Player &p) {
        ASSERT_EQ(p.run.Wait(120), 0) << p.name << ": " << p.run.err() << p.run.out();
        EXPECT_TRUE(Contains(p.run.out(), "End of script.")) << p.run.out();
        for (const char *fault : {"This move may be wrong", "Game not found", "Here is a same"})
            EXPECT_FALSE(Contains(p.run.out(), fault)) << p.name << ": " << p.run.out();
    }
    XqntdServer server;
    Player alice{"alice", "xqclient", "", {}}, bob{"bob", "xqclientw", "", {}},
        carol{"carol", "xqclient", "", {}};
};

// The lines every client sees of the game, in order (the times are the server's).
const char *const kGameLines[] = {
    "Game 1 alice vs. bob 1 B2-C2 ", "Game 1 alice vs. bob 2 B7-C7 ",
    "Game 1 alice vs. bob 3 H2-H6 ", "Game 1 alice vs. bob 4 undo ",
    "Game 1 alice vs. bob 5 C2-C6 ", "Game 1 alice vs. bob 6 F9-E8 ",
    "Game 1 alice vs. bob 7 C6-C9 ", "Game 1 alice vs. bob Black has been checkmated.",
};

void ExpectInOrder(const std::string &out, const std::string &who) {
    size_t at = 0;
    for (const char *line : kGameLines) {
        size_t found = out.find(line, at);
        EXPECT_NE(found, std::string::npos) << who << " misses " << line << "\n" << out;
        if (found != std::string::npos) at = found;
    }
}

TEST_F(LiveGames, TwoPlayTakeBackAndMateWhileAThirdWatchesAndLooks) {
    // bob and carol log in first, so that alice finds them.
    bob.Start(Lines({
                  // The offers are answered in their question boxes.
                  {"waitfor Match offer from alice", "wait 5", "type y", "waitfor 1 B2-C2"},
                  Drag("B7", "C7", true),
                  {"waitfor 2 B7-C7", "waitfor requested by alice", "wait 5", "type y",
                   "waitfor 4 undo", "waitfor 5 C2-C6"},
                  Drag("F9", "E8", true),
                  // The question comes at the main loop's next pass.
                  {"waitfor 6 F9-E8", "waitfor checkmated", "wait 5", "type n", "wait 5",
                   "shot " + bob.dir + "/end.png", "end"},
              }),
              server.port);
    ASSERT_TRUE(LogShows(server, "logged in as bob"));
    carol.Start(
        Lines({{"waitfor #alice:: go", "type observe 1", "enter", "waitfor observe 1",
                "waitfor XQNT%", "type tell alice watching", "enter", "waitfor checkmated",
                "wait 5", "type n", "wait 5", "shot " + carol.dir + "/observed.png", "type look 1",
                "enter", "waitfor Date:", "wait 5", "shot " + carol.dir + "/look.png", "end"}}),
        server.port);
    ASSERT_TRUE(LogShows(server, "logged in as carol"));
    alice.Start(Lines({
                    {"waitfor Welcome to XQNT, alice", "waitfor XQNT%", "type match bob", "enter",
                     "waitfor created.", "waitfor XQNT%", "type tell carol go", "enter",
                     "waitfor #carol:: watching"},
                    Drag("B2", "C2", false),
                    {"waitfor 1 B2-C2", "waitfor 2 B7-C7"},
                    Drag("H2", "H6", false),
                    {"waitfor 3 H2-H6", "type takeback 1", "enter", "waitfor 4 undo"},
                    Drag("C2", "C6", false),
                    {"waitfor 5 C2-C6", "waitfor 6 F9-E8"},
                    Drag("C6", "C9", false),
                    {"waitfor checkmated", "wait 5", "type n", "wait 5",
                     "shot " + alice.dir + "/end.png", "end"},
                }),
                server.port);
    Finish(alice);
    Finish(bob);
    Finish(carol);
    // Each player sent its own moves as square text with the game's number.
    for (const char *sent : {"B2-C2 1", "H2-H6 1", "C2-C6 1", "C6-C9 1"})
        EXPECT_TRUE(Contains(alice.run.out(), std::string("\n") + sent + "\n")) << sent;
    for (const char *sent : {"B7-C7 1", "F9-E8 1"})
        EXPECT_TRUE(Contains(bob.run.out(), std::string("\n") + sent + "\n")) << sent;
    ExpectInOrder(alice.run.out(), "alice");
    ExpectInOrder(bob.run.out(), "bob");
    ExpectInOrder(carol.run.out(), "carol");
    EXPECT_TRUE(Contains(carol.run.out(), "Date: ")) << carol.run.out();
    EXPECT_TRUE(Contains(carol.run.out(), "Red wins: Black checkmated.")) << carol.run.out();

    // The boards: carol's observed board is alice's, square for square; bob sees the same
    // pieces turned half a turn; the looked-at game on carol's left half is the same again.
    Shot a, b, c, look;
    ASSERT_TRUE(a.Load(alice.dir + "/end.png"));
    ASSERT_TRUE(b.Load(bob.dir + "/end.png"));
    ASSERT_TRUE(c.Load(carol.dir + "/observed.png"));
    ASSERT_TRUE(look.Load(carol.dir + "/look.png"));
    EXPECT_TRUE(SameBox(c, a, 320, 73, 620, 380));
    int differ = 0;
    for (const char *sq : {"C9", "E8", "E9", "C6", "H6", "A0", "E0", "C3"}) {
        // The middle of each disc (or empty point), 16 by 16 pixels.
        const int ax = SquareX(sq, false), ay = SquareY(sq, false);
        const int bx = SquareX(sq, true), by = SquareY(sq, true);
        for (int dy = -8; dy < 8; dy++)
            for (int dx = -8; dx < 8; dx++)
                differ += a.At(ax + dx, ay + dy) != b.At(bx + dx, by + dy);
    }
    EXPECT_EQ(differ, 0);
    // The looked-at game stands on carol's left half.
    differ = 0;
    for (int y = 73; y <= 380; y++)
        for (int x = 0; x <= 300; x++) differ += look.At(x, y) != a.At(x + 320, y);
    EXPECT_EQ(differ, 0);
}

TEST_F(LiveGames, ADrawOfferAcceptedAndAResignation) {
    // bob answers the offers in their question boxes.
    bob.Start(Lines({{"waitfor Match offer from alice",
                      "wait 5",
                      "type y",
                      "waitfor Draw offered by alice",
                      "wait 5",
                      "type y",
                      "waitfor Game 1 alice vs. bob draw.",
                      "wait 5",
                      "type y",
                      "waitfor Match offer from alice",
                      "wait 5",
                      "type y",
                      "waitfor Game 2 alice vs. bob created.",
                      "waitfor XQNT%",
                      "type resign",
                      "enter",
                      "waitfor Game 2 alice vs. bob Black has resigned.",
                      "wait 5",
                      "type n",
                      "wait 5",
                      "end"}}),
              server.port);
    ASSERT_TRUE(LogShows(server, "logged in as bob"));
    alice.Start(Lines({{"waitfor Welcome to XQNT, alice",
                        "waitfor XQNT%",
                        "type match bob 5",
                        "enter",
                        "waitfor created.",
                        "waitfor XQNT%",
                        "type draw",
                        "enter",
                        "waitfor Game 1 alice vs. bob draw.",
                        "wait 5",
                        "type y",
                        "waitfor XQNT%",
                        "type match bob 5",
                        "enter",
                        "waitfor Game 2 alice vs. bob created.",
                        "waitfor Game 2 alice vs. bob Black has resigned.",
                        "wait 5",
                        "type n",
                        "wait 5",
                        "shot " + alice.dir + "/end.png",
                        "end"}}),
                server.port);
    Finish(alice);
    Finish(bob);
    // bob's answers went to the server as the commands themselves.
    for (const char *sent : {"XQNT% accept alice", "XQNT% draw"})
        EXPECT_TRUE(Contains(bob.run.out(), sent)) << sent << "\n" << bob.run.out();
    for (Player *p : {&alice, &bob}) {
        EXPECT_TRUE(Contains(p->run.out(), "Game 1 alice vs. bob created. 0 none 300 300"))
            << p->run.out();
        EXPECT_TRUE(Contains(p->run.out(), "Game 1 alice vs. bob draw.")) << p->run.out();
        EXPECT_TRUE(Contains(p->run.out(), "Game 2 alice vs. bob Black has resigned."))
            << p->run.out();
    }
    // The drawn game was closed (yes), the resigned one kept (no): one board, on the right.
    Shot a;
    ASSERT_TRUE(a.Load(alice.dir + "/end.png"));
    const Rgb board = a.At(SquareX("E7", false) + 10, SquareY("E7", false) + 10);
    EXPECT_GT(a.Count(320, 78, 620, 380, board), 20000);
    EXPECT_EQ(a.Count(0, 78, 300, 380, board), 0);
}

// bob drops his horse before alice's first move: the premove goes out the moment her move
// comes. Later alice holds her horse while bob's move arrives and puts it down after it: the
// piece stayed in her hand and the move is made. (The output is the last lines of the run.)
TEST_F(LiveGames, APremoveAndAPieceHeldOverTheOpponentsMove) {
    bob.Start(Lines({{"waitfor Match offer from alice", "wait 5", "type y", "waitfor created.",
                      "waitfor XQNT%"},
                     Drag("H9", "G7", true),
                     {"wait 3", "type tell alice go", "enter", "waitfor 2 H9-G7", "waitfor 3 H2-E2",
                      "waitfor holding", "wait 20"},
                     Drag("B9", "C7", true),
                     {"waitfor 5 B0-A2", "wait 5", "end"}}),
              server.port);
    ASSERT_TRUE(LogShows(server, "logged in as bob"));
    alice.Start(Lines({{"waitfor Welcome to XQNT, alice", "waitfor XQNT%", "type match bob",
                        "enter", "waitfor #bob:: go"},
                       Drag("B2", "C2", false),
                       {"waitfor 2 H9-G7"},
                       Drag("H2", "E2", false),
                       {"waitfor 3 H2-E2", "waitfor XQNT%", "type tell bob holding", "enter",
                        "move " + std::to_string(SquareX("B0", false)) + " " +
                            std::to_string(SquareY("B0", false)),
                        "down 1", "move 400 300", "waitfor 4 B9-C7", "wait 5",
                        "move " + std::to_string(SquareX("A2", false)) + " " +
                            std::to_string(SquareY("A2", false)),
                        "up", "waitfor 5 B0-A2", "wait 5", "end"}}),
                server.port);
    Finish(alice);
    Finish(bob);
    // bob's premove went out as alice's move came, before anything else.
    EXPECT_TRUE(Contains(bob.run.out(), "Game 1 alice vs. bob 1 B2-C2 599 600 0 0 0 0\nH9-G7 1\n"))
        << bob.run.out();
    EXPECT_TRUE(Contains(alice.run.out(), "\nB0-A2 1\n")) << alice.run.out();
    for (Player *p : {&alice, &bob}) {
        EXPECT_TRUE(Contains(p->run.out(), "Game 1 alice vs. bob 2 H9-G7 ")) << p->run.out();
        EXPECT_TRUE(Contains(p->run.out(), "Game 1 alice vs. bob 5 B0-A2 ")) << p->run.out();
        EXPECT_FALSE(Contains(p->run.out(), "Premove")) << p->run.out();
    }
}

// With move_list=1 the free left half lists the game beside the board and follows the server's
// moves; a click on a listed move shows that position on the board.
TEST_F(LiveGames, TheMoveListFollowsTheGameBesideTheBoard) {
    for (Player *p : {&alice, &bob}) {
        std::ofstream cfg(p->dir + "/play.cfg");
        cfg << "move_list=1\n";
    }
    bob.Start(Lines({{"waitfor Match offer from alice", "wait 5", "type y", "waitfor created.",
                      "waitfor XQNT%", "type tell alice go", "enter", "waitfor 1 B2-C2"},
                     Drag("H9", "G7", true),
                     {"waitfor 3 H2-E2", "wait 5", "shot " + bob.dir + "/list.png",
                      "click 52 8", "wait 5", "shot " + bob.dir + "/clicked.png",
                      "type tell alice done", "enter", "waitfor Told alice", "end"}}),
              server.port);
    ASSERT_TRUE(LogShows(server, "logged in as bob")) << (bob.run.Wait(1), bob.run.err() + bob.run.out());
    alice.Start(Lines({{"waitfor Welcome to XQNT, alice", "waitfor XQNT%", "type match bob",
                        "enter", "waitfor #bob:: go"},
                       Drag("B2", "C2", false),
                       {"waitfor 2 H9-G7"},
                       Drag("H2", "E2", false),
                       {"waitfor 3 H2-E2", "wait 5", "shot " + alice.dir + "/list.png",
                        "waitfor #bob:: done", "end"}}),
                server.port);
    Finish(alice);
    Finish(bob);
    for (Player *p : {&alice, &bob}) {
        Shot shot;
        ASSERT_TRUE(shot.Load(p->dir + "/list.png")) << p->name;
        const Rgb black{0, 0, 0};
        // Row 0 holds three moves and round 2's number, row 1 nothing: the panel, not the
        // window's lines (which would fill the rows below).
        EXPECT_GT(320 * 16 - shot.Count(0, 0, 319, 15, black), 100) << p->name;
        EXPECT_EQ(shot.Count(0, 16, 319, 381, black), 320 * 366) << p->name;
    }
    // bob's click on alice's first move: his board shows the position after it, the server's
    // game goes on (no "Not sent" word: nothing was moved).
    for (const char *name : {"list.png", "clicked.png"}) // kept in the build tree for a look
        std::filesystem::copy_file(bob.dir + "/" + name,
                                   std::string(XQ_BUILD_DIR) + "/move_list_live_" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    Shot before, after;
    ASSERT_TRUE(before.Load(bob.dir + "/list.png"));
    ASSERT_TRUE(after.Load(bob.dir + "/clicked.png"));
    EXPECT_FALSE(SameBox(after, before, 320, 80, 639, 381));
    EXPECT_FALSE(SameBox(after, before, 0, 0, 319, 15)); // the mark moved to the first move
}

} // namespace
