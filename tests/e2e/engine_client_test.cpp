// The engine in the client, offline, as a user meets it: F9 analyses the board under the
// pointer with fairy-stockfish (its best move marked), Shift-F10 lets the computer move, the
// engine is ended with the client; an engine that is missing, crashes, hangs or writes garbage
// gives a message and the client goes on.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/child_process.h"
#include "devices/graph.h"
#include "gamemodel/engine_games.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"
#include "support_e2e.h"

namespace fs = std::filesystem;

namespace {

class EngineClient : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeKitDir(); }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};

// The colour the best move is marked in, as the default palette shows it.
Rgb MarkRgb() {
    static Rgb rgb = [] {
        plat::script_end = [] {};
        InitGraph();
        SaveLoadResetSetup(-1);
        uint8_t c[3];
        plat::ShownRGB(kBestMoveColour, c);
        return Rgb{c[0], c[1], c[2]};
    }();
    return rgb;
}

// The children of a process, as /proc lists them.
std::set<int> Children(int pid) {
    std::set<int> out;
    std::istringstream in(
        ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    for (int c; in >> c;) out.insert(c);
    return out;
}

bool Gone(int pid) {
    return kill(pid, 0) == -1 && errno == ESRCH;
}

bool Has(const std::vector<std::string> &lines, const std::string &text) {
    for (const std::string &l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(EngineClient, AnalysisAndAComputerMoveWithFairyStockfish) {
    if (plat::FindProgram("fairy-stockfish").empty())
        GTEST_SKIP() << "fairy-stockfish is not installed (Debian package fairy-stockfish): "
                        "the client's analysis with the real engine is skipped";
    WriteFile(dir + "/engine.cfg", "movetime = 100\n");
    ClientRun run;
    StartClient(run, dir,
                Script({
                    "waitfor Drive",
                    "click 317 470", // a game button: a new empty game on the right
                    "wait 2",
                    "move 500 200",
                    "key 0x4300", // F9
                    "waitfor Right analysis: Fairy-Stockfish",
                    "waitfor R d",
                    "wait 18",
                    "shot analysis.png",
                    "key 0x5D00", // Shift-F10: the computer plays red, at once
                    "waitfor the computer plays red",
                    "wait 36",
                    "shot computer.png",
                    "key 0x4400", // F10: it stops
                    "waitfor the computer stops playing",
                    "wait 18",
                }),
                {"-guest"});
    // The engines are the client's children while it runs.
    std::set<int> engines;
    for (int i = 0; i < 300 && engines.size() < 2; i++) {
        for (int c : Children(run.pid())) engines.insert(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    const std::vector<std::string> lines = OutputLines(run.out());
    EXPECT_TRUE(Has(lines, "Right analysis: Fairy-Stockfish")) << run.out();
    EXPECT_TRUE(Has(lines, "Game 1: the computer plays red (F10 stops it)."));
    // The analysis, still on at the end, and the computer's engine ended with the client.
    EXPECT_EQ(engines.size(), 2u);
    for (int pid : engines) EXPECT_TRUE(Gone(pid)) << pid;

    Shot a;
    ASSERT_TRUE(a.Load(dir + "/analysis.png"));
    EXPECT_GT(a.Count(320, 78, 616, 378, MarkRgb()), 20); // the best move's two squares
    Shot c;
    ASSERT_TRUE(c.Load(dir + "/computer.png"));
    // The header names a game against the computer: "CPU 1" where "Edit 1" stood.
    EXPECT_FALSE(SameBox(a, c, 555, 56, 615, 72));
}

TEST_F(EngineClient, BrokenEnginesGiveAMessageAndTheClientGoesOn) {
    struct Case {
        const char *engine, *message;
    } cases[] = {
        {"/no/such/engine", "Right analysis: Engine not found: /no/such/engine"},
        {XQ_FAKE_ENGINE " crash-on-go", "Right analysis: The engine stopped (exit status 3)."},
        {XQ_FAKE_ENGINE " hang-on-go", "Right analysis: The engine does not answer: it was"},
        {XQ_FAKE_ENGINE " garbage", "Right analysis: The engine did not answer as a UCI engine"},
    };
    for (const Case &k : cases) {
        WriteFile(dir + "/engine.cfg", std::string("engine = ") + k.engine + "\ntimeout = 1\n");
        ClientRun run;
        StartClient(run, dir,
                    Script({
                        "waitfor Drive",
                        "click 317 470",
                        "wait 2",
                        "move 500 200",
                        "key 0x4300",
                        std::string("waitfor ") + k.message,
                        "shot broken.png",
                        "key 0x3F00", // the client goes on: F5 copies the position
                        "waitfor as FEN",
                    }),
                    {"-guest"});
        ASSERT_EQ(run.Wait(60), 0) << k.engine << run.err();
        EXPECT_TRUE(Has(OutputLines(run.out()), "Position copied to the clipboard as FEN:"));
    }
}

} // namespace
