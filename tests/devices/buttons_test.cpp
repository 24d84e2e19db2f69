// The input wait and the button logic, driven by the headless platform's event script.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "chinesetext/prompt.h"
#include "common/child_process.h"
#include "common/event_script.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/platform.h"

namespace {

int actions = 0;      // actions run by the test buttons
int action_code = -1; // the held button's pressed as its action saw it
ASCIIBUTTON *acting = nullptr;

void Act() {
    actions++;
    action_code = acting ? acting->pressed : -1;
}

std::string Lines(const std::vector<std::string> &commands) {
    std::string s;
    for (const auto &c : commands) s += c + "\n";
    return s;
}

// Gives each test a known frame and input state. Tests that loop over cases call SetUp again by
// hand, because the button logic keeps its state in globals such as pressed, asc_button and
// input_key, which one case would otherwise hand to the next.
class ButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(plat::frame, 6, sizeof plat::frame);
        Setwritemode(0);
        MouseReset();
        SetFullRange();
        pressed = 0;
        asc_button = nullptr;
        input_key = 0;
        mouse_clock = 0;
        ET_POS = 0;
        network_f = nullptr;
        actions = 0;
        action_code = -1;
        // In key, 0x1 accepts the left button, 0x11 the right one too and 0x111 also both
        // together, so this button turns both at once away. The 0 before Act is now: the action
        // waits for the release.
        but = ASCIIBUTTON{100, 100, 155, 130, "Yes", 1, 0, 0x11, 0, Act, 14, 7};
        acting = &but;
    }
    // Loading an empty script drops events the test left unread, so they cannot reach the next
    // one.
    void TearDown() override { ASSERT_EQ(LoadEvents(""), ""); }

    struct Poll {
        unsigned key; // input_key after the poll (and the button logic)
        int result;   // what Inside or Click answered (0 when the event was not offered)
        int face;     // the pixel inside the top-left bevel
    };
    // Runs one poll per command, offering mouse events to the button as the loops do.
    std::vector<Poll> Run(const std::vector<std::string> &commands, bool click = false) {
        AsciiButton(&but, 0);
        EXPECT_EQ(LoadEvents(Lines(commands)), "");
        std::vector<Poll> polls;
        for (size_t i = 0; i < commands.size(); i++) {
            GetInput();
            int r = 0;
            // A release polls as input_key 0 while pressed is still set, so both are tested; codes
            // above kMouseCodeMax are keys and are kept from the button.
            if ((pressed || input_key) && input_key <= kMouseCodeMax)
                r = click ? Click(&but) : Inside(&but);
            // One poll takes one command, so polls[i] belongs to commands[i]. The face pixel reads
            // 15 when raised and 8 when sunken.
            polls.push_back({input_key, r, getpixel(but.x1 + 1, but.y1 + 1)});
        }
        return polls;
    }

    ASCIIBUTTON but{};
};

// A key fills ascii with its low byte and scan with the high byte left in place: 0x1559 gives 0x59
// and 0x1500. The cases also fix the mouse codes: 1 left, 2 right, 4 for both or for one with
// Shift or Ctrl, and 0 after a release.
TEST_F(ButtonTest, GetInputReportsKeysAndButtonStates) {
    struct Case {
        std::vector<std::string> commands;
        unsigned key, ascii, scan;
    };
    const Case cases[] = {
        {{"key 0x1559"}, 0x1559, 0x59, 0x1500},
        {{"move 10 10", "down 1"}, 1, 0, 0},
        {{"down 2"}, 2, 0, 0},
        {{"down 3"}, 4, 0, 0},                // both buttons
        {{"shift 4", "down 1"}, 4, 0, 0},     // one button with Ctrl
        {{"shift 2", "down 2"}, 4, 0, 0},     // one button with Shift
        {{"down 1", "key 0x1e61"}, 50, 0, 0}, // a key while a button is down
        {{"down 1", "up"}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(LoadEvents(Lines(c.commands)), "");
        for (size_t i = 0; i < c.commands.size(); i++) GetInput();
        EXPECT_EQ(input_key, c.key) << c.commands.back();
        EXPECT_EQ(ascii, c.ascii) << c.commands.back();
        EXPECT_EQ(scan, c.scan) << c.commands.back();
    }
}

TEST_F(ButtonTest, LastKeyKeepsTheLastNonZeroInput) {
    ASSERT_EQ(LoadEvents("key 0x1e61\nmove 5 5\n"), "");
    GetInput();
    GetInput();
    EXPECT_EQ(input_key, 0u);
    EXPECT_EQ(last_key, 0x1e61u);
}

// GetInput itself writes the 4 into the button that asc_button points to; neither Inside nor Click
// is called.
TEST_F(ButtonTest, BothButtonsMarkTheHeldButton) {
    ASCIIBUTTON held = but;
    held.pressed = 1;
    asc_button = &held;
    ASSERT_EQ(LoadEvents("down 3\n"), "");
    GetInput();
    EXPECT_EQ(input_key, 4u);
    EXPECT_EQ(held.pressed, 4);
    // held is a local, so the global must let go of it before it goes out of scope.
    asc_button = nullptr;
}

// Inside answers 1 for a press or release it has dealt with, and -1 while the button stays held or
// when the press is called off; 0 follows once the press is over. Pressing and moving off gives 1,
// -1, 0 with the face going 8, 15, 15, and no action runs, so action_code stays -1.
TEST_F(ButtonTest, PressReleaseAndMovingOff) {
    struct Case {
        const char *name;
        int key;
        std::vector<std::string> commands;            // after "move 120 110"
        std::vector<std::pair<int, int>> result_face; // per command: result, face
        int actions, code, beeps;
    };
    const Case cases[] = {
        {"left click", 0x11, {"down 1", "up"}, {{1, 8}, {1, 15}}, 1, 1, 0},
        {"right click", 0x11, {"down 2", "up"}, {{1, 8}, {1, 15}}, 1, 2, 0},
        {"held still", 0x11, {"down 1", "down 1", "up"}, {{1, 8}, {-1, 8}, {1, 15}}, 1, 1, 0},
        {"moved off",
         0x11,
         {"down 1", "move 200 200", "up"},
         {{1, 8}, {-1, 15}, {0, 15}},
         0,
         -1,
         0},
        {"unaccepted code", 0x1, {"down 2", "up"}, {{1, 15}, {0, 15}}, 0, -1, 1},
        {"both added", 0x11, {"down 1", "down 3", "up"}, {{1, 8}, {-1, 15}, {0, 15}}, 0, -1, 1},
    };
    for (const Case &c : cases) {
        SetUp();
        but.key = c.key;
        std::vector<std::string> commands = {"move 120 110"};
        commands.insert(commands.end(), c.commands.begin(), c.commands.end());
        // beep_count runs on across cases, so only the difference belongs to this one.
        const int beeps = plat::beep_count;
        std::vector<Poll> polls = Run(commands);
        // polls[0] is the move onto the button, hence the offset of one.
        for (size_t i = 0; i < c.result_face.size(); i++) {
            EXPECT_EQ(polls[i + 1].result, c.result_face[i].first) << c.name << " poll " << i;
            EXPECT_EQ(polls[i + 1].face, c.result_face[i].second) << c.name << " poll " << i;
        }
        EXPECT_EQ(actions, c.actions) << c.name;
        EXPECT_EQ(action_code, c.code) << c.name;
        EXPECT_EQ(plat::beep_count - beeps, c.beeps) << c.name;
        EXPECT_EQ(but.pressed, 0) << c.name;
        EXPECT_EQ(pressed, 0) << c.name;
        EXPECT_EQ(asc_button, nullptr) << c.name;
    }
}

// With now set, the action does not wait for the release. The pointer is confined to the box while
// the button is down, so the move to 300,300 ends at the corner 155,130.
TEST_F(ButtonTest, ActionAtPressConfinesThePointerUntilTheRelease) {
    but.now = 1;
    but.key = 0x1;
    std::vector<Poll> polls = Run({"move 120 110", "down 1", "move 300 300", "up"});
    EXPECT_EQ(actions, 3); // at the press, at the held poll and at the release
    EXPECT_EQ(polls[2].result, 1);
    int x = 0, y = 0;
    GetXY(&x, &y);
    EXPECT_EQ(x, 155); // the move was held inside the button
    EXPECT_EQ(y, 130);
    EXPECT_EQ(but.pressed, 0);
    ASSERT_EQ(LoadEvents("move 300 300\n"), ""); // the release freed the pointer
    GetInput();
    GetXY(&x, &y);
    EXPECT_EQ(x, 300);
}

// The gaps between steps shrink: 5, 4, 3, 2, 1 and 1 ticks. inc_dec is 0 on polls where no step is
// due, so a non-zero value marks a step, which is logged with its tick.
TEST_F(ButtonTest, StepButtonRepeatsAfter0_5_9_12_14_15_16Ticks) {
    but.now = 1;
    but.key = 0x111;
    but.f = [] { IncDec(); };
    ASSERT_EQ(LoadEvents("move 120 110\ndown 1\nwait 18\nup\n"), "");
    std::vector<long> steps;
    bool seen_press = false;
    for (int guard = 0; guard < 100000; guard++) {
        GetInput();
        if ((pressed || input_key) && input_key <= kMouseCodeMax) Inside(&but);
        if (inc_dec != 0) {
            EXPECT_EQ(inc_dec, 1);
            steps.push_back(plat::Ticks());
        }
        // input_key is 0 before the press as well, so the loop may stop on 0 only once a press has
        // been seen.
        seen_press |= input_key != 0;
        if (seen_press && input_key == 0) break;
    }
    ASSERT_GE(steps.size(), 7u);
    const long expected[] = {0, 5, 9, 12, 14, 15, 16};
    for (size_t i = 0; i < 7; i++) EXPECT_EQ(steps[i] - steps[0], expected[i]) << i;
    EXPECT_EQ(mouse_clock, 0); // the release ended the repeats
}

// Left steps by 1, right by -1 and both together by 2; the third case needs key 0x111, since 0x11
// would turn it away. The release puts inc_dec back to 0.
TEST_F(ButtonTest, StepButtonDirectionFollowsTheMouseButton) {
    const std::pair<const char *, int> cases[] = {{"down 1", 1}, {"down 2", -1}, {"down 3", 2}};
    for (auto [command, step] : cases) {
        SetUp();
        but.now = 1;
        but.key = 0x111;
        but.f = [] { IncDec(); };
        ASSERT_EQ(LoadEvents(std::string("move 120 110\n") + command + "\nup\n"), "");
        GetInput();
        GetInput();
        Inside(&but);
        EXPECT_EQ(inc_dec, step) << command;
        GetInput();
        Inside(&but);
        EXPECT_EQ(inc_dec, 0) << command;
    }
}

TEST_F(ButtonTest, HeldButtonDoesNotSpin) {
    ASSERT_EQ(LoadEvents("move 120 110\ndown 1\nwait 9\nup\n"), "");
    GetInput();
    long polls = 0;
    do {
        GetInput();
        polls++;
    } while (input_key != 0 && polls < 1000000);
    // About 500 ms held: each poll yields a millisecond or so, never a busy loop.
    EXPECT_LT(polls, 5000);
    EXPECT_GT(polls, 9);
}

// A quit button differs from an ordinary one: its pressed keeps the mouse code after the release,
// so the caller can tell which button closed the window. The results run 0 for the move, -1 at the
// press and 1 at the release.
TEST_F(ButtonTest, QuitButtonKeepsTheMouseButtonThatClosedIt) {
    const std::pair<const char *, int> cases[] = {{"down 1", 1}, {"down 2", 2}, {"down 3", 4}};
    for (auto [command, code] : cases) {
        SetUp();
        DisplayWindow(1, 100, 100, 400, 300, "Title", 7);
        EXPECT_EQ(QUIT_BUT.x1, 106);
        EXPECT_EQ(QUIT_BUT.y1, 107);
        EXPECT_EQ(QUIT_BUT.x2, 128);
        EXPECT_EQ(QUIT_BUT.y2, 129);
        ASSERT_EQ(LoadEvents(std::string("move 115 115\n") + command + "\nup\n"), "");
        std::vector<int> results;
        for (int i = 0; i < 3; i++) {
            GetInput();
            results.push_back(pressed || input_key ? Click(&QUIT_BUT) : 0);
        }
        EXPECT_EQ(results, (std::vector<int>{0, -1, 1})) << command;
        EXPECT_EQ(QUIT_BUT.pressed, code) << command;
        EXPECT_EQ(asc_button, nullptr);
    }
    // QUIT_BUT is a global that SetUp does not touch, so the code left in it is cleared by hand.
    QUIT_BUT.pressed = 0;
}

TEST_F(ButtonTest, ClickOnAnOrdinaryButtonClearsItsState) {
    but.f = nullptr; // Click needs no action
    std::vector<Poll> polls = Run({"move 120 110", "down 2", "up"}, true);
    EXPECT_EQ(polls[1].result, -1);
    EXPECT_EQ(polls[1].face, 8);
    EXPECT_EQ(polls[2].result, 1);
    EXPECT_EQ(polls[2].face, 15);
    EXPECT_EQ(but.pressed, 0);
}

// Drawing shifts the button's own coordinates by ET_POS: 461 - 55 = 406 and 479 - 55 = 424. A
// second draw must leave them there, or each repaint would move the button further up. The click
// afterwards shows that the hit test uses the new place.
TEST_F(ButtonTest, EtMovesBottomButtonsUpOnce) {
    ET_POS = 55;
    but = ASCIIBUTTON{600, 461, 639, 479, "A", 1, 0, 0x1, 0, Act, 14, 7};
    AsciiButton(&but, 0);
    EXPECT_EQ(but.y1, 406);
    EXPECT_EQ(but.y2, 424);
    EXPECT_EQ(getpixel(601, 407), 15); // drawn at the new place
    EXPECT_EQ(getpixel(601, 462), 6);  // nothing at the old one
    AsciiButton(&but, 0);
    EXPECT_EQ(but.y1, 406);
    Run({"move 610 410", "down 1", "up"});
    EXPECT_EQ(actions, 1);
}

// The second click counts within one pixel either way: 101,99 does, 102,100 and 100,98 do not. A
// 7-tick wait spoils it, whether before the press or while the button is down.
TEST_F(ButtonTest, DoubleClickNeedsAQuickSecondClickInPlace) {
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"click 100 100"}, 1},
        {{"click 101 99"}, 1},
        {{"click 102 100"}, 0},
        {{"click 100 98"}, 0},
        {{"wait 7", "click 100 100"}, 0},
        {{"down 1", "wait 7", "up"}, 0},
        {{"key 0x1e61"}, 0},
    };
    for (const auto &[commands, expected] : cases) {
        std::vector<std::string> all = {"move 100 100"};
        all.insert(all.end(), commands.begin(), commands.end());
        all.push_back("wait 2"); // nothing after the case
        ASSERT_EQ(LoadEvents(Lines(all)), "");
        // Takes the move alone, so that the pointer rests at 100,100; the rest of the script is
        // left to DoubleClick.
        GetInput();
        EXPECT_EQ(DoubleClick(), expected) << commands.front();
    }
}

// press also takes special values: -2 draws a track that a plain 0 leaves undrawn, and -1 gives
// the empty track; neither marks the button as pressed. show 2 puts the bevel one pixel further
// in, and show 0 draws nothing yet still takes the pressed state.
TEST_F(ButtonTest, BevelsAndTheTrack) {
    struct Case {
        const char *name;
        int show, press;
        std::vector<std::pair<std::pair<int, int>, int>> pixels; // offsets from x1, y1: colour
        int pressed_after;
    };
    // Box 100,100 - 155,130: x2 - 1 = +54, y2 - 1 = +29.
    const Case cases[] = {
        {"raised", 1, 0, {{{0, 0}, 0}, {{1, 1}, 15}, {{54, 29}, 8}, {{53, 28}, 8}, {{3, 3}, 7}}, 0},
        {"sunken", 1, 1, {{{0, 0}, 0}, {{1, 1}, 8}, {{54, 29}, 15}, {{53, 28}, 7}}, 1},
        {"scroll box pressed", 2, 1, {{{1, 1}, 7}, {{2, 2}, 8}, {{53, 28}, 8}, {{3, 3}, 7}}, 1},
        {"track on request", 3, -2, {{{1, 1}, 8}, {{54, 29}, 15}}, 0},
        {"track not drawn", 3, 0, {{{1, 1}, 6}, {{0, 0}, 6}}, 0},
        {"hot area never drawn", 0, 1, {{{1, 1}, 6}, {{0, 0}, 6}}, 1},
        {"empty track", 1, -1, {{{1, 0}, 0}, {{54, 0}, 15}, {{2, 0}, 7}, {{0, 0}, 6}}, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        but.show = (char)c.show;
        AsciiButton(&but, c.press);
        for (const auto &[at, colour] : c.pixels)
            EXPECT_EQ(getpixel(100 + at.first, 100 + at.second), colour)
                << c.name << " at +" << at.first << ",+" << at.second;
        EXPECT_EQ(but.pressed, c.pressed_after) << c.name;
        EXPECT_EQ(asc_button, c.pressed_after ? &but : nullptr) << c.name;
        asc_button = nullptr;
    }
}

// The pixels of colour c in the box.
std::set<std::pair<int, int>> Colour(int c, int x1, int y1, int x2, int y2) {
    std::set<std::pair<int, int>> s;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (plat::frame[y][x] == c) s.insert({x, y});
    return s;
}

// Draws the label through the button, then alone at the place worked out from the 55 by 30 box,
// and compares the pixels. "AB@" is 24 wide, so x is 100 + 15 + 1 = 116 and y is 107; a non-zero
// press adds 1 to both. With show -1 the letters stand one above the other: two take 32 rows, so
// they start at y 100 and 116.
TEST_F(ButtonTest, LabelsAreCentredAndMoveWhenPressed) {
    struct Case {
        const char *label;
        int show, press;
    };
    // Labels of glyphs that every build of the character set has.
    const Case cases[] = {{"AB@", 1, 0}, {"AB@", 1, 1}, {"A", 1, 0},
                          {"A", 1, 4},   {"AB", -1, 0}, {"AB", -1, 1}};
    for (const Case &c : cases) {
        SetUp();
        but.s = c.label;
        but.show = (char)c.show;
        AsciiButton(&but, c.press);
        auto drawn = Colour(14, 101, 101, 154, 129);
        asc_button = nullptr;
        // The same label drawn alone where the rules put it.
        std::memset(plat::frame, 7, sizeof plat::frame);
        const int d = c.press ? 1 : 0, n = (int)std::strlen(c.label);
        Setcolor(14);
        if (c.show == -1) {
            for (int i = 0; i < n; i++)
                Draw8x16(c.label[i], 100 + d + (55 - 8) / 2 + 1,
                         100 + d + (30 - 16 * n) / 2 + 1 + 16 * i);
        } else if (n == 1) {
            Draw8x16(c.label[0], 100 + d + (55 - 8) / 2 + 1, 100 + d + (30 - 16) / 2 + 1);
        } else {
            ShowString(100 + d + (55 - 8 * n) / 2 + 1, 100 + d + (30 - 16) / 2, c.label, 14);
        }
        auto expected = Colour(14, 101, 101, 154, 129);
        // Two empty sets would compare equal, so the reference must have pixels.
        EXPECT_FALSE(expected.empty()) << c.label;
        EXPECT_EQ(drawn, expected) << c.label << " show " << c.show << " press " << c.press;
    }
}

TEST_F(ButtonTest, SingleCharacterLabelHasABlackShadow) {
    but.s = "A";
    AsciiButton(&but, 0);
    // Shadow pixels: one right and down of each glyph pixel, where the glyph is not.
    auto glyph = Colour(14, 101, 101, 154, 129);
    ASSERT_FALSE(glyph.empty());
    int candidates = 0, shadows = 0;
    for (auto [x, y] : glyph)
        if (!glyph.count({x + 1, y + 1})) {
            candidates++;
            shadows += getpixel(x + 1, y + 1) == 0;
        }
    // With no candidates the next check would hold as 0 to 0 and prove nothing.
    EXPECT_GT(candidates, 0);
    EXPECT_EQ(shadows, candidates);
}

TEST_F(ButtonTest, DisplayWindowFrameTitleAndBody) {
    DisplayWindow(1, 50, 60, 450, 300, "AB@A", 3);
    EXPECT_EQ(getpixel(50, 60), 0);    // outline
    EXPECT_EQ(getpixel(51, 200), 15);  // white edge
    EXPECT_EQ(getpixel(445, 200), 15); // inner white edge x2 - 5
    EXPECT_EQ(getpixel(53, 200), 7);   // light grey outlines
    EXPECT_EQ(getpixel(54, 200), 7);
    EXPECT_EQ(getpixel(55, 200), 8);  // dark grey between
    EXPECT_EQ(getpixel(200, 200), 3); // body
    EXPECT_EQ(getpixel(440, 80), 1);  // title bar
    EXPECT_EQ(getpixel(440, 90), 3);  // below it, the body
    EXPECT_EQ(getpixel(57, 68), 15);  // QUIT_BUT drawn raised at the bar's left end
    // The title in white, centred.
    const int tx = 50 + 6 + (400 - 13 - 32) / 2;
    // tx is 56 + 355 / 2 = 233 for the 32-pixel title. The compared area reaches 8 pixels to its
    // left and 16 past its right end, so a title off its place shows as a difference.
    auto drawn = Colour(15, tx - 8, 70, tx + 48, 86);
    std::memset(plat::frame, 1, sizeof plat::frame);
    ShowString(tx, 70, "AB@A", 15);
    EXPECT_EQ(drawn, Colour(15, tx - 8, 70, tx + 48, 86));
    EXPECT_FALSE(drawn.empty());
}

TEST_F(ButtonTest, PreShowTakesTheScreenAboveTheInputLine) {
    // Set beforehand, so that the zeros checked after PreShow prove that it dropped the pending
    // input.
    input_key = 0x1e61;
    pressed = 1;
    PreShow("AB", 3);
    EXPECT_EQ(input_key, 0u);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(getpixel(0, 0), 0);     // the window's outline
    EXPECT_EQ(getpixel(300, 200), 3); // its body
    EXPECT_EQ(getpixel(300, 470), 0); // below it cleared
    EXPECT_EQ(getpixel(639, 479), 0);
    EXPECT_STREQ(prompt_mark, "Input line:");
    EXPECT_EQ(QUIT_BUT.x1, 6);
    EXPECT_EQ(QUIT_BUT.y1, 7);
    EXPECT_EQ(getpixel(7, 8), 15); // drawn raised
}

TEST_F(ButtonTest, ScrollUpDownIsExactToThePixel) {
    // One row further changes the colour by 3 and four rows by 12, modulo 16, so a scroll that is
    // off by a single row is noticed.
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) plat::frame[y][x] = (uint8_t)((x * 7 + y * 3) % 16);
    auto at = [](int x, int y) { return (x * 7 + y * 3) % 16; };
    // Moving up by 4 within y 10 to 30 fills rows 10 to 25 from rows 14 to 29; rows 26 to 30 keep
    // their pixels.
    ScrollUpDown(3, 10, 12, 30, 4, -1);
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 20; x++) {
            int want = at(x, y);
            if (x >= 3 && x <= 12 && y >= 10 && y <= 25) want = at(x, y + 4);
            ASSERT_EQ(getpixel(x, y), want) << "up " << x << "," << y;
        }
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) plat::frame[y][x] = (uint8_t)at(x, y);
    // Moving down fills rows 15 to 30 from rows 11 to 26, and rows 10 to 14 stay as they were.
    ScrollUpDown(3, 10, 12, 30, 4, 1);
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 20; x++) {
            int want = at(x, y);
            if (x >= 3 && x <= 12 && y >= 15 && y <= 30) want = at(x, y - 4);
            ASSERT_EQ(getpixel(x, y), want) << "down " << x << "," << y;
        }
}

TEST_F(ButtonTest, BrokenButtonsStopTheProgram) {
    // Such a button ends the program with a message, so the calls run in a child process and the
    // message is looked for in its output.
    ChildResult r = RunInChild([] { AsciiButton(nullptr, 0); });
    EXPECT_NE(r.out.find("AsciiButton Bug"), std::string::npos) << r.out;
    r = RunInChild([] {
        // The box covers the whole screen, so the pointer is inside it wherever it rests; with now
        // 1 the press itself calls for the missing action.
        static ASCIIBUTTON b{0, 0, 639, 479, "", 0, 0, 0x1, 1, nullptr, 0, 0};
        input_key = 1;
        Inside(&b);
    });
    EXPECT_NE(r.out.find("Null Button pointer in Inside()"), std::string::npos) << r.out;
}

} // namespace
