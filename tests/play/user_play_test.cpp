// Moving pieces on the board with the mouse, driven through the main loop by event scripts:
// dragging and two clicks, a piece of the side not to move, a move in a game played on the
// server, and moves abandoned when their press or their game is lost.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "connection/game_tracking.h"
#include "connection/server_move.h"
#include "connection/support_connection.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "gamemodel/user_play.h"
#include "platform/platform.h"
#include "shared/play_settings.h"
#include "printsetup/setup_record.h"
#include "support_play.h"

namespace {

int Sq(const char *t) {
    return 9 * ('9' - t[1]) + (t[0] - 'A');
}

// Pixels of colour c in the cell-sized box centred on p.
int CountAround(Point p, int c) {
    int n = 0;
    for (int y = p.y - 15; y <= p.y + 14; y++)
        for (int x = p.x - 16; x <= p.x + 16; x++) n += Pixel(x, y) == c;
    return n;
}

// Pixels of colour 11 (the premove marks) on the right half's board.
int CountColour11() {
    int n = 0;
    for (int y = 78; y <= 377; y++)
        for (int x = 320; x <= 615; x++) n += Pixel(x, y) == 11;
    return n;
}

using Play = PlayTest;

TEST_F(Play, DragAndTwoClickMoves) {
    // Dragging: the move is made when the button is let go over the target.
    GAME *gp = NewLocalGame();
    Run(Drag(gp, "H2", "E2"));
    EXPECT_EQ(gp->state[Sq("E2")], 27);
    EXPECT_EQ(gp->state[Sq("H2")], 0);
    EXPECT_EQ(gp->hand_no, 1);
    EXPECT_EQ(gp->entry[1].move.t_pos, Sq("E2"));
    EXPECT_EQ(user_x0, -1);
    FreeGame(gp);

    // Two clicks: the first picks the cannon up, the piece follows the pointer with no button
    // down, and the move is made when the second click is let go.
    setup.double_click = 1;
    gp = NewLocalGame();
    const Point e2 = At(gp, "E2");
    int in_hand_after_move = -1, floating = -1, state_before_release = -1, clicks = -1;
    Run(MoveTo(gp, "H2") + "click " + std::to_string(At(gp, "H2").x) + " " +
            std::to_string(At(gp, "H2").y) + "\nmove 500 250\n" + MoveTo(gp, "E2") + "down 1\nup\n",
        [&](int poll) {
            if (poll == 5) { // the pointer reached E2 with no button down
                in_hand_after_move = user_click;
                floating = CountAround(e2, 5); // the red disc drawn where the pointer is
            }
            if (poll == 6) { // pressed again over E2
                clicks = user_click;
                state_before_release = gp->state[Sq("E2")];
            }
        });
    EXPECT_EQ(in_hand_after_move, 2);
    EXPECT_GT(floating, 500);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(state_before_release, 0);
    EXPECT_EQ(gp->state[Sq("E2")], 27);
    EXPECT_EQ(gp->hand_no, 1);
    EXPECT_EQ(user_click, 0);
}

TEST_F(Play, APieceOfTheSideNotToMoveIsShownInvertedAndGoesBack) {
    GAME *gp = NewLocalGame();
    const std::vector<uint8_t> before = Screen();
    const int beeps = plat::beep_count;
    const Point g7 = At(gp, "G7");
    int inverted = -1, plain = -1;
    Run(MoveTo(gp, "H9") + "down 1\n" + MoveTo(gp, "G7") + "up\n", [&](int poll) {
        if (poll == 3) {
            inverted = CountAround(g7, 9 ^ 15);
            plain = CountAround(g7, 9);
        }
    });
    EXPECT_GT(inverted, 500); // the black disc drawn inverted
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(gp->state[Sq("H9")], 9);
    EXPECT_EQ(gp->state[Sq("G7")], 0);
    EXPECT_EQ(gp->hand_no, 0);
    EXPECT_GT(plat::beep_count, beeps);
    EXPECT_EQ(Differ(before, Screen()), "");
}

struct ServerCase {
    int play_side;    // the user's side in the game
    int button;       // 1 left, 2 right
    const char *sent; // what reaches the server
    const char *why;
};

const ServerCase kServerCases[] = {
    {1, 1, "H2-E2 12\n", "the user's turn, left button: sent and applied as the server's"},
    {1, 2, "", "the right button: only an analysis move"},
    {0, 1, "", "not the user's turn: only an analysis move"},
};

TEST_F(Play, AMoveInAGamePlayedOnTheServer) {
    for (const ServerCase &c : kServerCases) {
        GAME *gp = PlayedGame(c.play_side);
        Run(Drag(gp, "H2", "E2", c.button));
        EXPECT_EQ(Sent(), c.sent) << c.why;
        EXPECT_EQ(gp->state[Sq("E2")], 27) << c.why;
        EXPECT_EQ(gp->entry_now, 1) << c.why;
        if (c.sent[0]) {
            EXPECT_EQ(Line(0), "H2-E2 12") << c.why;
            EXPECT_EQ(Colour(0), 14) << c.why;
            EXPECT_EQ(gp->xqnt_entry_now, 1) << c.why;
            EXPECT_EQ(gp->xqnt_state[Sq("E2")], 27) << c.why;
        } else {
            EXPECT_EQ(gp->xqnt_entry_now, 0) << c.why;
            EXPECT_EQ(std::memcmp(gp->xqnt_state, init_state, kSquares), 0) << c.why;
        }
    }
}

// Moves on a board that does not show the server's position: kept as analysis, never sent;
// on the user's turn the user is told at once.
struct AwayCase {
    int play_side;
    const char *server; // moves the server has made ("" none)
    int back_to;        // the entry the user steps back to, -1 none
    const char *moves;  // the user's drags: from, to, button, ...
    bool told;          // "Not sent" shown
    const char *why;
};

const AwayCase kAway[] = {
    {0, "", -1, "H2 E2 2 H9 G7 1", false, "the opponent's turn on the server: only analysis"},
    {1, "H2-E2 H9-G7", 0, "B0 C2 1", true, "the user's turn, stepped back: told"},
    {1, "H2-E2 H9-G7", 0, "B0 C2 2", false, "the right button: analysis wanted"},
};

TEST_F(Play, AwayFromTheServersPositionNothingIsSent) {
    for (const AwayCase &c : kAway) {
        GAME *gp = PlayedGame(c.play_side);
        std::istringstream server(c.server);
        for (std::string m; server >> m;) XQNTMove(gp, m.c_str());
        if (c.back_to >= 0) ToHere(gp, c.back_to);
        const int server_moves = gp->xqnt_no;
        InsertHistory("-", 7);
        Sent();
        std::istringstream drags(c.moves);
        std::string script, from, to;
        int button;
        while (drags >> from >> to >> button) script += Drag(gp, from.c_str(), to.c_str(), button);
        Run(script);
        EXPECT_EQ(Sent(), "") << c.why;
        EXPECT_EQ(gp->xqnt_no, server_moves) << c.why;
        EXPECT_NE(gp->entry_now, gp->xqnt_entry_now) << c.why; // the analysis move is kept
        EXPECT_EQ(Line(0), c.told ? "Not sent: your board is not at the game's position; Update "
                                    "returns to it"
                                  : "-")
            << c.why;
        if (c.told) {
            EXPECT_EQ(Colour(0), 12);
            // One click on "Update" brings the board back to the game.
            Run("click 395 10\n");
            EXPECT_EQ(gp->entry_now, gp->xqnt_entry_now) << c.why;
            EXPECT_EQ(std::memcmp(gp->state, gp->xqnt_state, kSquares), 0) << c.why;
        }
    }
}

TEST_F(Play, AMoveOnTheOpeningBooksGameMakesItALocalGame) {
    GAME *gp = NewLocalGame();
    gp->type = 5;
    gb_game = gp;
    gp->current_branch_abc[0] = 0x21;
    gp->current_branch_abc[49] = 0x01;
    gp->current_branch_abc[50] = 0x01;
    ShowGame(gp);
    Run(Drag(gp, "H2", "E2"));
    EXPECT_EQ(gp->type, 3);
    EXPECT_EQ(gb_game, nullptr);
    EXPECT_EQ(gp->current_branch_abc[0], 0x20); // the same-file mark stays
    EXPECT_EQ(gp->current_branch_abc[49], 0);   // entries 0..49 lose their marks, no others
    EXPECT_EQ(gp->current_branch_abc[50], 0x01);
    EXPECT_EQ(gp->hand_no, 1);
    EXPECT_EQ(Line(0), "Please reload Z-Aduv again.");
    EXPECT_EQ(Colour(0), 12);
}

struct CornerCase {
    int color;          // the board's orientation
    int x, y;           // a corner pixel of the right half's hot area
    const char *square; // the square read there
    int piece;          // the piece standing on it
};

const CornerCase kCorners[] = {
    {1, 321, 71, "A9", 6},   {1, 618, 71, "I9", 7},  {1, 321, 381, "A0", 22},
    {1, 618, 381, "I0", 23}, {0, 321, 71, "I0", 23}, {0, 618, 71, "A0", 22},
    {0, 321, 381, "I9", 7},  {0, 618, 381, "A9", 6},
};

TEST_F(Play, TheHotAreasEdgesReadTheSquaresOfTheGrid) {
    for (const CornerCase &c : kCorners) {
        for (GAME *g : game)
            if (g && g->use) FreeGame(g);
        GAME *gp = NewLocalGame();
        gp->color = (int8_t)c.color;
        ShowGame(gp);
        putpixel(c.x, c.y, 5); // not the board's colour: a press there may pick a piece up
        int picked = -1, from = -1;
        Run("move " + std::to_string(c.x) + " " + std::to_string(c.y) + "\ndown 1\nup\n",
            [&](int poll) {
                if (poll == 2) {
                    picked = user_pce;
                    from = x_old;
                }
            });
        const std::string why = std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(picked, c.piece) << why;
        EXPECT_EQ(from, At(gp, c.square).x - 16) << why;
        EXPECT_EQ(gp->hand_no, 0) << why; // put down where it was: no move
        EXPECT_EQ(user_x0, -1) << why;
    }
}

// Ways a drag can lose its press: the piece goes back and the screen is as before the drag.
struct LostCase {
    const char *name;
    const char *during; // script commands while the cannon is held
    bool lose_press;    // the hot area lets the press go after poll 3, freeing the pointer
};

const LostCase kLost[] = {
    {"pointer pulled far below the board", "move 470 470\nmove 700 479\n", false},
    {"a key typed while the button is held", "key 0x1E61\n", false},
    {"the hot area let the press go, the pointer then left the board", "move 600 432\n", true},
};

TEST_F(Play, APieceWhosePressIsLostGoesBack) {
    for (const LostCase &c : kLost) {
        for (GAME *g : game)
            if (g && g->use) FreeGame(g);
        GAME *gp = NewLocalGame();
        const std::vector<uint8_t> before = Screen();
        int kept_y = -1;
        Run(MoveTo(gp, "H2") + "down 1\n" + MoveTo(gp, "H4") + c.during + "up\n", [&](int poll) {
            if (poll == 3 && c.lose_press) {
                AsciiButton(&board_but[1], 0); // what the hot area does when it is left
                pressed = 0;
                SetFullRange();
            }
            if (poll == 4) kept_y = mouse_y;
        });
        EXPECT_EQ(gp->hand_no, 0) << c.name;
        EXPECT_EQ(gp->state[Sq("H2")], 27) << c.name;
        EXPECT_EQ(user_x0, -1) << c.name;
        EXPECT_EQ(user_click, 0) << c.name;
        EXPECT_LE(kept_y, 381) << c.name; // the piece never leaves the hot area
        EXPECT_EQ(Differ(before, Screen()), "") << c.name;
    }
}

// The opponent's move arrives while the user, playing black, carries a piece over the board.
struct ArrivingCase {
    const char *held, *to; // the piece carried and where it is put down
    const char *arrives;   // the opponent's move, in the server's text
    const char *sent;      // what reaches the server
    int piece_at_to;       // what then stands on the target
    const char *why;
};

const ArrivingCase kArriving[] = {
    {"H9", "G7", "H2-E2", "H9-G7 12\n", 9, "the piece stays in hand and its move is made"},
    {"H9", "G7", "H2-H9", "", 0, "the cannon took the piece in hand: the drop is refused"},
};

TEST_F(Play, APieceInHandStaysThereWhileTheOpponentsMoveArrives) {
    for (const ArrivingCase &c : kArriving) {
        GAME *gp = PlayedGame(0);
        int in_hand = -1;
        Run(MoveTo(gp, c.held) + "down 1\n" + MoveTo(gp, "F6") + MoveTo(gp, c.to) + "up\n",
            [&](int poll) {
                if (poll == 3) XQNTMove(gp, c.arrives);
                if (poll == 4) in_hand = user_pce;
            });
        EXPECT_EQ(in_hand, 9) << c.why;
        EXPECT_EQ(Sent(), c.sent) << c.why;
        EXPECT_EQ(gp->state[Sq(c.to)], c.piece_at_to) << c.why;
        EXPECT_EQ(user_x0, -1) << c.why;
        std::vector<uint8_t> after = Screen();
        ShowGame(gp);
        EXPECT_EQ(Differ(after, Screen(), 320, 78, 615, 377), "")
            << c.why << ": the board shows the game as it stands";
    }
}

// Premoves: the user plays black; before red moves, the black horse is dropped from H9 on
// G7. The move waits, marked on both squares, until red's move line comes.
struct PremoveCase {
    const char *name;
    bool on;             // the premove setting
    std::string then;    // commands after the premove, before red moves
    const char *arrives; // red's move
    const char *sent;    // what reaches the server
    const char *word;    // the line said about the premove ("" none)
};

TEST_F(Play, APremoveIsSentAtTheOpponentsMoveOrDropped) {
    const Point click = {400, 250}; // an empty point of the board
    const std::string right_click =
        "click " + std::to_string(click.x) + " " + std::to_string(click.y) + " 2\n";
    const PremoveCase cases[] = {
        {"sent at once", true, "", "H2-E2", "H9-G7 12\n", ""},
        {"the horse was taken", true, "", "H2-H9", "", "Premove H9-G7 dropped: not legal now"},
        {"a right click cancels it", true, right_click, "H2-E2", "", "Premove cancelled."},
        {"Esc cancels it", true, "key 0x011B\n", "H2-E2", "", "Premove cancelled."},
        {"a second takes its place", true, "", "H2-E2", "B9-C7 12\n", ""},
        {"premoves turned off", false, "", "H2-E2", "", ""},
    };
    int corners = 0;
    for (int r = 0; r < 30; r++) corners += 2 * curmask_left[r];
    for (const PremoveCase &c : cases) {
        play_settings.premove = c.on;
        GAME *gp = PlayedGame(0);
        const bool second = std::string(c.name) == "a second takes its place";
        Run(Drag(gp, "H9", "G7") + (second ? Drag(gp, "B9", "C7") : ""));
        EXPECT_EQ(Sent(), "") << c.name;
        EXPECT_EQ(gp->state[Sq("H9")], 9) << c.name; // the board stays as the server has it
        EXPECT_EQ(premove_gp, c.on ? gp : nullptr) << c.name;
        if (c.on) {
            // Marked on both squares (the second premove's only).
            for (const char *sq : {second ? "B9" : "H9", second ? "C7" : "G7"})
                EXPECT_EQ(CountAround(At(gp, sq), 11), corners) << c.name << " " << sq;
        }
        if (!c.then.empty()) Run(c.then);
        const std::string line =
            std::string("Game 12 alice vs bob 1 ") + c.arrives + " 590 600 0 1500 1600 0";
        std::vector<char> text(line.begin(), line.end());
        text.push_back(0);
        DealGame(text.data());
        EXPECT_EQ(Sent(), c.sent) << c.name;
        EXPECT_EQ(premove_gp, nullptr) << c.name;
        bool said = false;
        for (int k = 0; k < 4; k++) said = said || (c.word[0] && Line(k) == c.word);
        EXPECT_EQ(said, c.word[0] != 0) << c.name;
        // No premove mark is left on the board.
        EXPECT_EQ(CountColour11(), 0) << c.name;
    }
    play_settings.premove = 1;
}

TEST_F(Play, AGameFreedUnderADragLeavesNothingDrawn) {
    // The same release of the game, once without and once with a piece in hand.
    GAME *gp = NewLocalGame();
    FreeGame(gp);
    const std::vector<uint8_t> freed = Screen();
    gp = NewLocalGame();
    GAME *freed_gp = nullptr;
    Run(MoveTo(gp, "H2") + "down 1\n" + MoveTo(gp, "E3") + MoveTo(gp, "E2") + "up\n",
        [&](int poll) {
            if (poll == 3) {
                freed_gp = gp;
                FreeGame(gp);
            }
        });
    ASSERT_NE(freed_gp, nullptr);
    EXPECT_EQ(user_x0, -1);
    EXPECT_EQ(usermove_gp, nullptr);
    EXPECT_EQ(Differ(freed, Screen()), "");
}

TEST_F(Play, AGameHiddenUnderADragGivesItsHalfToTheNewGame) {
    GAME *right = NewLocalGame();
    right->color = 0; // turned: its board looks unlike the new game's
    ShowGame(right);
    NewLocalGame(); // the left half
    GAME *arrived = nullptr;
    Run(MoveTo(right, "H2") + "down 1\n" + MoveTo(right, "E3") + MoveTo(right, "E2") + "up\n",
        [&](int poll) {
            if (poll == 3) arrived = CreateEditGame(1); // takes the right half
        });
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->use, 2);
    EXPECT_EQ(right->use, 1);
    EXPECT_EQ(right->hand_no, 0);
    EXPECT_EQ(arrived->hand_no, 0);
    EXPECT_EQ(user_x0, -1);
    std::vector<uint8_t> after = Screen();
    ShowGame(arrived);
    EXPECT_EQ(Differ(after, Screen()), "") << "the right half shows the new game whole";
}

} // namespace
