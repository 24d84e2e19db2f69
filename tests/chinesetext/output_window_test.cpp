// The output history and its window: cutting, storing, drawing beside the boards, paging,
// copying and pasting, the full-width view.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "chinesetext/prompt.h"
#include "common/event_script.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

namespace {

using Frame = std::vector<uint8_t>;

Frame Snap() {
    return Frame(&plat::frame[0][0], &plat::frame[0][0] + sizeof plat::frame);
}

// The rows y1..y2 of a frame.
Frame Rows(const Frame &f, int y1, int y2) {
    return Frame(f.begin() + y1 * plat::kWidth, f.begin() + (y2 + 1) * plat::kWidth);
}

std::string Lines(const std::vector<std::string> &commands) {
    std::string s;
    for (const auto &c : commands) s += c + "\n";
    return s;
}

// Sets history line no to text in colour c.
void Put(int no, const std::string &text, int c = 7) {
    SCREEN &l = output_history[no];
    l = SCREEN{};
    std::memcpy(l.s, text.data(), text.size());
    l.c = (uint8_t)c;
    l.len = (uint16_t)text.size();
}

// A line of length n that differs from line to line, of glyphs every build of the character
// set has (and blanks, which are not drawn).
std::string Text(int no, int n) {
    std::string s;
    for (int j = 0; j < n; j++) s += "AB@ B"[(no * 7 + j) % 5];
    return s;
}

// Fills the whole history with lines of 60, 30 and 75 characters in changing colours.
void FillHistory() {
    for (int i = 0; i < kHistoryLines; i++) {
        static const int lengths[] = {60, 30, 75};
        Put(i, Text(i, lengths[i % 3]), 1 + i % 15);
    }
}

// A black screen with the shown boards painted in colour 6.
void PaintBoards(int flag) {
    std::memset(plat::frame, 0, sizeof plat::frame);
    for (int y = 0; y <= 381; y++) {
        if (flag == 3 || flag == 5) std::memset(&plat::frame[y][0], 6, 320);
        if (flag == 2 || flag == 5) std::memset(&plat::frame[y][320], 6, 320);
    }
}

// What the window must show, drawn straight from the rules of its geometry.
void DrawExpected(int flag) {
    PaintBoards(flag);
    for (int k = 0; k < OH; k++) {
        const SCREEN &l = output_history[oh - offset_oh - OH + k];
        std::string text(l.s, l.len);
        const int y = 16 * k;
        if (k >= 24 || flag == 0) {
            if (l.len > 0) ShowString(0, y, text.c_str(), l.c);
        } else if (flag == 3) {
            if (l.len > 40) ShowString(320, y, text.substr(40).c_str(), l.c);
        } else if (flag == 2) {
            if (l.len > 0) ShowString(0, y, text.substr(0, 40).c_str(), l.c);
        }
    }
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(plat::frame, 0, sizeof plat::frame);
        Setwritemode(0);
        MouseReset();
        SetFullRange();
        AllocateHistory();
        for (int i = 0; i <= kHistoryLines; i++) Put(i, "");
        oh = kHistoryLines;
        OH = 26;
        ET_POS = 0;
        offset_oh = 0;
        last_line_has_data = 0;
        no_echo_string = 0;
        screen_flag = 0;
        screen_flag_refresh = nullptr;
        show_listing_row = nullptr;
        show_zaduv_line = nullptr;
        show_remark_picture = nullptr;
        click_listing_row = nullptr;
        click_zaduv_line = nullptr;
        hide_boards = nullptr;
        restore_screen = nullptr;
        pressed = 0;
        asc_button = nullptr;
        input_key = 0;
        mouse_clock = 0;
        login = 0;
        network_status = 0;
        network_f = nullptr;
        std::memset(key_buf, ' ', 1024);
        key_buf[1024] = 0;
        input_cnt = 0;
        inp_x = 0;
        std::strcpy(prompt_mark, "AB@AB ");
        X1 = 72;
        INPUT_LEFT = 48;
        inp_y = 421;
        insert = 1;
    }
    void TearDown() override {
        network_f = nullptr;
        ASSERT_EQ(LoadEvents(""), "");
    }

    // Runs the commands one poll each, offering mouse events to the window's buttons.
    void Run(const std::vector<std::string> &commands) {
        ASSERT_EQ(LoadEvents(Lines(commands)), "");
        for (size_t i = 0; i < commands.size(); i++) {
            GetInput();
            if ((pressed || input_key) && input_key <= kMouseCodeMax) {
                ASCIIBUTTON *buttons[] = {&up_but, &down_but, &output_but};
                for (ASCIIBUTTON *b : buttons)
                    if (Inside(b) != 0) break;
            }
        }
    }

    static std::string Field() { return std::string(key_buf, 1024); }
};

// Keep first: copy_buf is still empty only before any copy of this program.
TEST_F(WindowTest, BothButtonsPasteTheDesktopClipboardWhenNothingWasCopied) {
    plat::SetClipboard("\xe4\xb8\xad\xe6\x96\x87 ok\n\xf0\x9f\x98\x80x"); // 中文 ok\n😀x
    std::memcpy(key_buf, "cmd", 3);
    input_cnt = inp_x = 3;
    Run({"move 80 40", "down 3", "up"});
    EXPECT_EQ(Field().substr(0, 12), "cmd\xa4\xa4\xa4\xe5 ok x"); // Big5; newline a blank
    EXPECT_EQ(input_cnt, 12);
    EXPECT_EQ(inp_x, 12);
}

TEST_F(WindowTest, InsertHistoryCutsWithoutSplittingCharacters) {
    std::string big5;
    for (int i = 0; i < 50; i++) big5 += "\xa4\x40";
    const struct {
        const char *name;
        std::string text;
        std::vector<int> pieces;
    } cases[] = {
        {"81 ASCII bytes", std::string(81, 'a'), {79, 2}},
        {"80 ASCII bytes", std::string(80, 'a'), {80}},
        {"100 bytes of Big5", big5, {78, 22}},
        {"nothing", "", {}},
        {"Big5 after 79 ASCII", std::string(79, 'a') + "\xa4\x40", {79, 2}},
        {"Big5 across byte 80", std::string(78, 'a') + "\xa4\x40" + "b", {78, 3}},
        {"200 ASCII bytes", std::string(200, 'x'), {79, 79, 42}},
    };
    for (const auto &c : cases) {
        SetUp();
        Put(499, "before");
        InsertHistory(c.text.c_str(), 11);
        const int n = (int)c.pieces.size();
        EXPECT_STREQ(output_history[499 - n].s, "before") << c.name;
        size_t at = 0;
        for (int j = 0; j < n; j++) {
            const SCREEN &l = output_history[500 - n + j];
            EXPECT_EQ(l.len, c.pieces[j]) << c.name << " piece " << j;
            EXPECT_EQ(std::string(l.s), c.text.substr(at, c.pieces[j])) << c.name;
            EXPECT_EQ(l.c, 11) << c.name;
            at += c.pieces[j];
        }
        EXPECT_EQ(at, c.text.size()) << c.name;
    }
}

TEST_F(WindowTest, ArgHisFormatsIntoTheHistory) {
    ArgHis(12, "Game %d of %s.", 7, "abc");
    EXPECT_STREQ(output_history[499].s, "Game 7 of abc.");
    EXPECT_EQ(output_history[499].c, 12);
}

TEST_F(WindowTest, WindowRowsFollowTheBoardHalves) {
    for (int oh_rows : {26, 24}) {
        for (int flag : {0, 3, 2, 5}) {
            SetUp();
            OH = oh_rows;
            ET_POS = oh_rows == 24 ? 55 : 0;
            FillHistory();
            screen_flag = flag;
            DrawExpected(flag);
            Frame expected = Snap();
            PaintBoards(flag);
            for (int y = 382; y <= 384; y++) { // the strips under the boards must be cleared
                if (flag == 3 || flag == 5) std::memset(&plat::frame[y][0], 9, 320);
                if (flag == 2 || flag == 5) std::memset(&plat::frame[y][320], 9, 320);
            }
            PrintString(2);
            EXPECT_EQ(Snap(), expected) << "OH " << oh_rows << " screen_flag " << flag;
        }
    }
}

TEST_F(WindowTest, LineBesideALeftBoardShowsFromColumn40) {
    screen_flag = 3;
    Put(474, Text(1, 30)); // row 0
    Put(475, Text(2, 60)); // row 1
    PaintBoards(3);
    PrintString(2);
    Frame drawn = Snap();
    PaintBoards(3);
    ShowString(320, 16, Text(2, 60).substr(40).c_str(), 7);
    EXPECT_EQ(Rows(drawn, 0, 31), Rows(Snap(), 0, 31));
}

TEST_F(WindowTest, ScrollingMatchesARedraw) {
    struct Step {
        const char *name;
        int offset;
        void (*act)();
    };
    const Step steps[] = {
        {"three lines added", 0,
         [] {
             InsertHistory(Text(1, 60).c_str(), 14);
             InsertHistory(Text(2, 30).c_str(), 3);
             InsertHistory(Text(3, 79).c_str(), 2);
         }},
        {"one line back", 5,
         [] {
             offset_oh++;
             PrintString(1);
         }},
        {"one line forward", 5,
         [] {
             offset_oh--;
             PrintString(-1);
         }},
    };
    for (int oh_rows : {26, 24}) {
        for (int flag : {0, 3, 2, 5}) {
            for (const Step &s : steps) {
                SetUp();
                OH = oh_rows;
                ET_POS = oh_rows == 24 ? 55 : 0;
                FillHistory();
                screen_flag = flag;
                offset_oh = s.offset;
                PaintBoards(flag);
                PrintString(2);
                s.act();
                Frame scrolled = Snap();
                PaintBoards(flag);
                PrintString(2);
                EXPECT_EQ(scrolled, Snap()) << s.name << ", OH " << oh_rows << ", flag " << flag;
            }
        }
    }
}

TEST_F(WindowTest, ScrolledBackViewStaysWhileLinesArrive) {
    FillHistory();
    offset_oh = 3;
    PrintString(2);
    Frame before = Snap();
    InsertHistory("new line", 7);
    EXPECT_EQ(offset_oh, 4);
    EXPECT_EQ(Snap(), before);
    EXPECT_STREQ(output_history[499].s, "new line");
    // At the oldest end the view cannot stay: the window scrolls and the offset stays at most.
    offset_oh = oh - OH;
    PrintString(2);
    InsertHistory("another", 7);
    EXPECT_EQ(offset_oh, oh - OH);
    Frame scrolled = Snap();
    PrintString(2);
    EXPECT_EQ(scrolled, Snap());
}

TEST_F(WindowTest, FinishedLineReplacesTheUnfinishedOne) {
    Put(499, "older");
    PrintString(2);
    InsertHistory("abc", 7);
    last_line_has_data = 1;
    InsertHistory("abcdef", 7);
    EXPECT_STREQ(output_history[499].s, "abcdef");
    EXPECT_STREQ(output_history[498].s, "older");
    EXPECT_EQ(last_line_has_data, 0);
    Frame drawn = Snap();
    std::memset(plat::frame, 0, sizeof plat::frame);
    PrintString(2);
    EXPECT_EQ(drawn, Snap());
    // A line that does not continue the unfinished one is a line of its own.
    last_line_has_data = 1;
    InsertHistory("xyz", 7);
    EXPECT_STREQ(output_history[499].s, "xyz");
    EXPECT_STREQ(output_history[498].s, "abcdef");
}

TEST_F(WindowTest, NoEchoStoresWithoutDrawing) {
    no_echo_string = 1;
    plat::ScriptForgetLines();
    ASSERT_EQ(LoadEvents("waitfor hello there\nkey 0x1e61\n"), "");
    InsertHistory("say hello there", 7);
    EXPECT_STREQ(output_history[499].s, "say hello there");
    EXPECT_EQ(Snap(), Frame(sizeof plat::frame, 0));
    GetInput(); // the stored line satisfies waitfor
    EXPECT_EQ(GetInput(), 0x1e61u);
}

TEST_F(WindowTest, OffsetIsClampedToTheHistory) {
    offset_oh = 600;
    PrintString(0);
    EXPECT_EQ(offset_oh, oh - OH);
}

TEST_F(WindowTest, StructuredLinesGoToTheirOwnDrawing) {
    static std::vector<std::pair<int, int>> listing, zaduv, remark;
    const struct {
        int oh_rows, flag;
        std::vector<std::pair<int, int>> at; // where the bottom row's line is drawn
    } cases[] = {{26, 0, {{0, 400}}},
                 {26, 5, {{0, 400}}},
                 {24, 3, {{320, 368}}},
                 {24, 2, {{0, 368}}},
                 {24, 5, {}}};
    for (const auto &c : cases) {
        for (uint16_t kind : {kListingRow, kZaduvLine, kRemarkPicture}) {
            SetUp();
            show_listing_row = [](int x, int y, const SCREEN *) { listing.push_back({x, y}); };
            show_zaduv_line = [](int x, int y, const SCREEN *) { zaduv.push_back({x, y}); };
            show_remark_picture = [](int x, int y, const SCREEN *) { remark.push_back({x, y}); };
            listing.clear();
            zaduv.clear();
            remark.clear();
            OH = c.oh_rows;
            screen_flag = c.flag;
            output_history[499].len = kind;
            PrintString(2);
            auto &calls = kind == kListingRow ? listing : kind == kZaduvLine ? zaduv : remark;
            EXPECT_EQ(calls, c.at) << "kind " << kind << " flag " << c.flag;
            EXPECT_EQ(listing.size() + zaduv.size() + remark.size(), c.at.size());
        }
    }
    SetUp(); // without the drawing routines such lines stay empty
    output_history[499].len = kListingRow;
    PrintString(2);
    EXPECT_EQ(Snap(), Frame(sizeof plat::frame, 0));
}

TEST_F(WindowTest, InverseOutputTwiceRestores) {
    FillHistory();
    PrintString(2);
    Frame before = Snap();
    InverseOutput(50, 40, 20);
    for (int x = 20; x <= 50; x++) {
        EXPECT_EQ(getpixel(x, 33), before[33 * 640 + x] ^ 15);
        EXPECT_EQ(getpixel(x, 47), before[47 * 640 + x] ^ 15);
    }
    EXPECT_EQ(getpixel(19, 40), before[40 * 640 + 19]);
    EXPECT_EQ(getpixel(30, 32), before[32 * 640 + 30]);
    EXPECT_EQ(getpixel(30, 48), before[48 * 640 + 30]);
    EXPECT_EQ(WriteMode(), 0);
    InverseOutput(20, 40, 50);
    EXPECT_EQ(Snap(), before);
}

TEST_F(WindowTest, ArrowsPageTheView) {
    const int m = kHistoryLines - 26;
    const struct {
        const char *arrow;
        const char *button;
        int from, to, prompt; // prompt colour after, -1 when nothing happens
    } cases[] = {
        {"up", "down 1", 0, 1, 15},      {"up", "down 2", 0, 25, 15},
        {"up", "down 3", 0, m, 15},      {"up", "down 1", m, m, -1},
        {"up", "down 2", m - 10, m, 15}, {"down", "down 1", 5, 4, 15},
        {"down", "down 1", 1, 0, 2},     {"down", "down 2", 30, 5, 15},
        {"down", "down 2", 10, 0, 2},    {"down", "down 3", 100, 0, 2},
        {"down", "down 1", 0, 0, -1},
    };
    for (const auto &c : cases) {
        SetUp();
        FillHistory();
        offset_oh = c.from;
        PrintString(2);
        std::string at = std::string(c.arrow) == "up" ? "move 620 450" : "move 620 470";
        Run({at, c.button, "up"});
        EXPECT_EQ(offset_oh, c.to) << c.arrow << " " << c.button << " from " << c.from;
        Frame shown = Snap();
        if (c.prompt >= 0) {
            int prompt_pixels = 0, others = 0;
            for (int y = inp_y; y < inp_y + 16; y++)
                for (int x = 0; x < INPUT_LEFT; x++) {
                    prompt_pixels += getpixel(x, y) == c.prompt;
                    others += getpixel(x, y) != c.prompt && getpixel(x, y) != 0;
                }
            EXPECT_GT(prompt_pixels, 0) << c.arrow << " " << c.button << " from " << c.from;
            EXPECT_EQ(others, 0) << c.arrow << " " << c.button << " from " << c.from;
        }
        std::memset(plat::frame, 0, sizeof plat::frame);
        PrintString(2);
        EXPECT_EQ(Rows(shown, 0, 415), Rows(Snap(), 0, 415))
            << c.arrow << " " << c.button << " from " << c.from;
    }
}

// Counts polls made while the lines read are held (the network still served) and the largest
// inverted area seen.
int held_polls = 0;
size_t inverted_most = 0;
Frame selection_base;
void WatchSelection() {
    if (network_hold && network_status == 0) held_polls++;
    size_t n = 0;
    const uint8_t *now = &plat::frame[0][0];
    for (size_t i = 0; i < selection_base.size(); i++) n += now[i] != selection_base[i];
    inverted_most = std::max(inverted_most, n);
}

TEST_F(WindowTest, DraggingCopiesTheSpanIntoTheInputLine) {
    const std::string big5 = "ab\xa4\xa4\xa4\xe5"
                             "cd"; // ab中文cd
    const struct {
        const char *name;
        std::string line;
        std::vector<std::string> commands;
        std::string copied; // "" when nothing is copied (a beep)
        int y_after = -1;   // where the pointer was held, -1: not checked
    } cases[] = {
        {"left, 10 to 15",
         Text(1, 40),
         {"move 80 40", "down 1", "move 120 40", "up"},
         Text(1, 40).substr(10, 5)},
        {"left, back from 10 to 5",
         Text(1, 40),
         {"move 80 40", "down 1", "move 40 40", "up"},
         Text(1, 40).substr(5, 5)},
        {"right beyond column 6 after the prompt",
         "XQNT% look 12 and more",
         {"move 96 40", "down 2", "move 120 40", "up"},
         "look 12 a"},
        {"right before column 6 after the prompt",
         "XQNT% look 12 and more",
         {"move 24 40", "down 2", "move 120 40", "up"},
         "XQNT% look 12 a"},
        {"right on another line",
         Text(2, 40),
         {"move 96 40", "down 2", "move 120 40", "up"},
         Text(2, 40).substr(0, 15)},
        {"past the end of the line",
         "short line",
         {"move 16 40", "down 1", "move 300 40", "up"},
         "ort line"},
        {"snapped to whole characters",
         big5,
         {"move 20 40", "down 1", "move 44 40", "up"},
         "\xa4\xa4\xa4\xe5"},
        {"pointer held near the row",
         Text(3, 40),
         {"move 80 40", "down 1", "move 120 300", "up"},
         Text(3, 40).substr(10, 5),
         56},
        {"empty span", Text(1, 40), {"move 80 40", "down 1", "up"}, ""},
    };
    for (const auto &c : cases) {
        SetUp();
        plat::SetClipboard("untouched");
        Put(476, c.line); // window row 2, middle at y 40
        PrintString(2);
        selection_base = Snap();
        held_polls = 0;
        inverted_most = 0;
        network_f = WatchSelection;
        const int beeps = plat::beep_count;
        Run(c.commands);
        network_f = nullptr;
        EXPECT_EQ(Rows(Snap(), 0, 415), Rows(selection_base, 0, 415)) << c.name;
        EXPECT_GT(held_polls, 0) << c.name;
        EXPECT_EQ(network_status, 0) << c.name;
        EXPECT_EQ(network_hold, 0) << c.name;
        EXPECT_EQ(pressed, 0) << c.name;
        if (c.y_after >= 0) {
            int x = 0, y = 0;
            GetXY(&x, &y);
            EXPECT_EQ(y, c.y_after) << c.name;
        }
        if (c.copied.empty()) {
            EXPECT_EQ(plat::beep_count - beeps, 1) << c.name;
            EXPECT_EQ(Field(), std::string(1024, ' ')) << c.name;
            EXPECT_EQ(plat::GetClipboard(), "untouched") << c.name;
        } else {
            EXPECT_EQ(plat::beep_count, beeps) << c.name;
            EXPECT_EQ(Field().substr(0, c.copied.size() + 1), c.copied + " ") << c.name;
            EXPECT_EQ(input_cnt, (int)c.copied.size()) << c.name;
            EXPECT_EQ(plat::GetClipboard(), plat::Big5ToUtf8(c.copied)) << c.name;
            EXPECT_GE(inverted_most, 15 * 8 * (c.copied.size() - 1)) << c.name;
        }
    }
}

TEST_F(WindowTest, BothButtonsPasteTheLastCopyAgain) {
    Put(476, Text(1, 40));
    PrintString(2);
    Run({"move 80 40", "down 1", "move 120 40", "up"});
    const std::string copied = Text(1, 40).substr(10, 5);
    Run({"move 80 40", "down 3", "down 3", "up"});
    EXPECT_EQ(Field().substr(0, 11), copied + copied + " ");
    // Both buttons during a drag drop the selection and paste once.
    Run({"move 80 40", "down 1", "move 200 40", "down 3", "down 3", "up"});
    EXPECT_EQ(Field().substr(0, 16), copied + copied + copied + " ");
}

TEST_F(WindowTest, AnotherButtonDuringADragCopiesNothing) {
    Put(476, Text(1, 40));
    PrintString(2);
    Frame before = Snap();
    const int beeps = plat::beep_count;
    Run({"move 80 40", "down 1", "move 120 40", "down 2", "down 2", "up"});
    EXPECT_EQ(plat::beep_count - beeps, 1);
    EXPECT_EQ(Field(), std::string(1024, ' '));
    EXPECT_EQ(Rows(Snap(), 0, 415), Rows(before, 0, 415));
}

TEST_F(WindowTest, PressesOnABoardAreLeftToIt) {
    const struct {
        int flag, et, x, y;
    } cases[] = {
        {3, 0, 100, 40}, {3, 0, 320, 40}, {2, 0, 400, 40}, {5, 0, 500, 40}, {0, 55, 100, 390}};
    for (const auto &c : cases) {
        SetUp();
        screen_flag = c.flag;
        ET_POS = c.et;
        OH = c.et ? 24 : 26;
        FillHistory();
        PrintString(2);
        Frame before = Snap();
        const int beeps = plat::beep_count;
        char move[32];
        std::snprintf(move, sizeof move, "move %d %d", c.x, c.y);
        Run({move, "down 1", "down 1", "up"});
        EXPECT_EQ(Snap(), before) << c.flag << " " << c.x;
        EXPECT_EQ(plat::beep_count, beeps);
        EXPECT_EQ(Field(), std::string(1024, ' '));
    }
}

TEST_F(WindowTest, ClicksOnStructuredLinesGoToTheirOwners) {
    static std::vector<int> listing_clicks;
    static int zaduv_clicks = 0;
    const struct {
        uint16_t kind;
        bool hooked;
        int beeps, listing, zaduv;
    } cases[] = {
        {kListingRow, true, 0, 1, 0}, {kListingRow, false, 1, 0, 0},    {kZaduvLine, true, 0, 0, 1},
        {kZaduvLine, false, 1, 0, 0}, {kRemarkPicture, false, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SetUp();
        listing_clicks.clear();
        zaduv_clicks = 0;
        if (c.hooked) {
            click_listing_row = [](int x, const SCREEN *line) {
                listing_clicks.push_back(x);
                EXPECT_EQ(line, &output_history[476]);
            };
            click_zaduv_line = [](const SCREEN *) { zaduv_clicks++; };
        }
        output_history[476].len = c.kind;
        const int beeps = plat::beep_count;
        Run({"move 200 40", "down 1", "move 210 40", "up"});
        EXPECT_EQ(plat::beep_count - beeps, c.beeps) << c.kind;
        EXPECT_EQ(listing_clicks, std::vector<int>(c.listing, 200)) << c.kind;
        EXPECT_EQ(zaduv_clicks, c.zaduv) << c.kind;
        EXPECT_EQ(pressed, 0);
        EXPECT_EQ(network_status, 0);
    }
}

TEST_F(WindowTest, PastingFollowsInsertModeAndTheFieldEnd) {
    const struct {
        char insert_mode;
        int cursor;
        const char *text;
        std::string field; // the start of the field after
        int cursor_after, column_after;
    } cases[] = {
        {1, 2, "XY", "abXYcdef ", 4, 4},
        {0, 2, "XY", "abXYef ", 4, 4},
        {1, 0, "", "abcdef ", 0, 0},
    };
    for (const auto &c : cases) {
        SetUp();
        std::memcpy(key_buf, "abcdef", 6);
        insert = c.insert_mode;
        input_cnt = inp_x = c.cursor;
        InsertInputText(c.text);
        EXPECT_EQ(Field().substr(0, c.field.size()), c.field) << c.text;
        EXPECT_EQ(input_cnt, c.cursor_after);
        EXPECT_EQ(inp_x, c.column_after);
        EXPECT_EQ(key_buf[1024], 0);
    }
    SetUp(); // at the end of the field what fits is kept, the rest dropped
    input_cnt = 1022;
    inp_x = X1;
    InsertInputText("XYZ");
    EXPECT_EQ(input_cnt, 1023);
    EXPECT_EQ(inp_x, X1);
    EXPECT_EQ(key_buf[1022], 'X');
    EXPECT_EQ(key_buf[1023], 'Y');
    EXPECT_EQ(key_buf[1024], 0);
}

TEST_F(WindowTest, PastedTextIsDrawnInYellowAndHiddenForThePassword) {
    auto yellow = [] {
        std::vector<int> at;
        for (int i = 0; i < 640 * 24; i++)
            if ((&plat::frame[inp_y - 2][0])[i] == 14) at.push_back(i);
        return at;
    };
    auto drawn_alone = [&](const char *text) {
        std::memset(plat::frame, 0, sizeof plat::frame);
        ShowString(INPUT_LEFT + 2, inp_y, text, 14);
        return yellow();
    };
    const std::vector<int> plain = drawn_alone("AB@BA@");
    ASSERT_FALSE(plain.empty());
    SetUp();
    login = 5;
    InsertInputText("AB@BA@");
    EXPECT_EQ(yellow(), plain);
    SetUp();
    login = 2; // the password is being asked
    InsertInputText("AB@BA@");
    const std::vector<int> shown = yellow();
    EXPECT_EQ(shown, drawn_alone("******"));
    EXPECT_NE(shown, plain);
}

TEST_F(WindowTest, FullScreenShowsTheWholeWindowWhileHeld) {
    static int left_use = 3, kept_use = 0;
    static std::vector<int> hides, restores;
    static bool full_width_seen = false;
    hides.clear();
    restores.clear();
    full_width_seen = false;
    screen_flag_refresh = [] { screen_flag = left_use == 3 ? 3 : 0; };
    hide_boards = [](int hide) {
        hides.push_back(hide);
        if (hide)
            kept_use = left_use, left_use = 1;
        else
            left_use = kept_use;
    };
    restore_screen = [](int all) { restores.push_back(all); };
    FillHistory();
    PaintBoards(3);
    PrintString(2);
    ASSERT_EQ(LoadEvents("down 2\nwait 2\nup\n"), "");
    GetInput();
    // The network is served meanwhile, its lines held until the window is back.
    network_f = [] {
        if (network_hold != 1 || network_status != 0) return;
        for (int x = 0; x < 320; x++) full_width_seen |= getpixel(x, 5) != 0 && getpixel(x, 5) != 6;
    };
    FullScreen();
    network_f = nullptr;
    EXPECT_EQ(network_hold, 0);
    EXPECT_TRUE(full_width_seen);
    EXPECT_EQ(hides, (std::vector<int>{1, 0}));
    EXPECT_EQ(restores, (std::vector<int>{1}));
    EXPECT_EQ(left_use, 3);
    EXPECT_EQ(screen_flag, 3);
    EXPECT_EQ(network_status, 0);
    EXPECT_EQ(pressed, 0);
}

TEST_F(WindowTest, SelectionIsAbandonedAfter15SecondsWhenLoggedIn) {
    login = 5;
    Put(476, Text(1, 40));
    PrintString(2);
    const int beeps = plat::beep_count;
    const long start = plat::Ticks();
    Run({"move 80 40", "down 1", "move 120 40", "wait 290", "up"});
    EXPECT_GE(plat::Ticks() - start, 273);
    EXPECT_STREQ(output_history[499].s, "Sorry, you have at most 15 seconds to do copying.");
    EXPECT_EQ(output_history[499].c, 12);
    EXPECT_EQ(plat::beep_count - beeps, 1);
    EXPECT_EQ(Field(), std::string(1024, ' '));
}

} // namespace
