// Interface of the test helper that drives the headless platform with an event script.
#pragma once

#include <string>

// Loads the script text (one command a line) in place of XQ_EVENTS, keeps its end from
// stopping the program, and takes the first poll (the empty type-ahead), so that the next
// GetInput runs the first command. Returns the platform's error text ("" when loaded).
std::string LoadEvents(const std::string &script);
