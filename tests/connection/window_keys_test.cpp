// Keys and wheel of the output window and the input line in the main loop: PgUp, PgDn and the
// wheel page the window as a right click on an arrow does; Ctrl+V, Shift+Insert and the middle
// button paste the desktop clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "chinesetext/prompt.h"
#include "common/child_process.h"
#include "connection/main_loop.h"
#include "devices/input.h"
#include "platform/platform.h"
#include "shared/pubvar.h"
#include "support_connection.h"

namespace {

class WindowKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = EnterTempDir();
        ResetClient();
    }
    void TearDown() override { LeaveTempDir(); }
    void Run(const std::string &script) { RunMainLoopScript(script); }
    // 100 numbered lines in the history.
    void Fill() {
        for (int i = 0; i < 100; i++) InsertHistory(("line " + std::to_string(i)).c_str(), 7);
    }
    std::string InputLine() { return InputLineText(); }
    std::string dir;
};

// The screenshot file's pixels.
std::vector<uint8_t> Png(const std::string &path) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(plat::LoadPng(path.c_str(), rgb, w, h)) << path;
    return rgb;
}

TEST_F(WindowKeys, PgUpPgDnAndTheWheelPageLikeARightClickOnAnArrow) {
    const int page = OH - 1;
    struct Case {
        const char *name;
        std::string step; // script lines of one page (back, or forward toward the newest)
        int from, to;
    } cases[] = {
        {"PgUp", "key 0x4900", 0, page},
        {"wheel up", "wheel 1", 0, page},
        {"right click on the up arrow", "click 620 450 2", 0, page},
        {"two wheel notches", "wheel 2", 0, 2 * page},
        {"PgUp at the oldest line", "key 0x4900", kHistoryLines - OH, kHistoryLines - OH},
        {"PgDn", "key 0x5100", 30, 30 - page},
        {"wheel down", "wheel -1", 30, 30 - page},
        {"right click on the down arrow", "click 620 470 2", 30, 30 - page},
        {"PgDn to the newest", "key 0x5100", 10, 0},
        {"PgDn at the newest", "key 0x5100", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetClient();
        Fill();
        offset_oh = c.from;
        PrintString(2);
        Run(c.step + "\nmove 300 200\nshot paged.png\n");
        EXPECT_EQ(offset_oh, c.to);
        // The screen is the window drawn afresh at that offset.
        PrintString(2);
        Run("shot redrawn.png\n");
        EXPECT_EQ(Png("paged.png"), Png("redrawn.png"));
        EXPECT_EQ(Sent(), ""); // nothing goes to the server
    }
}

// The pixel rows of the input line in a screenshot.
std::vector<uint8_t> InputRows(const std::vector<uint8_t> &rgb) {
    constexpr size_t kRow = 3 * plat::kWidth;
    if (rgb.size() < 442 * kRow) return {};
    return std::vector<uint8_t>(rgb.begin() + 416 * kRow, rgb.begin() + 442 * kRow);
}

TEST_F(WindowKeys, CtrlVShiftInsertAndTheMiddleButtonPasteTheClipboard) {
    const std::string pasted = "\xA4\xA4\xA4\xE5 ok"; // zhong wen ok, in Big5
    struct Case {
        const char *name;
        std::string script;
        std::string line; // the input line afterwards
        int beeps;
    } cases[] = {
        {"Ctrl+V", "key 0x2F16", "ab" + pasted, 0},
        {"Shift+Insert", "shift 2\nkey 0x5200\nshift 0", "ab" + pasted, 0},
        {"middle button on the input line", "click 300 430 4", "ab" + pasted, 0},
        {"middle button held", "move 300 430\ndown 4\nwait 3\nup", "ab" + pasted, 0},
        {"two presses", "click 300 430 4\nclick 300 430 4", "ab" + pasted + pasted, 0},
        // On a button the middle button is the both-buttons code: HELP does not take it.
        {"middle button on HELP", "click 587 470 4", "ab", 1},
        {"Insert alone is the insert toggle", "key 0x5200\nkey 0x5200", "ab", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetClient();
        plat::SetClipboard("\xe4\xb8\xad\xe6\x96\x87 ok"); // zhong wen ok, UTF-8
        int beeps = plat::beep_count;
        Run("type ab\n" + c.script + "\nmove 300 200\nshot pasted.png\n");
        EXPECT_EQ(InputLine(), c.line);
        EXPECT_EQ(plat::beep_count - beeps, c.beeps);
        EXPECT_EQ(Sent(), ""); // nothing goes to the server
        // The input line (y 416..441) looks as if the text had been typed.
        ResetClient();
        Run("type " + c.line + "\nmove 300 200\nshot typed.png\n");
        EXPECT_EQ(InputRows(Png("pasted.png")), InputRows(Png("typed.png")));
    }
}

TEST_F(WindowKeys, AnEmptyClipboardBeeps) {
    plat::SetClipboard("");
    int beeps = plat::beep_count;
    Run("key 0x2F16\n");
    EXPECT_EQ(plat::beep_count - beeps, 1);
    EXPECT_EQ(InputLine(), "");
}

} // namespace
