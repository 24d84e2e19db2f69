// Interface of the contact sheet: every generated font and table drawn for a person to judge.
#pragma once

#include "kit.h"

#include <string>

// Writes the sheet as a PNG: each font and table at its real size and enlarged.
void WriteSheet(const KitData &kit, const std::string &path);
