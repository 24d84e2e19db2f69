// The headless event script's waitfor while the program stores many lines: 100,000 lines
// stored under a pending waitfor, the script polled after every ten, until the line it waits
// for comes last.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

int main() {
    setenv("XQ_VIDEO", "headless", 1);
    const std::string path =
        (std::filesystem::temp_directory_path() / "xq-bench-waitfor.txt").string();
    std::ofstream(path) << "waitfor the last line\nkey 0x1C0D\n";
    plat::script_end = [] {};
    if (!plat::ScriptLoad(path.c_str()).empty()) return 2;
    plat::detail::ScriptPoll(); // the empty type-ahead
    plat::detail::ScriptPoll(); // the waitfor in hand
    constexpr int kLines = 100000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kLines; i++) {
        plat::HistoryLineStored(
            ("a line of the server's text, number " + std::to_string(i)).c_str());
        if (i % 10 == 9) plat::detail::ScriptPoll();
    }
    plat::HistoryLineStored("the last line");
    plat::detail::ScriptPoll();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::filesystem::remove(path);
    const bool matched = plat::KeyReady() && plat::KeyRead() == 0x1C0D;
    std::printf("waitfor: %d lines stored and polled in %.3f s (limit 1 s)%s\n", kLines, took,
                matched ? "" : ", NOT MATCHED");
    return matched && took <= 1.0 ? 0 : 1;
}
