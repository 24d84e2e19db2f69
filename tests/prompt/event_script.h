// Interface of the tests' event scripts: the headless input wait driven by a script file.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/child_process.h"
#include "platform/platform.h"

// Thrown when the input wait polls past the end of a script (the code under test waited for
// more input than the script holds).
struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("the event script ended while input was awaited") {}
};

// Writes the script into the current directory and runs the input wait from it.
inline void LoadScript(const std::string &text) {
    WriteFile("events.txt", text);
    plat::script_end = [] { throw ScriptEnded(); };
    std::string error = plat::ScriptLoad("events.txt");
    ASSERT_EQ(error, "");
}
