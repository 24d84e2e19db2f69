// Interface of the free memory report of the start-up (the DOS far heap's place).
#pragma once

namespace plat {
// Bytes of memory the program could still allocate: the system's available memory.
long long FreeMemory();
} // namespace plat
