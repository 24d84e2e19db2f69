// Benchmark: the start-up of each tool (xqbook, xqntd, xqperft), from the exec to its exit after
// printing its usage, the median and the fastest of many runs, with the shared libraries it
// loads and whether SDL, X11, Wayland or an audio library is among them; beside them an empty
// program's (true), the least any program takes on this machine.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr int kRuns = 300;
constexpr const char *kTools[] = {"xqbook", "xqntd", "xqperft"};

// Milliseconds from the spawn of path --help to its exit, its output thrown away; -1 when it
// could not be run.
double OneRun(const std::string &path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(path.c_str()), const_cast<char *>("--help"), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The shared libraries ldd lists for path, and how many of them belong to a desktop.
void Libraries(const std::string &path, int *all, int *desktop) {
    *all = *desktop = 0;
    FILE *p = popen(("ldd " + path + " 2>/dev/null").c_str(), "r");
    if (!p) return;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        const std::string l = line;
        if (l.find("linux-vdso") != std::string::npos) continue;
        (*all)++;
        for (const char *name : {"SDL", "libX", "xcb", "wayland", "pulse", "asound", "jack"})
            if (l.find(name) != std::string::npos) {
                (*desktop)++;
                break;
            }
    }
    pclose(p);
}

} // namespace

int main() {
    std::printf("start-up of the tools: exec to exit of TOOL --help, %d runs each\n", kRuns);
    int status = 0;
    std::vector<std::string> paths;
    for (const char *tool : kTools) paths.push_back(std::string(XQ_BUILD_DIR) + "/" + tool);
    paths.push_back("/bin/true");
    for (const std::string &path : paths) {
        const char *tool = path.c_str() + path.rfind('/') + 1;
        std::vector<double> ms;
        OneRun(path); // the first run brings the files into the page cache
        for (int i = 0; i < kRuns; i++) {
            const double t = OneRun(path);
            if (t < 0) break;
            ms.push_back(t);
        }
        if (ms.empty()) {
            std::printf("  %-8s cannot be run (%s)\n", tool, path.c_str());
            status = 1;
            continue;
        }
        std::sort(ms.begin(), ms.end());
        int all = 0, desktop = 0;
        Libraries(path, &all, &desktop);
        std::printf("  %-8s median %6.3f ms  fastest %6.3f ms  %2d shared libraries, %d of a "
                    "desktop (SDL, X11, Wayland, audio)\n",
                    tool, ms[ms.size() / 2], ms.front(), all, desktop);
    }
    return status;
}
