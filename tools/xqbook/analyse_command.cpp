// xqbook analyse: the games of a book searched position by position with the engine of
// engine.cfg, the scores written into each game as remarks and the game saved, the
// evaluation drawn as a PNG when asked.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamelibrary/book_files.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/game_analysis.h"
#include "gamelibrary/game_text.h"
#include "gamemodel/engine_games.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "xqbook.h"

namespace {

unsigned book_shown, game_shown; // the game whose progress is shown
bool progress_line = false;      // a progress line stands on the terminal

void Progress(int done, int total) {
    std::fprintf(stderr, "\ranalyse: book %03u game %03u: position %d of %d ", book_shown,
                 game_shown, done, total);
    std::fflush(stderr);
    progress_line = true;
}

void EndProgress() {
    if (!progress_line) return;
    std::fprintf(stderr, "\r%60s\r", "");
    std::fflush(stderr);
    progress_line = false;
}

// The picture's file for game g: path itself for one game, else with "-NNN" before ".png".
std::string GraphPath(const std::string &path, unsigned g, bool several) {
    if (!several) return path;
    char number[8];
    std::snprintf(number, sizeof number, "-%03u", g);
    const size_t dot = path.rfind(".png");
    if (dot != std::string::npos && dot + 4 == path.size())
        return path.substr(0, dot) + number + ".png";
    return path + number;
}

// Analyses game g of book b, saves it and draws its picture: "" or the message.
std::string AnalyseOne(ENGINE *e, unsigned b, unsigned g, const std::string &go, int limit_ms,
                       const std::string &graph) {
    std::string why;
    GAME *gp = ReadGame(b, g, &why);
    if (!gp) return why;
    std::vector<POSITION_SCORE> positions = MainLinePositions(gp);
    book_shown = b;
    game_shown = g;
    const bool ok = AnalysePositions(gp, e, go.c_str(), limit_ms, positions,
                                     plat::IsTerminal(stderr) ? Progress : nullptr, &why);
    EndProgress();
    if (!ok) {
        FreeGame(gp);
        return why;
    }
    const int mistakes = WriteScoreRemarks(gp, positions);
    // Saved into its own slot, as the book manager saves a game read from it.
    why = OpenBookOf(b);
    choice[0] = (uint16_t)g;
    last_error[0] = 0;
    if (why.empty() && !SaveSystemGame(gp, kSaveFromManager))
        why = last_error[0] ? Utf8(last_error) : "the game was not saved";
    if (!why.empty()) {
        FreeGame(gp);
        return "book " + std::to_string(b) + " game " + std::to_string(g) + ": " + why;
    }
    std::printf("%03u\t%03u\t%s\t%zu positions\t%d mistake%s\n", b, g, Utf8(gp->subject).c_str(),
                positions.size(), mistakes, mistakes == 1 ? "" : "s");
    if (!graph.empty()) {
        if (!DrawEvaluationGraph(positions, graph.c_str())) {
            FreeGame(gp);
            return "the picture " + graph + " can not be written";
        }
        std::printf("%03u\t%03u\tgraph %s\n", b, g, graph.c_str());
    }
    FreeGame(gp);
    return "";
}

} // namespace

int Analyse(int argc, char **argv) {
    unsigned b, g = 0;
    bool one = false;
    int i = 0;
    if (argc < 1 || !Number(argv[0], kMaxBooks, &b))
        return Fail("analyse: give a book number, maybe a game number, and maybe --movetime MS "
                    "or --depth N and --graph FILE.png");
    i = 1;
    if (i < argc && argv[i][0] != '-') {
        if (!Number(argv[i], kMaxBookGames, &g)) return Fail("analyse: bad game number");
        one = true;
        i++;
    }
    ENGINE_SETUP s;
    ReadEngineSetup(&s);
    int movetime = s.movetime_ms, depth = s.depth;
    std::string graph;
    for (; i < argc; i++) {
        const std::string a = argv[i];
        unsigned v;
        if (a == "--movetime" || a == "--depth") {
            const bool by_depth = a == "--depth";
            if (i + 1 >= argc || !Number(argv[i + 1], by_depth ? 100 : 3600001, &v) || v == 0)
                return Fail("analyse: " + a +
                            (by_depth ? " takes a depth of 1 to 99 plies"
                                      : " takes 1 to 3600000 milliseconds"));
            if (by_depth) {
                depth = (int)v;
                movetime = 0;
            } else {
                movetime = (int)v;
                depth = 0;
            }
            i++;
        } else if (a == "--graph" && i + 1 < argc && graph.empty()) {
            graph = argv[++i];
        } else {
            return Fail("analyse: " + a + " is no option of analyse (or lacks its value)");
        }
    }
    const std::string go =
        depth > 0 ? "go depth " + std::to_string(depth) : "go movetime " + std::to_string(movetime);
    std::string why = OpenBookOf(b);
    if (!why.empty()) return Fail(why);
    const unsigned games = total_item[0];
    if (one && g >= games)
        return Fail("no game " + std::to_string(g) + " in book " + std::to_string(b));
    ENGINE e{};
    if (!StartReadyEngine(&e, &why)) return Fail("the engine: " + why);
    int status = 0;
    for (unsigned k = one ? g : 0; k < (one ? g + 1 : games); k++) {
        why = AnalyseOne(&e, b, k, go, depth > 0 ? 0 : movetime,
                         graph.empty() ? "" : GraphPath(graph, k, !one));
        if (!why.empty()) {
            status = Fail(why);
            if (e.state == kUciFailed) break; // no engine for the games after it
        }
    }
    EngineEnd(&e);
    return status;
}
