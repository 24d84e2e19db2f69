// Interface of the settings file setup.dat: loading, storing and resetting the record.
#pragma once

#include "shared/setup_data.h"

// 1 write setup.dat; 0 load it (or create it with defaults); -1 reset; -2 reset and keep
// the display's palette in old_rgb.
void SaveLoadResetSetup(int flag);
