// The analysis of a whole game: the engine asked about every position of the main line, its
// scores turned into the standard remarks and score lines of the moves, mistakes found, and
// the evaluation drawn as a PNG picture.
#include "gamelibrary/game_analysis.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "gamelibrary/score_remarks.h"
#include "gamemodel/engine_games.h"
#include "gamemodel/legal.h"
#include "gamemodel/position.h"
#include "platform/platform.h"

namespace {

constexpr int kWinning = 500;             // centipawns: a winning position
constexpr int kMuchBetter = 250;          // much better
constexpr int kBetter = 100;              // better
constexpr int kInitiative = 40;           // the initiative
constexpr int kBalanced = 11;             // k of the balanced remark
constexpr int kDecided = 1000;            // centipawns beyond which a game counts as decided
constexpr char kScorePrefix[] = "score "; // begins the score line of a move

// The remark line of entry e that begins with prefix (its index), 0 when there is none.
int RemarkLine(const GAME *gp, int e, const char *prefix) {
    const unsigned r = gp->remark_index[e];
    if (r == 0 || !gp->remark) return 0;
    for (unsigned i = r; i < gp->total_remark; i++) {
        if (std::strncmp(gp->remark[i].rem, prefix, std::strlen(prefix)) == 0) return (int)i;
        if (gp->remark[i].final) break;
    }
    return 0;
}

// Puts text in place of the line of entry e beginning with prefix, or adds it to the remark.
void SetRemarkLine(GAME *gp, int e, const char *prefix, const char *text) {
    if (const int i = RemarkLine(gp, e, prefix)) {
        std::snprintf(gp->remark[i].rem, kRemarkBytes + 1, "%s", text);
        return;
    }
    InsertRemark(gp, &gp->remark_index[e], text);
}

// A score for red as text: "+35", "-M4".
std::string ScoreWords(const POSITION_SCORE &p) {
    char text[16];
    if (p.mate)
        std::snprintf(text, sizeof text, "%cM%d", p.mate > 0 ? '+' : '-', std::abs(p.mate));
    else if (p.score >= kMateScore - 1000 || p.score <= -(kMateScore - 1000))
        std::snprintf(text, sizeof text, "%cM0", p.score > 0 ? '+' : '-');
    else
        std::snprintf(text, sizeof text, "%+d", p.score);
    return text;
}

// ---- The picture ----

struct Picture {
    std::vector<uint8_t> rgb;
    void Dot(int x, int y, const uint8_t *c) {
        if (x < 0 || y < 0 || x >= kGraphWidth || y >= kGraphHeight) return;
        std::memcpy(&rgb[3 * ((size_t)y * kGraphWidth + x)], c, 3);
    }
    void Line(int x0, int y0, int x1, int y1, const uint8_t *c, int thick) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            for (int a = 0; a < thick; a++)
                for (int b = 0; b < thick; b++) Dot(x0 + a, y0 + b, c);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
};

constexpr int kMargin = 12; // pixels around the plot
// Colours of the picture.
constexpr uint8_t kPaper[3] = {255, 255, 255}, kGrid[3] = {220, 220, 220},
                  kAxis[3] = {120, 120, 120}, kCurve[3] = {20, 20, 20},
                  kRedArea[3] = {240, 170, 170}, kBlackArea[3] = {170, 170, 170},
                  kMistake[3] = {40, 80, 220};

// The height of a score: a soft scale (small differences stay visible, mates at the edge).
int ScoreY(int score) {
    const double v = score;
    const double f = v / (std::abs(v) + 300.0);
    const int half = (kGraphHeight - 2 * kMargin) / 2;
    return kGraphHeight / 2 - (int)(f * half);
}

} // namespace

std::vector<POSITION_SCORE> MainLinePositions(const GAME *gp) {
    std::vector<POSITION_SCORE> out;
    POSITION_SCORE p{};
    p.depth = -1;
    p.best_from = p.best_to = -1;
    GameStartBoard(gp, p.board);
    int hand = 0;
    p.stm = SideToMove(gp->black_first, hand);
    out.push_back(p);
    // The main line goes on into the first group at each branch point, and ends with it.
    for (int i = 1; i < gp->total_entry; i++) {
        const MOVE_ENTRY &e = gp->entry[i];
        if (IsBegin(e)) continue;
        if (IsEnd(e) || !IsMove(e)) break;
        const MOVE &m = e.move;
        if (m.f_pos >= kSquares || m.t_pos >= kSquares) break;
        p.board[m.t_pos] = p.board[m.f_pos];
        p.board[m.f_pos] = 0;
        p.entry = i;
        p.stm = SideToMove(gp->black_first, ++hand);
        out.push_back(p);
    }
    return out;
}

bool AnalysePositions(const GAME *gp, ENGINE *e, const char *go, int limit_ms,
                      std::vector<POSITION_SCORE> &positions, void (*progress)(int, int),
                      std::string *why) {
    static GAME work; // the game standing at each position in turn (for its command)
    work = *gp;
    work.remark = nullptr;
    static char command[kUciCommandMax];
    int hand = 0;
    for (size_t i = 0; i < positions.size(); i++, hand++) {
        POSITION_SCORE &p = positions[i];
        p.known = 0;
        p.mate = 0;
        p.best_from = p.best_to = -1;
        NODE list[kMaxNode];
        const int n = LegalMoves(p.board, p.stm, list);
        if (n == 0) {
            // No move: the side to move has lost (mate or stalemate), by the rules.
            p.known = 1;
            p.score = p.stm == kRed ? -kMateScore : kMateScore;
        } else if (n > 0) {
            work.entry_now = (int16_t)p.entry;
            work.hand_no = (int16_t)hand;
            std::memcpy(work.state, p.board, kSquares);
            if (!UciPositionCommand(&work, command, sizeof command, e->rank_base) ||
                !EngineSearch(e, command, go, limit_ms)) {
                *why = e->state == kUciFailed ? e->error : "the position does not fit a command";
                return false;
            }
            while (e->best < 0 && e->state != kUciFailed) {
                EnginePoll(e);
                if (e->best < 0) plat::WaitIdle(20); // wakes when the engine writes
            }
            if (e->state == kUciFailed) {
                *why = e->error;
                return false;
            }
            const UCI_INFO &info = e->info;
            if (e->best == 1) {
                if (!IsLegalMove(p.board, p.stm, e->best_from, e->best_to)) {
                    char move[8];
                    UciMoveText(e->best_from, e->best_to, move, e->rank_base);
                    *why = std::string("the engine does not fit the position: its move ") + move +
                           " is not legal here";
                    return false;
                }
                p.best_from = e->best_from;
                p.best_to = e->best_to;
            }
            p.depth = info.depth;
            if (info.score_kind == kUciCentipawn) {
                p.known = 1;
                p.score = p.stm == kRed ? info.score : -info.score;
            } else if (info.score_kind == kUciMate) {
                // Mate in n for the side to move when n > 0, mated otherwise.
                const bool red_mates = info.score > 0 ? p.stm == kRed : p.stm != kRed;
                const int moves = std::abs(info.score);
                p.known = 1;
                p.mate = red_mates ? (moves ? moves : 1) : -(moves ? moves : 1);
                p.score = red_mates ? kMateScore - moves : -(kMateScore - moves);
            }
        }
        if (progress) progress((int)i + 1, (int)positions.size());
    }
    for (size_t i = 1; i < positions.size(); i++) {
        const POSITION_SCORE &before = positions[i - 1];
        POSITION_SCORE &after = positions[i];
        after.loss = 0;
        if (!before.known || !after.known) continue;
        // Beyond kDecided the game is decided: a worse score there is no mistake.
        const auto bounded = [](int v) {
            return v > kDecided ? kDecided : v < -kDecided ? -kDecided : v;
        };
        const int gain = bounded(after.score) - bounded(before.score); // for red
        const int loss = before.stm == kRed ? -gain : gain;
        after.loss = loss > 0 ? loss : 0;
    }
    return true;
}

int RemarkOfScore(const POSITION_SCORE &p) {
    const int v = std::abs(p.score), side = p.score >= 0 ? 0 : 5;
    if (p.mate || v >= kMateScore - 1000) return side;
    if (v >= kWinning) return side + 1;
    if (v >= kMuchBetter) return side + 2;
    if (v >= kBetter) return side + 3;
    if (v >= kInitiative) return side + 4;
    return kBalanced;
}

std::string ScoreLine(const GAME *, const std::vector<POSITION_SCORE> &positions, size_t i) {
    const POSITION_SCORE &p = positions[i];
    std::string line = kScorePrefix + ScoreWords(p);
    if (!p.mate && p.depth >= 0) line += " d" + std::to_string(p.depth);
    if (i > 0 && p.loss >= kMistakeCentipawns) {
        const POSITION_SCORE &before = positions[i - 1];
        line += " mistake -" + std::to_string(p.loss > 9999 ? 9999 : p.loss);
        char best[8];
        if (before.best_from >= 0 &&
            ChineseMoveText(before.board, before.stm, before.best_from, before.best_to, best))
            line += std::string(" best ") + best;
    }
    if (line.size() > (size_t)kRemarkBytes) line.resize(kRemarkBytes);
    return line;
}

int WriteScoreRemarks(GAME *gp, const std::vector<POSITION_SCORE> &positions) {
    int mistakes = 0;
    for (size_t i = 1; i < positions.size(); i++) {
        const POSITION_SCORE &p = positions[i];
        if (!p.known) continue;
        SetRemarkLine(gp, p.entry, "@*", rem_score[RemarkOfScore(p)].rem);
        SetRemarkLine(gp, p.entry, kScorePrefix, ScoreLine(gp, positions, i).c_str());
        mistakes += p.loss >= kMistakeCentipawns;
    }
    gp->change = 1;
    return mistakes;
}

bool DrawEvaluationGraph(const std::vector<POSITION_SCORE> &positions, const char *path) {
    Picture pic;
    pic.rgb.resize((size_t)kGraphWidth * kGraphHeight * 3);
    for (int y = 0; y < kGraphHeight; y++)
        for (int x = 0; x < kGraphWidth; x++) pic.Dot(x, y, kPaper);
    const int left = kMargin, right = kGraphWidth - kMargin;
    const int n = (int)positions.size();
    auto X = [&](int i) { return n > 1 ? left + (right - left) * i / (n - 1) : left; };
    // The grid: every ten moves (twenty half-moves), and the scores +-100, +-300, +-1000.
    for (int i = 0; i < n; i += 20) pic.Line(X(i), kMargin, X(i), kGraphHeight - kMargin, kGrid, 1);
    for (int v : {100, 300, 1000}) {
        pic.Line(left, ScoreY(v), right, ScoreY(v), kGrid, 1);
        pic.Line(left, ScoreY(-v), right, ScoreY(-v), kGrid, 1);
    }
    // The area between the zero line and the score: red's advantage up, black's down.
    const int zero = ScoreY(0);
    int last = 0;
    std::vector<int> ys((size_t)n, zero);
    for (int i = 0; i < n; i++) {
        if (positions[(size_t)i].known) last = positions[(size_t)i].score;
        ys[(size_t)i] = ScoreY(last);
    }
    for (int i = 0; i + 1 < n; i++)
        for (int x = X(i); x < X(i + 1) || (x == X(i) && i + 2 == n); x++) {
            const int span = X(i + 1) - X(i);
            const int y =
                span ? ys[(size_t)i] + (ys[(size_t)i + 1] - ys[(size_t)i]) * (x - X(i)) / span
                     : ys[(size_t)i];
            for (int k = std::min(y, zero); k <= std::max(y, zero); k++)
                pic.Dot(x, k, y < zero ? kRedArea : kBlackArea);
            if (x >= X(i + 1)) break;
        }
    pic.Line(left, zero, right, zero, kAxis, 1);
    for (int i = 0; i + 1 < n; i++)
        pic.Line(X(i), ys[(size_t)i], X(i + 1), ys[(size_t)i + 1], kCurve, 2);
    // Mistakes: a mark from the zero line to the score after the move.
    for (int i = 1; i < n; i++) {
        if (positions[(size_t)i].loss < kMistakeCentipawns) continue;
        pic.Line(X(i), zero, X(i), ys[(size_t)i], kMistake, 2);
        for (int a = -3; a <= 3; a++)
            pic.Line(X(i) - 3, ys[(size_t)i] + a, X(i) + 3, ys[(size_t)i] + a, kMistake, 1);
    }
    return plat::SaveRgbPng(path, kGraphWidth, kGraphHeight, pic.rgb.data());
}

bool StartReadyEngine(ENGINE *e, std::string *why) {
    ENGINE_SETUP s;
    ReadEngineSetup(&s);
    if (!EngineStart(e, s.command, s.options, s.option_count, s.timeout_ms, s.ranks, 1)) {
        *why = e->error;
        return false;
    }
    while (e->state != kUciReady && e->state != kUciFailed) {
        EnginePoll(e);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (e->state == kUciFailed) {
        *why = e->error;
        for (int i = 0; i < e->note_total; i++)
            if (const char *note = EngineNote(e, i, nullptr)) *why += std::string("\n") + note;
        return false;
    }
    return true;
}
