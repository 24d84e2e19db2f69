// Fuzzes the game transfer's records: any lines as the records of three users, delivered as
// messages through the line reader, each offer answered yes or no, while a game of this side
// is being sent; nothing may crash, read outside a game record or hang.
//
// Each line of the input is one record: its first byte chooses the sender (bits 0-1), whether
// an offer is accepted (bit 2) and whether the prompt follows (bit 3); the rest is the text
// after the byte 1.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "chinesetext/history.h"
#include "connection/exit_routine.h"
#include "connection/game_lines.h"
#include "connection/game_transfer.h"
#include "connection/line_reader.h"
#include "connection/main_loop.h"
#include "connection/network.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "fuzz_start.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

namespace fs = std::filesystem;

namespace {

void NoNetwork() {}
int Discard(const char *, unsigned len) {
    return (int)len;
}

// Hands the bytes to the line reader as reads of at most 512 bytes.
void Feed(const std::string &bytes) {
    for (size_t at = 0; at < bytes.size(); at += kReadSize) {
        const size_t n = std::min<size_t>(kReadSize, bytes.size() - at);
        std::memcpy(buffer, bytes.data() + at, n);
        HandleRead((int)n);
    }
}

// An answer for the question that may come: the input wait first finds nothing, then the key.
void Answer(bool yes) {
    std::FILE *fp = std::fopen("answer.txt", "wb");
    if (!fp) return;
    std::fputs(yes ? "move 1 1\ntype y\n" : "move 1 1\ntype n\n", fp);
    std::fclose(fp);
    plat::ScriptLoad("answer.txt");
    GetInput();
}

int Sq(const char *t) {
    return 9 * ('9' - t[1]) + (t[0] - 'A');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StartHeadless("xq-fuzz-transfer");
    InitialListing();
    ClientTerminal(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ResetTransfers();
    for (GAME *gp : game) {
        if (gp && gp->use) {
            gp->change = 0;
            FreeGame(gp);
        }
    }
    std::strcpy(my_name, "me");
    login = 5;
    no_echo_string = 0;
    network_status = 0;
    network_f = NoNetwork;
    net_send_f = Discard;
    head_ndx = -1;
    read_game = -1;
    game_func = nullptr;
    Feed("XQNT% ");
    // A game of this side on its way to bob.
    if (GAME *gp = CreateEditGame(1)) {
        const int f = Sq("H2"), t = Sq("E2");
        ForwardMove(gp, MOVE{gp->state[f], (uint8_t)f, gp->state[t], (uint8_t)t}, 0);
        SetXY(gp->use == 2 ? 480 : 100, 200);
        std::FILE *fp = std::fopen("name.txt", "wb");
        if (fp) {
            std::fputs("move 1 1\ntype bob\nenter\n", fp);
            std::fclose(fp);
            plat::ScriptLoad("name.txt");
            GetInput();
            SendGame();
        }
    }
    static const char *const users[4] = {"bob", "carol", "dave", "bob"};
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && data[end] != '\n') end++;
        if (end > at) {
            const uint8_t mode = data[at];
            const std::string text(reinterpret_cast<const char *>(data) + at + 1, end - at - 1);
            std::string message = "\r\n#";
            message.append(users[mode & 3]).append(":: \x01").append(text).append("\r\n");
            if (mode & 8) message.append("XQNT% ");
            Feed(message);
            Answer((mode & 4) != 0);
            TransferAsk();
            SendRecord();
            TransferPoll();
        }
        at = end + 1;
    }
    EndTransfers();
    ResetTransfers();
    return 0;
}
