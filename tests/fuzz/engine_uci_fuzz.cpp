// Fuzzes the handling of an engine's output: the line assembly, the handshake, info and
// bestmove lines of current and stopped searches, and the analysis text made from what the
// engine said, in any state of the session.
//
// The first byte of an input chooses the session's state and the searches asked, the second
// how the rest is cut into reads, the lines asked for and how the engine counts ranks.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gamemodel/board_tables.h"
#include "gamemodel/engine_games.h"
#include "gamemodel/engine_uci.h"
#include "gamemodel/legal.h"

namespace {

int sink = -1; // where the session's commands go (/dev/null)
ENGINE e;      // the session fed

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    sink = open("/dev/null", O_WRONLY);
    return sink >= 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    e = ENGINE{};
    e.best = -1;
    e.timeout_ms = 1000;
    e.multipv = 1 + ((data[1] >> 2) & 3);
    e.rank_base = (data[1] >> 4) & 1;
    e.child.to_fd = dup(sink); // the session closes it when it fails
    static const int states[4] = {kUciStarting, kUciSyncing, kUciReady, kUciReady};
    e.state = states[mode & 3];
    if (e.state == kUciReady) {
        // One to three searches asked, the earlier ones replaced or stopped.
        for (int i = 0; i <= ((mode >> 2) & 1) + ((mode >> 3) & 1); i++)
            EngineSearch(&e, "position startpos", (mode & 16) ? "go depth 5" : "go infinite",
                         (mode & 16) ? 100 : 0);
        if (mode & 32) EngineStopSearch(&e);
    } else {
        EngineSearch(&e, "position startpos", "go infinite", 0); // waits for readyok
    }
    static const size_t chunks[4] = {1, 7, 100, 4096};
    const size_t chunk = chunks[data[1] & 3];
    for (size_t at = 2; at < size; at += chunk) {
        const size_t n = size - at < chunk ? size - at : chunk;
        EngineFeed(&e, reinterpret_cast<const char *>(data + at), n);
        // What the client shows of it: the analysis text of each line with its bound, checked
        // against the rules on the start position for either side; the engine's own words.
        for (int k = 0; k < e.line_count; k++) {
            char text[80];
            const UCI_INFO *bound = e.bounds[k].score_kind ? &e.bounds[k] : nullptr;
            AnalysisText("L1", e.lines[k], bound, k == 0, &init_state[0][0], (mode >> 6) & 1, text);
            if (std::strlen(text) > 78) std::abort();
        }
        if (e.line_count > e.multipv) std::abort();
        for (int i = 0; i < e.note_total; i++)
            if (const char *note = EngineNote(&e, i, nullptr))
                if (std::strlen(note) >= (size_t)kUciNoteMax) std::abort();
    }
    if (e.child.to_fd >= 0) close(e.child.to_fd);
    return 0;
}
