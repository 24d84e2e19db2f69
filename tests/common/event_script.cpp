// Test helper: event scripts for the headless platform, written to a temporary file.
#include "event_script.h"

#include <unistd.h>

#include <cstdlib>

#include "child_process.h"
#include "devices/input.h"
#include "platform/platform.h"

std::string LoadEvents(const std::string &script) {
    char name[] = "/tmp/xqtest-events-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return "cannot make a script file";
    close(fd);
    WriteFile(name, script);
    plat::script_end = [] {};
    std::string error = plat::ScriptLoad(name);
    unlink(name);
    if (error.empty()) GetInput();
    return error;
}
