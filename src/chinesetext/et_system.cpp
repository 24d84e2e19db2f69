// The resident Chinese system: detection at start-up, its status line, the text cursor.
#include <cstdio>
#include <cstdlib>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/et_services.h"
#include "platform/platform.h"

void CheckET() {
    unsigned ax = 0x9100, bx = 0;
    plat::EtInstallCheck(ax, bx);
    if (ax == 0x9100 && bx == 0) return;
    ET_POS = 55;
    OH = 24;
    switch (ax & 0x0F) {
    case 7: video_addr = 0xAE98; break;
    case 8: break;
    default:
        std::printf("You can run ET16V.com or ET16V-16.com olny.\n");
        std::printf("Please do not run ET24\n");
        std::fflush(stdout);
        plat::Caret(1);
        std::exit(1);
    }
    plat::EtStartCall(0x8041);
    plat::EtStartCall(0x8061);
}

void ShowET_StatusLine() {
    if (!ET_POS) return;
    HideMouse();
    setfillstyle(1, 1);
    bar(0, inp_y + 19, MaxX, MaxY);
    plat::EtStatusLine();
    plat::EtStatusLine();
    ShowMouse();
}

void Caret(int show) {
    plat::Caret(show);
}
