// Fuzzes the handling of received server bytes: the line reader, the telnet commands before
// the login, the dispatch of every line, and the game lines with the games they follow, in any
// state of the login and the line groups.
//
// The first byte of an input chooses the state and how the rest is cut into reads (as the
// network poll delivers them, at most 512 bytes each). Every input starts with two games
// held: game 12, played by alice (red) against bob, and game 5, observed. Questions are
// answered yes; the "Game Over" question is asked for inputs whose length is a multiple of 8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "connection/exit_routine.h"
#include "connection/game_tracking.h"
#include "connection/line_reader.h"
#include "connection/login.h"
#include "connection/network.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "fuzz_start.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"
#include "shared/pubvar.h"

namespace {

void NoNetwork() {}
int Discard(const char *, unsigned len) {
    return (int)len;
}
void NoGroupLine(char *) {}

// The script that answers every question yes.
constexpr char kAnswers[] = "answers.txt";

// A server game held at the start of each input.
void Hold(int number, int type, const char *red, const char *black) {
    GAME *gp = AllocGame();
    if (!gp) return;
    std::strcpy(gp->red, red);
    std::strcpy(gp->black, black);
    gp->red_time = gp->black_time = 600;
    gp->type = (int8_t)type;
    gp->play_side = 1;
    gp->game = (int8_t)number;
    CreateGame(gp);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // A directory of its own: the login reads XQNT.cmd from the current directory.
    StartHeadless("xq-fuzz-netkey");
    ClientTerminal(1);
    std::string answers;
    // A question first waits for silence (a poll without input), then for its answer.
    for (int i = 0; i < 8; i++) answers += "wait 0\ntype y\n";
    FILE *f = std::fopen(kAnswers, "w");
    if (!f) std::abort();
    std::fputs(answers.c_str(), f);
    std::fclose(f);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    // The games of the last input go and the two of this one come without being drawn.
    show_game = 0;
    for (GAME *gp : game)
        if (gp && gp->use) FreeGame(gp);
    Hold(12, 1, "alice", "bob");
    Hold(5, 0, "carol", "dave");
    show_game = 1;
    plat::ScriptLoad(kAnswers);
    // The "Game Over" question (asked after the reads) for one input in eight: it is slow.
    setup.prompt_game_over = size % 8 == 0;
    uint8_t mode = data[0];
    static const int logins[4] = {-1, 1, 2, 5};
    login = logins[mode & 3];
    xqnt_ready = (mode & 4) ? -1 : 0;
    read_game = (mode & 8) ? 0 : -1;
    game_func = (mode & 8) ? NoGroupLine : nullptr;
    no_echo_string = (mode & 16) ? 1 : 0;
    std::strcpy(my_name, (mode & 32) ? "alice" : "");
    std::strcpy(my_password, (mode & 32) ? "secret" : "");
    command_mode = 0;
    head_ndx = -1;
    last_line_has_data = 0;
    last_line_len = 0;
    offset_oh = 0;
    network_status = 0;
    network_f = NoNetwork;
    net_send_f = Discard;
    net_close_f = nullptr;
    // Reads of 1, 7, 64 or 512 bytes.
    static const size_t chunks[4] = {1, 7, 64, 512};
    size_t chunk = chunks[(mode >> 6) & 3];
    for (size_t at = 1; at < size; at += chunk) {
        size_t n = size - at < chunk ? size - at : chunk;
        std::memcpy(buffer, data + at, n);
        // A bell beeps for a fifth of a second: it is tested elsewhere and would only slow
        // the fuzzing down.
        for (size_t i = 0; i < n; i++)
            if (buffer[i] == 7) buffer[i] = 8;
        HandleRead((int)n);
    }
    AskGameOver();
    return 0;
}
