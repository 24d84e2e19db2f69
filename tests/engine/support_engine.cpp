// The engine tests' helpers.
#include "support_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_window.h"
#include "gamemodel/engine_games.h"
#include "gamemodel/fen.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

void ResetEngineTests() {
    EndEngines();
    ResetBoards();
    SetXY(500, 200);
    last_line_has_data = 0;
}

void LeaveEngineTests() {
    EndEngines();
    LeaveBoards();
}

std::string FakeEngineCommand(const std::string &mode, const std::string &log) {
    return std::string(XQ_FAKE_ENGINE) + " " + mode + " " + log;
}

void UseFakeEngine(const std::string &mode, const std::string &more, const std::string &pv) {
    std::string cfg = "# the tests' engine\nengine = " +
                      FakeEngineCommand(mode, fs::absolute("engine.log").string());
    if (!pv.empty()) cfg += " " + pv;
    cfg += "\n" + more;
    WriteFile("engine.cfg", cfg);
}

std::string EngineLog() {
    return ReadFile("engine.log");
}

std::string FairyStockfish() {
    return plat::FindProgram("fairy-stockfish");
}

bool ServeUntil(const std::function<bool()> &done, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto give_up = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() >= give_up) return false;
        GetInput();
        EngineService();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Serve(double seconds) {
    ServeUntil([] { return false; }, seconds);
}

std::string Newest() {
    return output_history[kHistoryLines - 1].s;
}

bool HistoryHas(const std::string &text) {
    for (int i = 0; i < kHistoryLines; i++)
        if (output_history[i].len < kListingRow && std::strstr(output_history[i].s, text.c_str()))
            return true;
    return false;
}

int HistoryCount(const std::string &text) {
    int n = 0;
    for (int i = 0; i < kHistoryLines; i++)
        n += output_history[i].len < kListingRow &&
             std::strncmp(output_history[i].s, text.c_str(), text.size()) == 0;
    return n;
}

GAME *OpenLocalGame() {
    return OpenGame();
}

GAME *OpenFenGame(const char *fen) {
    static GAME scratch;
    std::memset(&scratch, 0, sizeof scratch);
    EXPECT_EQ(ReadFen(&scratch, fen), 1) << fen;
    GAME *gp = CreateEditGame(0);
    EXPECT_NE(gp, nullptr);
    if (!gp) return nullptr;
    std::memcpy(gp->piece_pos, scratch.piece_pos, sizeof gp->piece_pos);
    gp->middle_end = scratch.middle_end;
    gp->black_first = scratch.black_first;
    StartPosition(gp, 1);
    ShowGame(gp);
    return gp;
}

MOVE MoveOf(const GAME *gp, const char *text) {
    const int f = 9 * ('9' - text[1]) + (text[0] - 'A');
    const int t = 9 * ('9' - text[4]) + (text[3] - 'A');
    return MOVE{gp->state[f], (uint8_t)f, gp->state[t], (uint8_t)t};
}
