// The game library tests' helpers that need the running client's parts.
#include "support_library.h"

#include <cstdlib>
#include <filesystem>

#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "common/game_state.h"
#include "connection/line_reader.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamelibrary/game_text_reader.h"
#include "gamemodel/game_buttons.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "printsetup/printer_fonts.h"
#include "shared/pubvar.h"

void ResetGames() {
    StartClientOnce();
    MouseReset();
    EnterTempDir();
    std::filesystem::create_symlink(XQ_SHARE_DIR "/font.24", "font.24");
    ResetLibrary();
    SaveLoadResetSetup(-1);
    ReadMoveFont(14, 0, setup.board_font);
    ResetGamesAndHistory();
    read_game = -1;
    global_gp = nullptr;
    command_mode = 0;
    InitialGameButton();
    ClearScreenAndPointer();
}

std::string TextOf(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string &l : lines) s += l + "\r\n";
    return s;
}
