// A scripted UCI engine for the engine tests: it logs every line it is sent and answers as its
// mode says (a well-behaved engine, one that crashes, hangs, floods or writes garbage).
//
//   fake_uci_engine MODE LOG [PV...]
//
// MODE: normal, no-variant (offers no UCI_Variant), no-xiangqi (its UCI_Variant lacks
// xiangqi), silent (never answers), garbage (answers with garbage, never "uciok"),
// bad-search (garbage info lines, then an illegal bestmove), crash-on-go (exit status 3),
// abort-on-go (SIGABRT), hang-on-go (stops reading and answering), flood (endless info lines
// during a search). LOG: the file the received lines are appended to. PV: the moves of its
// info line; the first is its best move (default h3e3 h10g8).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

std::string mode, pv = "h3e3 h10g8";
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

void Info(int depth, int cp) {
    Say("info depth " + std::to_string(depth) + " seldepth " + std::to_string(depth) +
        " multipv 1 score cp " + std::to_string(cp) + " nodes 100 nps 1000 time 1 pv " + pv);
}

} // namespace

int main(int argc, char **argv) {
    mode = argc > 1 ? argv[1] : "normal";
    if (argc > 2) log_file = std::fopen(argv[2], "a");
    if (argc > 3) {
        pv = argv[3];
        for (int i = 4; i < argc; i++) {
            pv += ' ';
            pv += argv[i];
        }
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
            Say("id name Fake Engine 1.0");
            Say("id author The Tests");
            if (mode == "no-xiangqi")
                Say("option name UCI_Variant type combo default chess var chess var shogi");
            else if (mode != "no-variant")
                Say("option name UCI_Variant type combo default chess var chess var xiangqi");
            Say("option name Hash type spin default 16 min 1 max 1024");
            Say("uciok");
        } else if (word == "isready") {
            Say("readyok");
        } else if (word == "go") {
            if (mode == "crash-on-go") return 3;
            if (mode == "abort-on-go") std::abort();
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
            Info(1, 12);
            Info(2, 15);
            if (line.find("infinite") != std::string::npos)
                searching = true;
            else
                Say("bestmove " + BestMove());
        } else if (word == "stop") {
            if (searching) Say("bestmove " + BestMove());
            searching = false;
        } else if (word == "quit") {
            return 0;
        }
    }
    return 0;
}
