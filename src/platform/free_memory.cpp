// The free memory report from the system's page counts.
#include "platform/free_memory.h"

#include <unistd.h>

#include <cstdio>

namespace plat {

long long FreeMemory() {
    // MemAvailable counts what can be had without swapping; the free pages are the fallback.
    if (FILE *fp = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        long long kb = -1;
        while (std::fgets(line, sizeof line, fp))
            if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
        std::fclose(fp);
        if (kb >= 0) return kb * 1024;
    }
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? (long long)pages * size : 0;
}

} // namespace plat
