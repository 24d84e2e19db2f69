// The first start of the program in an empty working directory: the settings file it writes
// and the colours of the screen, then a start with a settings file of the user's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/small_disk.h"
#include "support_e2e.h"

namespace fs = std::filesystem;

namespace {

class FirstStart : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/xqtest-e2e-XXXXXX";
        dir = mkdtemp(name);
        // Only the printer glyphs, which the screen's pieces are taken from at start-up.
        fs::create_symlink(XQ_SHARE_DIR "/font.24", dir + "/font.24");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Runs the program offline to the end of the script.
    std::vector<std::string> RunOffline(const std::string &script) {
        ClientRun run;
        StartClient(run, dir, script, {"-guest"});
        EXPECT_EQ(run.Wait(60), 0) << run.err();
        return OutputLines(run.out());
    }
    std::string dir;
};

// The window row of a line printed at the end: the last 24 of the 26 rows are printed.
int RowOfPrinted(const std::vector<std::string> &lines, const std::string &text) {
    for (int i = 0; i < 24 && i < (int)lines.size(); i++)
        if (lines[(size_t)i] == text) return i + 2;
    return -1;
}

const Rgb kBlack = {0, 0, 0}, kGreen = {0, 170, 0}, kAmber = {255, 198, 0},
          kWhite = {255, 255, 255};

TEST_F(FirstStart, WritesTheDefaultSettingsAndShowsItsColours) {
    // A shot, then a drag over the first 8 columns of the bottom row (the newest line, a note
    // of the client in green) with a shot while the button is held.
    std::vector<std::string> lines = RunOffline(Script({
        "shot first.png",
        "move 0 408",
        "down 1",
        "move 64 408",
        "shot selecting.png",
        "up",
    }));
    const std::string setup = ReadFile(dir + "/setup.dat");
    ASSERT_EQ(setup.size(), 362u);
    // The record: its switches and colours, the palette of the display (the VGA's) with the
    // six exceptions (4, 5, 6, 9, 10 and 13), the printer options; the rest zero.
    std::string want(362, '\0');
    want[1] = 1; // prompt_game_over
    want[3] = 3; // upper_board_color
    const unsigned char palette[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {63, 21, 21}, {63, 63, 63},
        {0, 0, 0},    {42, 42, 42}, {21, 21, 21}, {63, 63, 63}, {0, 0, 0},    {21, 63, 63},
        {63, 21, 21}, {63, 49, 0},  {63, 63, 21}, {63, 63, 63},
    };
    for (int c = 0; c < 16; c++)
        for (int k = 0; k < 3; k++) want[(size_t)(5 + 3 * c + k)] = (char)palette[c][k];
    want[55] = 2; // prn_board_font
    want[56] = 2; // prn_move_font
    want[62] = 2; // note_color
    EXPECT_EQ(setup, want);
    EXPECT_EQ((int)(unsigned char)setup[5 + 39], 63);
    EXPECT_EQ((int)(unsigned char)setup[5 + 40], 49);
    EXPECT_EQ((int)(unsigned char)setup[5 + 41], 0);

    // The screen draws nothing in colour 13 by itself; the selection inverts the span (XOR
    // with colour 15): the green (2) ink becomes colour 13, (255, 198, 0), the black white.
    Shot first, selecting;
    ASSERT_TRUE(first.Load(dir + "/first.png"));
    ASSERT_TRUE(selecting.Load(dir + "/selecting.png"));
    EXPECT_EQ(first.Count(0, 0, 639, 479, kAmber), 0);
    const int ink = first.Count(0, 401, 63, 415, kGreen);
    ASSERT_GT(ink, 50);
    ASSERT_EQ(first.Count(0, 401, 63, 415, kBlack), 64 * 15 - ink);
    EXPECT_EQ(selecting.Count(0, 401, 63, 415, kAmber), ink);
    EXPECT_EQ(selecting.Count(0, 401, 63, 415, kWhite), 64 * 15 - ink);
    for (int y = 401; y <= 415; y++)
        for (int x = 0; x < 64; x++)
            ASSERT_EQ(selecting.At(x, y), first.At(x, y) == kGreen ? kAmber : kWhite)
                << "(" << x << ", " << y << ")";
    EXPECT_EQ(selecting.Count(0, 0, 639, 479, kAmber), ink); // nowhere else

    // A start with the user's settings: a file whose colour 2 holds colour 13's amber shows
    // the client's notes in (255, 198, 0), and the file is left as it was.
    const int row = RowOfPrinted(lines, "Press [ Ctrl C ] to abort (exit).");
    ASSERT_GE(row, 0) << lines.size();
    std::string amber_notes = setup;
    amber_notes[5 + 6] = 63;
    amber_notes[5 + 7] = 49;
    amber_notes[5 + 8] = 0;
    WriteFile(dir + "/setup.dat", amber_notes);
    lines = RunOffline(Script({"shot second.png"}));
    EXPECT_EQ(ReadFile(dir + "/setup.dat"), amber_notes);
    Shot second;
    ASSERT_TRUE(second.Load(dir + "/second.png"));
    ASSERT_EQ(RowOfPrinted(lines, "Press [ Ctrl C ] to abort (exit)."), row);
    for (int y = 16 * row; y < 16 * row + 16; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(second.At(x, y), first.At(x, y) == kGreen ? kAmber : kBlack)
                << "(" << x << ", " << y << ")";
    EXPECT_EQ(second.Count(0, 0, 639, 479, kGreen), 0);
}

// How many of the lines contain text.
int LinesWith(const std::vector<std::string> &lines, const std::string &text) {
    int n = 0;
    for (const std::string &l : lines) n += l.find(text) != std::string::npos;
    return n;
}

// A settings file of another length is set aside whole, the program starts with the defaults
// (stored anew) and says so once.
TEST_F(FirstStart, ASettingsFileOfAnotherLengthIsSetAsideAndTheDefaultsUsed) {
    for (size_t size : {100u, 361u, 400u}) {
        SCOPED_TRACE(size);
        std::string odd(size, '\x07');
        WriteFile(dir + "/setup.dat", odd);
        std::vector<std::string> lines = RunOffline(Script({"wait 1"}));
        EXPECT_EQ(ReadFile(dir + "/setup.d01"), odd);
        const std::string setup = ReadFile(dir + "/setup.dat");
        ASSERT_EQ(setup.size(), 362u);
        EXPECT_EQ(setup[1], 1);  // prompt_game_over, as the defaults have it
        EXPECT_EQ(setup[55], 2); // prn_board_font
        EXPECT_EQ(LinesWith(lines, "setup.dat is damaged (" + std::to_string(size) +
                                       " bytes, not 362): it is kept as setup.d01"),
                  1)
            << ReadFile(dir + "/client.out");
        fs::remove(dir + "/setup.d01");
    }
}

// On a full disk the settings cannot be stored: the program says so and runs on with them in
// memory, leaving no half-written file.
TEST_F(FirstStart, ASettingsFileThatCannotBeWrittenIsToldAndTheProgramRunsOn) {
    SmallDisk disk;
    if (!disk.Mount(dir + "/disk", 64 * 1024)) GTEST_SKIP() << "no tmpfs can be mounted";
    const std::string work = disk.dir();
    fs::create_symlink(XQ_SHARE_DIR "/font.24", work + "/font.24");
    // The run's own output goes off the small disk.
    fs::create_symlink(dir + "/client.out", work + "/client.out");
    fs::create_symlink(dir + "/client.err", work + "/client.err");
    const std::string events = WriteScript(work, Script({"wait 1", "shot " + dir + "/s.png"}));
    disk.Fill();
    ClientRun run;
    const fs::path saved = fs::current_path();
    fs::current_path(work);
    run.Start("xqclient", {"-guest"}, {{"XQ_EVENTS", events}});
    fs::current_path(saved);
    ASSERT_EQ(run.Wait(60), 0) << run.err() << run.out();
    std::vector<std::string> lines = OutputLines(run.out());
    EXPECT_EQ(LinesWith(lines, "Can not write setup.dat: No space left on device."), 1)
        << run.out();
    EXPECT_TRUE(fs::exists(dir + "/s.png")); // the script ran to its end
    for (const auto &e : fs::directory_iterator(work))
        EXPECT_EQ(e.path().filename().string().rfind("setup", 0), std::string::npos)
            << e.path();
}

} // namespace
