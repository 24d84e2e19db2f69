// The input line editor: edits and view moves with Big5 characters, recall, Enter, password.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/phonetic.h"
#include "chinesetext/prompt.h"
#include "common/child_process.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

namespace {

// The low byte is the character and the high byte the scan code; keys that type nothing have a low
// byte of 0.
constexpr unsigned kHome = 0x4700, kEnd = 0x4F00, kLeft = 0x4B00, kRight = 0x4D00,
                   kBackspace = 0x0E08, kDel = 0x5300, kIns = 0x5200, kEsc = 0x011B,
                   kEnter = 0x1C0D, kF8 = 0x4200, kUp = 0x4800, kCtrlC = 0x2E03;

// Hands one key to the editor as the key of the last poll.
int Key(unsigned code, char *buf = key_buf, int max_len = kFieldLength) {
    // GetString takes the key from these globals, so all three must agree. Enter, 0x1C0D, gives
    // ascii 0x0D and scan 0x1C00: the scan code stays in the high byte.
    input_key = code;
    ascii = code & 0xFF;
    scan = code & 0xFF00;
    return GetString(buf, max_len);
}

// Plays a script: plain bytes are typed one by one (Big5 bytes too, as a resident Chinese
// system delivers them); {Name} is a named key. Returns the last GetString answer.
int Play(const std::string &script, char *buf = key_buf, int max_len = kFieldLength) {
    static const std::pair<const char *, unsigned> names[] = {
        {"Home", kHome},    {"End", kEnd}, {"Left", kLeft}, {"Right", kRight},
        {"BS", kBackspace}, {"Del", kDel}, {"Ins", kIns},   {"Esc", kEsc},
        {"Enter", kEnter},  {"F8", kF8},   {"Up", kUp},     {"CtrlC", kCtrlC},
        {"CtrlA", 0x1E01},
    };
    int answer = 0;
    for (size_t i = 0; i < script.size(); i++) {
        if (script[i] == '{') {
            size_t close = script.find('}', i);
            std::string name = script.substr(i + 1, close - i - 1);
            unsigned code = 0;
            for (auto &[n, c] : names)
                if (name == n) code = c;
            // A misspelt key name fails the test instead of sending key 0 unnoticed.
            EXPECT_NE(code, 0u) << name;
            answer = Key(code, buf, max_len);
            i = close;
        } else {
            // Without the cast a Big5 byte such as 0xA4 could be sign-extended and arrive with a
            // false scan code.
            answer = Key((unsigned char)script[i], buf, max_len);
        }
    }
    return answer;
}

// The field without its blank padding.
std::string Field(const char *buf = key_buf, int max_len = kFieldLength) {
    std::string s(buf, (size_t)max_len);
    // Cuts at the first zero byte, which matters after Enter, when the text ends before the field
    // does.
    s.resize(std::strlen(s.c_str()));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The default character's second byte is 0x40, the same as '@', so a character cut in half would
// leave a readable letter behind.
std::string Big5(int n, const char *ch = "\xA4\x40") {
    std::string s;
    for (int i = 0; i < n; i++) s += ch;
    return s;
}

// The rows of the input line.
std::vector<uint8_t> LineRows() {
    std::vector<uint8_t> rows;
    for (int y = inp_y - 3; y <= inp_y + 21; y++)
        rows.insert(rows.end(), plat::frame[y], plat::frame[y] + plat::kWidth);
    return rows;
}

// The editor keeps its state in globals, so each test begins by setting them: not logged in,
// insert mode on, history not scrolled back, the server's prompt, an empty field.
class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(plat::frame, 0, sizeof plat::frame);
        login = -1;
        insert = 1;
        offset_oh = 0;
        chinese_english = kEnglishMode;
        AllocateHistory();
        std::strcpy(prompt_mark, kServerPrompt);
        StringStart(key_buf, kFieldLength, 2);
    }
    void TearDown() override { login = -1; }
    // The newest history line is in the last place; older ones stand before it.
    static std::string NewestLine() { return output_history[kHistoryLines - 1].s; }
    static int NewestColour() { return output_history[kHistoryLines - 1].c; }
};

struct EditCase {
    const char *name;
    std::string script;
    std::string text; // the field afterwards, without the padding
    int cnt;          // input_cnt afterwards
    int col;          // inp_x afterwards
};

// GoogleTest finds this by overload and prints the case's name in place of the bytes of the
// struct.
void PrintTo(const EditCase &c, std::ostream *os) {
    *os << c.name;
}

class EditTable : public EditorTest, public ::testing::WithParamInterface<EditCase> {};

// cnt - col is the first byte in view, so a case with both numbers also fixes how far the field
// has scrolled.
TEST_P(EditTable, FieldCursorAndColumn) {
    const EditCase &c = GetParam();
    Play(c.script);
    EXPECT_EQ(Field(), c.text);
    EXPECT_EQ(input_cnt, c.cnt);
    EXPECT_EQ(inp_x, c.col);
    // Editing must leave the terminator in place and the rest of the field filled with blanks, so
    // strlen gives the full length until Enter trims it.
    EXPECT_EQ(key_buf[kFieldLength], 0);
    EXPECT_EQ(std::strlen(key_buf), (size_t)kFieldLength) << "padding kept";
}

const std::string A = "\xA4\x40", B = "\xA5\x40"; // two Big5 characters

// In ScrollPastBig5ByOne the text is 73 bytes, one more than column 72 allows. A view from byte 1
// would cut the first character, so it starts at 2 and the cursor is in column 71. In
// ScrollPastBig5ByTwo the cursor reaches 74; byte 2 is the second half of a character, so the view
// starts at 3, again column 71.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditTable,
    ::testing::Values(
        EditCase{"InsertAtHome", "ab{Home}x", "xab", 1, 1},
        EditCase{"OverwriteAtHome", "{Ins}ab{Home}x", "xb", 1, 1},
        EditCase{"InsToggledTwiceInserts", "{Ins}{Ins}ab{Home}x", "xab", 1, 1},
        EditCase{"BackspaceAfterBig5", "a" + A + "{BS}", "a", 1, 1},
        EditCase{"BackspaceBetweenBig5", A + B + "{Left}{BS}", B, 0, 0},
        EditCase{"BackspaceAtStartDeletesFirst", "ab{Home}{BS}", "b", 0, 0},
        EditCase{"BackspaceAtStartDeletesWholeBig5", A + "b{Home}{BS}", "b", 0, 0},
        EditCase{"DelBig5UnderCursor", "x" + A + "b{Home}{Right}{Del}", "xb", 1, 1},
        EditCase{"DelAtEndOfTextDoesNothing", "ab{Del}", "ab", 2, 2},
        EditCase{"LeftStepsOverBig5", "a" + A + "b{Left}{Left}x", "ax" + A + "b", 2, 2},
        EditCase{"RightStepsOverBig5", "a" + A + "b{Home}{Right}{Right}", "a" + A + "b", 3, 3},
        EditCase{"LeftAtStartStays", "{Left}a{Left}{Left}", "a", 0, 0},
        EditCase{"EndAfterLastNonBlank", "ab  c{Home}{End}", "ab  c", 5, 5},
        EditCase{"EndBackFromTrailingBlanks", "ab   {End}", "ab", 2, 2},
        EditCase{"InsertBig5InMiddle", "ab{Left}" + A, "a" + A + "b", 3, 3},
        // Overwriting one half of a Big5 character clears the other half.
        EditCase{"OverwriteAsciiOnBig5", "{Ins}" + A + "b{Home}x", "x b", 1, 1},
        EditCase{"OverwriteBig5OnAsciiAndBig5", "{Ins}a" + A + "{Home}" + B, B, 2, 2},
        EditCase{"ControlCharacterRefused", "a{CtrlA}b", "ab", 2, 2},
        EditCase{"CtrlCDoesNothing", "ab{CtrlC}", "ab", 2, 2},
        EditCase{"EscResets", "abc{Esc}", "", 0, 0},
        // 80 ASCII characters with the prompt "XQNT% " (X1 72): the cursor stays in column 72.
        EditCase{"ScrollAtX1", std::string(80, 'q'), std::string(80, 'q'), 80, 72},
        EditCase{"HomeAfterScroll", std::string(80, 'q') + "{Home}", std::string(80, 'q'), 0, 0},
        EditCase{"EndAfterScroll", std::string(80, 'q') + "{Home}{End}", std::string(80, 'q'), 80,
                 72},
        // Scrolling by one byte with a Big5 character first in view moves past all of it.
        EditCase{"ScrollPastBig5ByOne", A + std::string(71, 'q'), A + std::string(71, 'q'), 73, 71},
        // Scrolling by two bytes over a one-byte and a Big5 character moves three bytes.
        EditCase{"ScrollPastBig5ByTwo", "a" + A + std::string(69, 'q') + B,
                 "a" + A + std::string(69, 'q') + B, 74, 71}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditorTest, LeftToColumnZeroShowsTheCharacterBefore) {
    Play(A + std::string(78, 'q')); // 80 bytes, view from byte 8
    ASSERT_EQ(inp_x, 72);
    // 72 steps bring the cursor from 80 to 8, the first byte in view. The view then moves back to
    // 7, which puts the cursor in column 1.
    for (int i = 0; i < 72; i++) Key(kLeft);
    EXPECT_EQ(input_cnt, 8);
    EXPECT_EQ(inp_x, 1) << "one character before the cursor stays visible";
    // From 8 to 2 the view follows. At 2 the character before the cursor takes bytes 0 and 1, so
    // the view goes back to 0 and the column is 2.
    for (int i = 0; i < 6; i++) Key(kLeft);
    EXPECT_EQ(input_cnt, 2);
    EXPECT_EQ(inp_x, 2) << "the Big5 character before the cursor is shown whole";
    // One key crosses both bytes of the character.
    Key(kLeft);
    EXPECT_EQ(input_cnt, 0);
    EXPECT_EQ(inp_x, 0);
}

TEST_F(EditorTest, BackspaceAtColumnZeroShowsTheCharacterBefore) {
    Play(std::string(10, 'q') + A + std::string(68, 'q')); // 80 bytes, view from byte 8
    // 68 steps pass the letters and one more passes the Big5 character: 80 - 68 - 2 = 10, column 2
    // in a view from byte 8.
    for (int i = 0; i < 68 + 1; i++) Key(kLeft);
    ASSERT_EQ(input_cnt, 10);
    ASSERT_EQ(inp_x, 2);
    // Two deletions reach byte 8, the start of the view; it moves to 7 so that a letter stays
    // visible left of the cursor.
    Key(kBackspace);
    Key(kBackspace);
    EXPECT_EQ(input_cnt, 8);
    EXPECT_EQ(inp_x, 1);
    EXPECT_EQ(Field(), std::string(8, 'q') + A + std::string(68, 'q'));
}

TEST_F(EditorTest, EndNeverStartsTheViewInsideABig5Character) {
    // 40 Big5 characters and a letter: the view of 72 columns would begin at byte 9, the
    // second byte of a character; it begins at byte 10 instead.
    std::string line = Big5(40) + "b";
    ChangeInputString(line.c_str());
    EXPECT_EQ(input_cnt, 81);
    EXPECT_EQ(inp_x, 71);
    // Home and End have to arrive at the same view as the recall did: 81 - 71 = 10.
    Key(kHome);
    Key(kEnd);
    EXPECT_EQ(input_cnt, 81);
    EXPECT_EQ(inp_x, 71);
    EXPECT_EQ(Field(), line);
}

TEST_F(EditorTest, VisiblePartIsDrawnFromTheViewStart) {
    // '@', 'A' and 'B' have dots in every 8x16 character set the program is built with.
    std::string line = std::string(8, '@') + "A" + std::string(70, 'B') + "A";
    // The 80 bytes put the cursor in column 72 and the view at byte 8, where the 'A' is. The '@'
    // before it would show if the view began too early.
    Play(line);
    auto drawn = LineRows();
    // From here the expected line is drawn by hand on a cleared frame, in the order prompt,
    // cursor, text.
    std::memset(plat::frame, 0, sizeof plat::frame);
    ShowPrompt(2);
    Cursor(INPUT_LEFT + 2, inp_y + 1, 72, 0, 1);
    ShowString(INPUT_LEFT + 2, inp_y, line.substr(8).c_str(), 14);
    EXPECT_EQ(drawn, LineRows());
    EXPECT_EQ(getpixel(INPUT_LEFT + 2 + 8 * 72, inp_y + 19), 15) << "insert-mode cursor";
}

TEST_F(EditorTest, VisiblePartRunsToTheScreenEdge) {
    // 80 characters seen from the start: columns 0..72 whole, column 73 cut at the edge. The
    // same for the stars of a password.
    for (int password : {0, 1}) {
        SCOPED_TRACE(password ? "password" : "text");
        login = password ? 2 : -1;
        StringStart(key_buf, kFieldLength, 2);
        std::string line(80, 'B');
        // Home brings the view back to byte 0 while 80 characters remain, more than fit on the
        // line.
        Play(line + "{Home}");
        auto drawn = LineRows();
        std::memset(plat::frame, 0, sizeof plat::frame);
        ShowPrompt(2);
        Cursor(INPUT_LEFT + 2, inp_y + 1, 0, 0, 1);
        // The temporary string of stars lives until the end of the whole call, so its pointer is
        // still valid inside ShowString.
        ShowString(INPUT_LEFT + 2, inp_y, password ? std::string(80, '*').c_str() : line.c_str(),
                   14);
        EXPECT_EQ(drawn, LineRows());
        // Checked apart from the comparison, which would also pass if both drawings left the edge
        // empty. With the six-character prompt, column 73 begins at pixel 48 + 2 + 584 = 634,
        // leaving 6 of its 8 pixels on a 640-pixel screen.
        bool edge = false;
        for (int y = inp_y; y < inp_y + 15; y++)
            for (int x = INPUT_LEFT + 2 + 8 * (X1 + 1); x < plat::kWidth; x++)
                edge |= plat::frame[y][x] == 14;
        EXPECT_TRUE(edge) << "the character in column X1 + 1 shows in part";
    }
}

TEST_F(EditorTest, CursorShapeFollowsInsertMode) {
    Play("ab");
    // The left pixel of column 2, where the cursor stands after two letters.
    int x = INPUT_LEFT + 2 + 8 * 2;
    EXPECT_EQ(getpixel(x, inp_y + 15), 15);
    // The insert cursor is 7 pixels wide, x to x + 6, and reaches down to row 19; x + 7 stays
    // blank between columns.
    EXPECT_EQ(getpixel(x + 6, inp_y + 19), 15);
    EXPECT_EQ(getpixel(x + 7, inp_y + 19), 0);
    // The shape has to change at once, with no further typing: rows 15 and 16 remain and 17 is
    // blank again.
    Key(kIns);
    EXPECT_EQ(getpixel(x, inp_y + 16), 15);
    EXPECT_EQ(getpixel(x, inp_y + 17), 0) << "overwrite cursor is two rows high";
    Key(kLeft);
    EXPECT_EQ(getpixel(x, inp_y + 16), 0) << "old cursor erased";
    EXPECT_EQ(getpixel(x - 8, inp_y + 16), 15);
}

TEST_F(EditorTest, LeadByteAloneDrawsNothing) {
    Play("ab");
    auto before = LineRows();
    // The first byte is held back until the second arrives, so neither the picture nor the cursor
    // may change in between.
    Key(0xA4);
    EXPECT_EQ(LineRows(), before);
    EXPECT_EQ(input_cnt, 2);
    Key(0x40);
    EXPECT_EQ(input_cnt, 4);
    EXPECT_EQ(Field(), "ab" + A);
}

TEST_F(EditorTest, Big5WithoutRoomIsDropped) {
    char buf[12];
    // The length leaves out the terminator: 10 places need at least 11 bytes.
    StringStart(buf, 10, 2);
    Play(std::string(9, 'q'), buf, 10);
    ASSERT_EQ(input_cnt, 9);
    Play(A, buf, 10); // its trail byte 0x40 is dropped with it, not typed as '@'
    EXPECT_EQ(Field(buf, 10), std::string(9, 'q'));
    Play("z", buf, 10); // no lead byte stays pending: an ordinary byte again
    EXPECT_EQ(Field(buf, 10), std::string(9, 'q') + "z");
    // The field is now full, so the cursor stays on the last place, 9, and does not move past the
    // end.
    EXPECT_EQ(input_cnt, 9);
}

// A key that is no character ends the wait for the trail byte of a dropped lead byte: the
// next character typed is kept.
TEST_F(EditorTest, AKeyBetweenADroppedLeadByteAndTheNextCharacter) {
    const struct {
        const char *keys;
        std::string starts, ends;
    } cases[] = {
        {"{Home}xy", "xya", std::string(1022, 'a')},
        {"{Left}x", std::string(1022, 'a'), "xa"},
        {"{End}x", std::string(1022, 'a'), "ax"},
        {"{Ins}{Ins}x", std::string(1022, 'a'), "ax"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        StringStart(key_buf, kFieldLength, 2);
        // 1023 letters leave one place, too few for two bytes, so the lead byte is dropped and its
        // trail byte is awaited when the key comes.
        Play(std::string(1023, 'a') + "\xA4" + c.keys);
        std::string field = Field();
        ASSERT_EQ(field.size(), (size_t)kFieldLength);
        // With "{Home}xy" the x takes the last free place and the y pushes one 'a' out at the end,
        // leaving "xy" and 1022 letters. With "{Left}x" the x lands before the last letter.
        EXPECT_EQ(field.substr(0, c.starts.size()), c.starts);
        EXPECT_EQ(field.substr(field.size() - c.ends.size()), c.ends);
    }
}

TEST_F(EditorTest, InsertingPushesNoHalfCharacterIntoTheLastPlace) {
    char buf[12];
    StringStart(buf, 10, 2);
    Play(std::string(7, 'q') + A, buf, 10); // bytes 7 and 8 a Big5 character
    Play("{Home}z", buf, 10);
    // The character moved to bytes 8 and 9; one more would leave its lead byte alone at 9.
    Play("z", buf, 10);
    // Two z and seven q fill bytes 0 to 8. The character would need 9 and 10, so both its bytes go
    // and place 9 is blank.
    EXPECT_EQ(Field(buf, 10), "zz" + std::string(7, 'q'));
}

TEST_F(EditorTest, ControlCharacterBeepsAndCtrlGInsertsBell) {
    // The counter runs on through the whole program, so only the difference counts.
    int beeps = plat::beep_count;
    Play("a");
    Key(0x3002); // Ctrl-B
    EXPECT_EQ(plat::beep_count, beeps + 1);
    // Ctrl-G, character 7, is the control character that is accepted as text: the field keeps it.
    Key(0x2207);
    EXPECT_EQ(Field(), "a\x07");
}

TEST_F(EditorTest, EnterTrimsAndReturnsTheLength) {
    Play("who  ");
    // Five bytes were typed; the two trailing blanks are cut, and 3 is both the answer and the new
    // cursor position.
    EXPECT_EQ(Key(kEnter), 3);
    EXPECT_STREQ(key_buf, "who");
    EXPECT_EQ(input_cnt, 3);
    EXPECT_EQ(string_change, 1);
}

TEST_F(EditorTest, EnterOnBlanksLoggedInAddsThePromptInGrey) {
    login = 5;
    Play("   ");
    // A line of blanks is cut down to one blank, not to nothing, so the answer is 1.
    EXPECT_EQ(Key(kEnter), 1);
    EXPECT_STREQ(key_buf, " ");
    EXPECT_EQ(NewestLine(), "XQNT% ");
    EXPECT_EQ(NewestColour(), 7);
}

TEST_F(EditorTest, EnterEchoesTheLineInYellow) {
    login = 5;
    Play("who");
    Key(kEnter);
    EXPECT_EQ(NewestLine(), "XQNT% who");
    EXPECT_EQ(NewestColour(), 14);
    // If the next Enter echoed anything, this line would no longer be the newest.
    InsertHistory("marker", 7);
    login = 0; // before any login prompt: no echo
    StringStart(key_buf, kFieldLength, 2);
    Play("abc");
    EXPECT_EQ(Key(kEnter), 3);
    EXPECT_EQ(NewestLine(), "marker");
    login = -1;
    StringStart(key_buf, kFieldLength, 2);
    Play("abc{Enter}");
    // With login at -1 the line is echoed without the prompt in front.
    EXPECT_EQ(NewestLine(), "abc");
}

TEST_F(EditorTest, EnterKeepsAnUnfinishedServerLineAside) {
    InsertHistory("Login", 7);
    last_line_has_data = 1;
    login = 1;
    Play("Login name{Enter}");
    // The server's unfinished "Login" keeps its own place just above the echo, and the flag still
    // marks it as unfinished afterwards.
    EXPECT_EQ(output_history[kHistoryLines - 2].s, std::string("Login"))
        << "the echo is a line of its own";
    EXPECT_EQ(NewestLine(), "Login name");
    EXPECT_EQ(last_line_has_data, 1);
    // SetUp does not reset this flag, so it is cleared here for the tests that follow.
    last_line_has_data = 0;
}

TEST_F(EditorTest, F8RecallsTheCommandWithoutThePrompt) {
    login = 5;
    Play("who{Enter}");
    StringStart(key_buf, kFieldLength, 2);
    Key(kF8);
    // The echo in the history reads "XQNT% who"; the field gets the command alone, with the cursor
    // behind it. Up gives the same result as F8.
    EXPECT_EQ(Field(), "who");
    EXPECT_EQ(input_cnt, 3);
    EXPECT_EQ(inp_x, 3);
    StringStart(key_buf, kFieldLength, 2);
    Key(kUp);
    EXPECT_EQ(Field(), "who");
}

TEST_F(EditorTest, RecallOfALongLineShowsItsEnd) {
    login = 5;
    std::string line = std::string(100, 'q') + "end";
    Play(line + "{Enter}");
    StringStart(key_buf, kFieldLength, 2);
    Key(kF8);
    EXPECT_EQ(Field(), line);
    EXPECT_EQ(input_cnt, 103);
    // 103 - 72 = 31, so the view begins at byte 31 and the end of the line is visible.
    EXPECT_EQ(inp_x, 72);
}

TEST_F(EditorTest, PasswordShowsStarsAndIsNeverKept) {
    login = 1;
    // A name entered first gives the recall at the end something to find.
    Play("guest{Enter}");
    login = 2;
    StringStart(key_buf, kFieldLength, 2);
    int lines_before = 0;
    for (int i = 0; i < kHistoryLines; i++) lines_before += output_history[i].len > 0;
    std::string password = "AB@" + A;
    Play(password);
    // Taken before the reference is drawn, because that clears the frame.
    auto drawn = LineRows();
    // Draws the line as it should look with the given text and the cursor in column 5, the
    // password's length in bytes: three letters and one Big5 character.
    auto reference = [&](const char *text) {
        std::memset(plat::frame, 0, sizeof plat::frame);
        ShowPrompt(2);
        Cursor(INPUT_LEFT + 2, inp_y + 1, 5, 0, 1);
        ShowString(INPUT_LEFT + 2, inp_y, text, 14);
        return LineRows();
    };
    EXPECT_EQ(drawn, reference("*****")) << "one star a byte";
    EXPECT_NE(drawn, reference(password.c_str())) << "nothing of the text";

    EXPECT_EQ(Key(kEnter), 5);
    EXPECT_EQ(std::string(key_buf), password) << "the caller still gets the password";
    for (int i = 0; i < kHistoryLines; i++)
        EXPECT_EQ(std::strstr(output_history[i].s, password.c_str()), nullptr) << i;
    int lines_after = 0;
    for (int i = 0; i < kHistoryLines; i++) lines_after += output_history[i].len > 0;
    // Besides the search for the text itself, the number of filled lines must not grow, which
    // rules out an echo of stars as well.
    EXPECT_EQ(lines_after, lines_before) << "no echo";

    login = 3;
    StringStart(key_buf, kFieldLength, 2);
    // The recall has to pass over the password and return the input before it.
    Key(kF8);
    EXPECT_EQ(Field(), "guest") << "the password is not the last input";
}

TEST_F(EditorTest, InsertInputStringPastesAtTheCursor) {
    Play("xy{Home}");
    InsertInputString(("ab" + A).c_str());
    // The cursor ends behind the pasted text, at 2 + 2 = 4 bytes.
    EXPECT_EQ(Field(), "ab" + A + "xy");
    EXPECT_EQ(input_cnt, 4);
    EXPECT_EQ(inp_x, 4);
    // Pasting obeys overwrite mode: the Q replaces the 'a' and nothing moves.
    insert = 0;
    Key(kHome);
    InsertInputString("Q");
    EXPECT_EQ(Field(), "Qb" + A + "xy");
}

TEST_F(EditorTest, InsertInputStringScrollsPastWholeCharacters) {
    Play(A + std::string(70, 'q'));
    // The 72 bytes before fit exactly. Two more move the view by two, which is just the length of
    // the first character, so nothing extra is skipped.
    InsertInputString("zz");
    EXPECT_EQ(input_cnt, 74);
    EXPECT_EQ(inp_x, 72);
    EXPECT_EQ(input_cnt - inp_x, 2) << "the view starts after the Big5 character";
}

TEST_F(EditorTest, ChangePromptRecomputesTheField) {
    ChangePrompt("Input here:", 2);
    // Each prompt character takes 8 pixels and one column: 11 characters give a left edge of 88
    // and a last cursor column of 78 - 11 = 67. The empty prompt gives 0 and 78.
    EXPECT_EQ(X1, 67);
    EXPECT_EQ(INPUT_LEFT, 88);
    Play(std::string(70, 'q'));
    EXPECT_EQ(inp_x, 67);
    ChangePrompt("", 2);
    EXPECT_EQ(X1, 78);
    EXPECT_EQ(INPUT_LEFT, 0);
}

TEST_F(EditorTest, PromptIsWhiteWhileTheHistoryIsScrolledBack) {
    // These letters have dots in each character set the program is built with, so white pixels are
    // sure to appear if the prompt is drawn white.
    std::strcpy(prompt_mark, "AB@ ");
    offset_oh = 3;
    ShowPrompt(2);
    // Put back before the check, as the offset is shared with the rest of the program.
    offset_oh = 0;
    bool white = false;
    for (int y = inp_y; y < inp_y + 16; y++)
        for (int x = 0; x < INPUT_LEFT; x++) white |= plat::frame[y][x] == 15;
    EXPECT_TRUE(white);
}

TEST(EditorStop, FieldLongerThan1024IsAFatalStop) {
    // Run in a child process, because the stop ends the program. The buffer is larger than the
    // length asked for, so the length alone causes the stop.
    ChildResult r = RunInChild([] {
        static char buf[1100];
        StringStart(buf, 1025, 2);
        // Reached only if StringStart returns; the expected exit code 0 therefore proves that it
        // did not.
        std::exit(3);
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("get_string"), std::string::npos) << r.out;
}

} // namespace
