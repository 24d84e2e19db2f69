// The client screen (building and restoring it) and the program's last routine.
#include "connection/exit_routine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "chinesetext/phonetic.h"
#include "chinesetext/prompt.h"
#include "connection/command_buttons.h"
#include "connection/game_lines.h"
#include "connection/game_transfer.h"
#include "connection/line_reader.h"
#include "connection/main_loop.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "gamelibrary/book_manager.h"
#include "gamelibrary/game_text_reader.h"
#include "gamemodel/board_window.h"
#include "gamemodel/game_buttons.h"
#include "gamemodel/open_games.h"
#include "gamemodel/user_play.h"
#include "platform/platform.h"
#include "printsetup/setup_dialogs.h"
#include "printsetup/setup_record.h"
#include "shared/pubvar.h"

int client_mode = 1;

// The fatal stop ends in the exit routine, and the book manager redraws this screen.
static const bool client_screen_wired =
    (exit_routine = OverPrint, manager_restore_screen = RestoreScreen, true);

ASCIIBUTTON setup_but = {100, 461, 155, 479, "Setup", 1, 0, 0x11, 0, Setup, 0, 7};
ASCIIBUTTON load_game_but = {160, 461, 248, 479, "Load Game", 1, 0, 0x11, 0, LoadSaveGame, 0, 7};
ASCIIBUTTON load_gbook_but = {455, 461, 515, 479, "G-Load", 1, 0, 0x11, 0, nullptr, 0, 7};
ASCIIBUTTON help_but = {568, 461, 606, 479, "HELP", 1, 0, 0x11, 0, Help, 0, 7};

namespace {
// The two buttons under the phonetic input's strip, drawn again when the strip is cleared.
void StripButtons() {
    AsciiButton(&setup_but, 0);
    AsciiButton(&load_game_but, 0);
}

void MainRowButtons() {
    AsciiButton(&load_gbook_but, 0);
    AsciiButton(&load_game_but, 0);
    AsciiButton(&setup_but, 0);
    InitialGameButton();
    AsciiButton(&help_but, 0);
}
} // namespace

void ClientTerminal(int client) {
    HideMouse();
    client_mode = client;
    lg = rg = nullptr;
    game_func = nullptr;
    new_gp = nullptr;
    global_gp = nullptr;
    user_x0 = user_y0 = -1;
    read_game = -1;
    area = -1;
    login = -1;
    command_mode = 0;
    offset_oh = 0;
    screen_flag = 0;
    total_game = 0;
    ResetTransfers();
    DropHeldLines();
    network_hold = 0;
    for (GAME *gp : game) {
        if (!gp || !gp->use) continue;
        GameRecordFreed(gp);
        std::free(gp->remark); // the only storage a record owns
        gp->remark = nullptr;
        gp->total_remark = 0;
        gp->use = 0;
    }
    if (screen_flag_refresh) screen_flag_refresh();
    setfillstyle(1, 0);
    bar(0, 16 * OH, MaxX, MaxY);
    ShowET_StatusLine();
    std::strcpy(prompt_mark, "Please wait...");
    InsertHistory("Press [ Ctrl C ] to abort (exit).", 2);
    show_input_mode();
    ResetCommandButtons();
    AsciiButton(&up_but, 0);
    AsciiButton(&down_but, 0);
    output_but.y2 = 16 * OH;
    AsciiButton(&output_but, 0);
    if (client == 1) MainRowButtons();
    restore_screen = RestoreScreen;
    choice_strip_buttons = StripButtons;
    StringStart(key_buf, kFieldLength, 2);
    ShowMouse();
}

void RestoreScreen(int all) {
    Caret(0);
    show_input_mode();
    ShowET_StatusLine();
    if (screen_flag_refresh) screen_flag_refresh();
    if (all) {
        HideMouse();
        setfillstyle(1, 0);
        bar(0, 0, MaxX, inp_y);
        PrintString(2);
        ShowPrompt(2);
        AsciiButton(&help_but, 0);
        AsciiButton(&up_but, 0);
        AsciiButton(&down_but, 0);
        AsciiButton(&load_game_but, 0);
        AsciiButton(&setup_but, 0);
        AsciiButton(&load_gbook_but, 0);
        for (unsigned i = 0; i < max_command; i++) AsciiButton(&command_but[i], 0);
        for (ASCIIBUTTON &b : game_but) AsciiButton(&b, 0);
        ShowMouse();
    }
    RedrawOpenGames();
    SetFullRange();
}

void OverPrint(const char *message) {
    // Cleared first: a store that fails comes back here through Over, and must not retry.
    if (save_setup) {
        save_setup = 0;
        SaveLoadResetSetup(1);
    }
    closegraph();
    if (output_history) {
        int first = oh - 24;
        if (first < 0) first = 0;
        // One text row each; the message's own line end closes the last row.
        for (int i = first; i < oh; i++) {
            const SCREEN &line = output_history[i];
            if (i > first) plat::PrintTextScreen("\n");
            if (line.len < kListingRow) plat::PrintTextScreen(line.s);
        }
    }
    plat::PrintTextScreen("\n");
    plat::PrintTextScreen(message);
    plat::PrintTextScreen("\n");
    plat::Caret(1);
    std::fflush(stdout);
    std::exit(0);
}
