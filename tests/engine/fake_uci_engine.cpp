// A scripted UCI engine for the engine tests: it logs every line it is sent and answers as its
// mode says (a well-behaved engine, one that crashes, hangs, floods or writes garbage).
//
//   fake_uci_engine MODE LOG [PV...]
//
// MODE: normal, no-variant (offers no UCI_Variant), no-xiangqi (its UCI_Variant lacks
// xiangqi), native (a native xiangqi engine: no UCI_Variant, ranks 0-9, default lines
// h2e2 h9g7|h9g7 h0g2), silent (never answers), garbage (answers with garbage, never "uciok"),
// bad-search (garbage info lines, then an illegal bestmove), crash-on-go (exit status 3),
// abort-on-go (SIGABRT), hang-on-go (stops reading and answering), flood (endless info lines during
// a search), bounds (bound lines between its exact ones), complain (refuses options it does not
// know, talks on its standard error, and at a search says its last words there and exits with
// status 4), slow (takes 0.3 s to answer a search that is not infinite). LOG: the file the received
// lines are appended to. PV: the moves of its info line; the first is its best move (default h3e3
// h10g8|h10g8 h1g3). Lines separated by '|' are the lines of the positions with 0, 1, 2, ... moves
// (the last one for longer games); a line that ends in "=N" is scored N centipawns (default 15).
// With MultiPV set to N it gives N lines, line k scored k - 1 centipawns below the first.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string mode;
std::vector<std::string> pvs; // the line of each position length
std::string pv;               // the line of the current position
int score = 15;               // its score
int multipv = 1;
FILE *log_file = nullptr;

void Say(const std::string &line) {
    std::cout << line << '\n' << std::flush;
}

std::string BestMove() {
    return pv.substr(0, pv.find(' '));
}

void Garbage() {
    std::string s = "bestmove zz99 %s%n%x\x01\x02";
    s += '\0';
    s += "\xff\xfe option name UCI_Variant";
    Say(s);
    Say(std::string(10000, 'x'));
    Say("info depth -5 score cp 99999999999999999999 pv a1a1 i10i10x j1j2");
    Say("readyok");
    Say("id name \x1b[31m%s%s%s\x7f");
}

void Info(int depth, int cp, const std::string &bound = "", const std::string &line = "") {
    for (int k = 1; k <= (bound.empty() ? multipv : 1); k++)
        Say("info depth " + std::to_string(depth) + " seldepth " + std::to_string(depth) +
            " multipv " + std::to_string(k) + " score cp " + std::to_string(cp - (k - 1)) +
            (bound.empty() ? "" : " " + bound) + " nodes 100 nps 1000 time 1 pv " +
            (line.empty() ? pv : line));
}

// The line of the position command: by its number of moves.
void TakePosition(const std::string &line) {
    int moves = 0;
    const size_t at = line.find(" moves ");
    if (at != std::string::npos)
        for (size_t i = at + 6; i < line.size(); i++) moves += line[i] == ' ';
    pv = pvs[(size_t)moves < pvs.size() ? (size_t)moves : pvs.size() - 1];
    score = 15;
    const size_t eq = pv.rfind('=');
    if (eq != std::string::npos) {
        score = std::atoi(pv.c_str() + eq + 1);
        pv.erase(eq);
        while (!pv.empty() && pv.back() == ' ') pv.pop_back();
    }
}

} // namespace

int main(int argc, char **argv) {
    mode = argc > 1 ? argv[1] : "normal";
    if (argc > 2) log_file = std::fopen(argv[2], "a");
    std::string all = mode == "native" ? "h2e2 h9g7|h9g7 h0g2" : "h3e3 h10g8|h10g8 h1g3";
    if (argc > 3) {
        all = argv[3];
        for (int i = 4; i < argc; i++) {
            all += ' ';
            all += argv[i];
        }
    }
    for (size_t b = 0;;) {
        const size_t e = all.find('|', b);
        pvs.push_back(all.substr(b, e == std::string::npos ? std::string::npos : e - b));
        while (!pvs.back().empty() && pvs.back().front() == ' ') pvs.back().erase(0, 1);
        while (!pvs.back().empty() && pvs.back().back() == ' ') pvs.back().pop_back();
        if (e == std::string::npos) break;
        b = e + 1;
    }
    pv = pvs[0];
    if (mode == "complain") {
        std::fprintf(stderr, "warming up the tables\n");
        std::fflush(stderr);
    }
    bool searching = false; // a "go infinite" waits for its stop
    std::string line;
    while (std::getline(std::cin, line)) {
        if (log_file) {
            std::fprintf(log_file, "%s\n", line.c_str());
            std::fflush(log_file);
        }
        if (mode == "silent") continue;
        if (mode == "garbage") {
            Garbage();
            continue;
        }
        const std::string word = line.substr(0, line.find(' '));
        if (word == "uci") {
            if (mode == "complain" || mode == "native") Say("Fake Engine 1.0 by The Tests");
            Say("id name Fake Engine 1.0");
            Say("id author The Tests");
            if (mode == "no-xiangqi")
                Say("option name UCI_Variant type combo default chess var chess var shogi");
            else if (mode != "no-variant" && mode != "native")
                Say("option name UCI_Variant type combo default chess var chess var xiangqi");
            Say("option name Hash type spin default 16 min 1 max 1024");
            Say("option name MultiPV type spin default 1 min 1 max 500");
            Say("option name Skill Level type spin default 20 min 0 max 20");
            Say("uciok");
        } else if (word == "setoption") {
            const size_t v = line.find(" value ");
            const std::string name = line.substr(15, v == std::string::npos ? v : v - 15);
            if (name == "MultiPV" && v != std::string::npos)
                multipv = std::atoi(line.c_str() + v + 7);
            if (name == "UCI_Variant") Say("info string variant xiangqi files 9 ranks 10");
            if (mode == "complain" && name != "Hash" && name != "MultiPV" &&
                name != "Skill Level" && name != "UCI_Variant")
                Say("No such option: " + name);
        } else if (word == "position") {
            TakePosition(line);
        } else if (word == "isready") {
            Say("readyok");
        } else if (word == "go") {
            if (mode == "crash-on-go") return 3;
            if (mode == "abort-on-go") std::abort();
            if (mode == "complain") {
                std::fprintf(stderr, "the hash table is gone\nfatal: giving up");
                return 4;
            }
            if (mode == "hang-on-go") {
                while (true) pause();
            }
            if (mode == "bad-search") {
                Say("info depth 3 score cp 40 pv i10a1 a1a1");
                Say("info depth 4 score mate pv");
                Say("info " + std::string(5000, '9'));
                Say("bestmove i10a1");
                continue;
            }
            if (mode == "flood") {
                for (int i = 0; i < 20000; i++) Info(1 + i % 30, i);
                searching = true;
                continue;
            }
            Info(1, score - 3);
            if (mode == "bounds") {
                // A fail high with a short line, its exact score, then a fail low.
                Info(2, 50, "lowerbound", BestMove());
                Info(2, 20);
                Info(3, 5, "upperbound", BestMove());
            } else {
                Info(2, score);
            }
            if (line.find("infinite") != std::string::npos) {
                searching = true;
            } else {
                if (mode == "slow") usleep(300000);
                Say("bestmove " + BestMove());
            }
        } else if (word == "stop") {
            if (searching) Say("bestmove " + BestMove());
            searching = false;
        } else if (word == "quit") {
            return 0;
        }
    }
    return 0;
}
