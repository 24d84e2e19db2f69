// The program's entry point.
#include "devices/graph.h"
#include "devices/memio.h"
#include "chinesetext/history.h"
#include "printsetup/setup_record.h"

int main(int, char **) {
    InitGraph();
    AllocateHistory();
    SaveLoadResetSetup(-2);
    SaveLoadResetSetup(0);
    Over("");
}
