// Interface of the tests' X display: an Xvfb of the test program's own.
#pragma once

#include <string>

// The X display of this test program (":N"): an Xvfb of 1600 x 1200 started at the first call
// on a display it picks free itself, stopped when the program ends. "" when it cannot be
// started, with the reason in why.
std::string TestDisplay(std::string *why = nullptr);
