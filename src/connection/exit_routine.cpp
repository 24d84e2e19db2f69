// The program's last routine.
#include "connection/exit_routine.h"

#include <cstdio>
#include <cstdlib>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"

void OverPrint(const char *message) {
    if (save_setup) SaveLoadResetSetup(1);
    closegraph();
    if (output_history) {
        int first = oh - 24;
        if (first < 0) first = 0;
        for (int i = first; i < oh; i++) {
            const SCREEN &line = output_history[i];
            if (line.len < kListingRow) std::printf("%s", line.s);
            std::printf("\n");
        }
    }
    std::printf("\n%s\n", message);
    plat::Caret(1);
    std::fflush(stdout);
    std::exit(0);
}
