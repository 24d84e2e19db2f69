// The client screen, the command buttons of XQNT.cmd, the help viewer and the exit routine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "chinesetext/prompt.h"
#include "common/child_process.h"
#include "connection/command_buttons.h"
#include "connection/exit_routine.h"
#include "connection/line_reader.h"
#include "connection/login.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "gamemodel/game_buttons.h"
#include "platform/platform.h"
#include "shared/pubvar.h"
#include "support_connection.h"

namespace {

class ClientScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        ResetClient();
    }
    void TearDown() override { LeaveTempDir(); }
    std::string Labels() {
        std::string s;
        for (unsigned i = 0; i < max_command; i++)
            s += std::string(command_but[i].s) + "@" + std::to_string(command_but[i].x1) + "-" +
                 std::to_string(command_but[i].x2) + " ";
        return s;
    }
};

// A button drawn released: black outline, its face in the fill colour.
void ExpectButton(const ASCIIBUTTON &b) {
    SCOPED_TRACE(b.s);
    EXPECT_EQ(plat::frame[b.y1][b.x1 + 5], 0);
    EXPECT_EQ(plat::frame[b.y1 + 1][b.x1 + 1], 15); // the raised bevel
    EXPECT_EQ(plat::frame[b.y1 + 3][b.x1 + 3], b.fill);
    EXPECT_EQ(plat::frame[b.y2][b.x2 - 5], 0);
}

TEST_F(ClientScreen, BuiltWithItsButtons) {
    EXPECT_EQ(login, -1);
    EXPECT_STREQ(prompt_mark, "Please wait...");
    EXPECT_EQ(Line(0), "Press [ Ctrl C ] to abort (exit).");
    EXPECT_EQ(Colour(0), 2);
    EXPECT_EQ(max_command, 1u);
    EXPECT_STREQ(command_but[0].s, "quit");
    EXPECT_EQ(command_but[0].x1, 1);
    EXPECT_EQ(command_but[0].x2, 40);
    EXPECT_EQ(command_but[0].y1, 442);
    EXPECT_EQ(command_but[0].y2, 460);
    EXPECT_EQ(command_but[0].key, 0x11);
    for (const ASCIIBUTTON *b :
         {&up_but, &down_but, &setup_but, &load_game_but, &load_gbook_but, &help_but})
        ExpectButton(*b);
    for (int k = 0; k < kGameButtons; k++) {
        EXPECT_EQ(game_but[k].x1, 305 + 26 * k);
        EXPECT_EQ(game_but[k].x2, 329 + 26 * k);
        ExpectButton(game_but[k]);
    }
    EXPECT_EQ(output_but.y2, 16 * OH);
    // The quit button is drawn with the command buttons, at the login.
    InitialCommandButton();
    ExpectButton(command_but[0]);
    EXPECT_EQ(restore_screen, RestoreScreen);
}

TEST_F(ClientScreen, RestoreScreenRedrawsEverything) {
    InitialCommandButton();
    InsertHistory("ABBA@", 7);
    setfillstyle(1, 4);
    bar(0, 0, MaxX, MaxY);
    RestoreScreen(1);
    for (const ASCIIBUTTON *b : {&up_but, &down_but, &setup_but, &load_game_but, &load_gbook_but,
                                 &help_but, &command_but[0], &game_but[0], &game_but[4]})
        ExpectButton(*b);
    EXPECT_EQ(plat::frame[10][630], 0); // the window cleared
    // The newest line is in the window's bottom row again.
    bool drawn = false;
    for (int y = 16 * (OH - 1); y < 16 * OH; y++)
        for (int x = 0; x < 8 * 5; x++) drawn = drawn || plat::frame[y][x] == 7;
    EXPECT_TRUE(drawn);
}

TEST_F(ClientScreen, RestoringRecomputesTheBoardHalves) {
    static int refreshed;
    refreshed = 0;
    screen_flag_refresh = [] { refreshed++; };
    RestoreScreen(0); // the output window is not drawn: the halves are asked all the same
    EXPECT_EQ(refreshed, 1);
    screen_flag_refresh = nullptr;
}

TEST_F(ClientScreen, CommandFileMakesButtons) {
    struct Case {
        const char *name;
        std::string file;
        std::string labels;
    } cases[] = {
        {"who, a start-up command, a blank line", "who\n!set open 1\n \t\r\n",
         "quit@1-40 who@43-77 "},
        {"a 60-character line is cut to 40", std::string(60, 'L') + "\n",
         "quit@1-40 " + std::string(40, 'L') + "@43-373 "},
        {"leading blanks stay, tabs among them become blanks", "\t who\r\n",
         "quit@1-40   who@43-93 "},
        {"a Big5 character is never cut", std::string(39, 'a') + "\xA4\x40\n",
         "quit@1-40 " + std::string(39, 'a') + "@43-365 "},
        {"a button that would end exactly at x 580 is not made",
         std::string(40, 'L') + "\n" + std::string(10, 'M') + "\n" + std::string(10, 'N') +
             "\no\np\n",
         "quit@1-40 " + std::string(40, 'L') + "@43-373 " + std::string(10, 'M') + "@376-466 " +
             std::string(10, 'N') + "@469-559 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetClient();
        WriteFile("XQNT.cmd", c.file);
        InitialCommandButton();
        EXPECT_EQ(Labels(), c.labels);
    }
}

TEST_F(ClientScreen, TenLabelsOfEightCharacters) {
    std::string file;
    for (int i = 0; i < 10; i++) file += "command" + std::to_string(i) + "\n";
    WriteFile("XQNT.cmd", file);
    InitialCommandButton();
    ASSERT_EQ(max_command, 8u); // quit and seven; the eighth would reach x 656
    const int ends[] = {117, 194, 271, 348, 425, 502, 579};
    for (int i = 0; i < 7; i++) EXPECT_EQ(command_but[i + 1].x2, ends[i]);
    // A second reading adds after the buttons in use; there is no room left here.
    InitialCommandButton();
    EXPECT_EQ(max_command, 8u);
}

TEST_F(ClientScreen, StartupCommandsAreSent) {
    WriteFile("XQNT.cmd", "!set prompt x\n!who");
    InitialCommandButton();
    EXPECT_EQ(Sent(), "set prompt x\nwho\n");
}

TEST_F(ClientScreen, TheDefaultCommandFileHasTheGameCommands) {
    // The file as the kit gives it: every button fits on the row.
    WriteFile("XQNT.cmd", ReadFile(XQ_SOURCE_DIR "/data/XQNT.cmd"));
    InitialCommandButton();
    EXPECT_EQ(Sent(), "who\n");
    std::string labels;
    for (unsigned i = 1; i < max_command; i++) labels += std::string(command_but[i].s) + " ";
    EXPECT_EQ(labels, "who help tell . shout resign draw takeback games ");
    // "resign" is asked first: no sends nothing, yes sends it.
    ASCIIBUTTON *resign = &command_but[5];
    ASSERT_STREQ(resign->s, "resign");
    for (char key : {'N', 'Y'}) {
        WriteFile("events.txt", std::string("type ") + key + "\n");
        ASSERT_EQ(plat::ScriptLoad("events.txt"), "");
        resign->pressed = 1;
        asc_button = resign;
        XQNTCommand();
        asc_button = nullptr;
        resign->pressed = 0;
        EXPECT_EQ(Sent(), key == 'Y' ? "resign\n" : "") << key;
    }
}

TEST_F(ClientScreen, NoCommandFile) {
    InitialCommandButton();
    EXPECT_EQ(Line(0), "XQNT.CMD file not found. You can put XQNT commands to it");
    EXPECT_EQ(Colour(0), 2);
    EXPECT_EQ(max_command, 1u);
}

TEST_F(ClientScreen, HelpInEnglishOrChinese) {
    InsertHistory("before", 7);
    Help();
    EXPECT_EQ(Line(0), "Can not find XQCLIENT.TXT");
    EXPECT_EQ(Colour(0), 12);
    WriteFile("XQCLIENT.TXT", "English\n");
    WriteFile("XQCLIENT.BG5", "\xA4\xA4\xA4\xE5\n");
    Help();
    EXPECT_EQ(Line(0), "English"); // no Chinese font: the English text
    STD16 = std::tmpfile();
    Help();
    EXPECT_EQ(Line(0), "\xA4\xA4\xA4\xE5");
    std::remove("XQCLIENT.TXT");
    Help();
    EXPECT_EQ(Line(0), "\xA4\xA4\xA4\xE5");
    std::fclose(STD16);
    STD16 = nullptr;
    Help();
    EXPECT_EQ(Line(0), "Can not find XQCLIENT.TXT"); // the Chinese text is not wanted now
}

TEST_F(ClientScreen, LongHelpShowsItsFirstPage) {
    std::string text;
    for (int i = 0; i < 40; i++) text += "line " + std::to_string(i) + "\n";
    WriteFile("XQCLIENT.TXT", text);
    Help();
    EXPECT_EQ(offset_oh, 41 - OH);
    // The window's top row shows the header.
    EXPECT_EQ(std::string(output_history[oh - offset_oh - OH].s).find("XQCLIENT Readme") !=
                  std::string::npos,
              true);
}

TEST_F(ClientScreen, HelpFileThatCannotBeWrittenCountsAsMissing) {
    if (geteuid() == 0) {
        // Root may write any file: a directory of that name cannot be opened for update either.
        mkdir("XQCLIENT.TXT", 0777);
    } else {
        WriteFile("XQCLIENT.TXT", "x\n");
        chmod("XQCLIENT.TXT", 0444);
    }
    Help();
    EXPECT_EQ(Line(0), "Can not find XQCLIENT.TXT");
}

TEST_F(ClientScreen, ExitRoutinePrintsTheLast24Lines) {
    ChildResult r = RunInChild([] {
        for (int i = 0; i < kHistoryLines; i++) {
            char text[20];
            std::snprintf(text, sizeof text, "line %d", i);
            InsertHistory(text, 7);
        }
        // A structured line keeps its row but prints nothing.
        SCREEN row{};
        std::strcpy(row.s, "hidden");
        row.len = kListingRow;
        History(&row);
        InsertHistory("last", 7);
        OverPrint("The end.");
    });
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> lines = OutputLines(r.out);
    // Text rows 1 to 24, and the message on the row after the last.
    ASSERT_EQ(lines.size(), 25u) << r.out;
    EXPECT_EQ(lines[0], "line 478");
    EXPECT_EQ(lines[21], "line 499");
    EXPECT_EQ(lines[22], "");
    EXPECT_EQ(lines[23], "last");
    EXPECT_EQ(lines[24], "The end.");
    EXPECT_EQ(r.out.substr(r.out.size() - 15), "\nlast\nThe end.\n");
}

} // namespace
