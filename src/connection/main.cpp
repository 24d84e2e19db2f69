// The program's entry point: the start-up, the command line, the connection or the offline
// login, the main loop and the end.
#include <cstdio>
#include <cstring>
#include <string>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "connection/exit_routine.h"
#include "connection/game_transfer.h"
#include "connection/line_reader.h"
#include "connection/login.h"
#include "connection/main_loop.h"
#include "connection/network.h"
#include "devices/graph.h"
#include "devices/memio.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/explorer_view.h"
#include "gamelibrary/score_remarks.h"
#include "gamelibrary/zaduv_file.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/open_games.h"
#include "gamemodel/user_play.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"
#include "shared/play_settings.h"
#include "shared/pubvar.h"

int main(int argc, char **argv) {
    LoadServerSettings();
    EarlyOptions(argc, argv);
    // Without a display the window would never be seen: say so instead of waiting unseen.
    if (std::string why = plat::DisplayMissing(); !why.empty()) {
        std::fprintf(stderr, "%s: %s\n", program_title, why.c_str());
        return 1;
    }
    xqnt_ready = 0;
    login = 0;
    Caret(0);
    CheckET();
    head_ndx = -1;
    std::strcpy(prompt_mark, "Please wait...");
    InitGraph();
    AllocateHistory();
    AllocateBookTables();
    InitialRemarks();
    AllocateGames();
    InitialListing();
    InitialExplorer();
    AllocateUserPlay();
    OpenFont();
    SaveLoadResetSetup(-2);
    SaveLoadResetSetup(0);
    LoadPlaySettings();
    ClientTerminal(1);
    my_password[0] = 0;
    my_name[0] = 0;
    if (video_addr != 0xA000)
        InsertHistory("If you can not see MOUSE, please run ETMOUSE.com of ET", 7);
    OpenGBook();
    const char *offline_name = ReadCommandLine(argc, argv);
    if (offline_name)
        OfflineLogin(offline_name);
    else
        StartConnection();
    while (network_status == 0) Commander();
    // A line the server did not end before the connection closed is shown all the same.
    ShowUnfinishedLine();
    EndTransfers(); // a game cut short by the end of the connection is marked so
    EndProgram();
}
