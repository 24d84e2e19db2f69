// The opening explorer's index: for every book a file explorer/NNN.idx that lists, sorted by
// position key, each position of each game's main line with the move the game played there,
// and each game's result. The file records the book's index file and directory as they were
// when it was made; one that no longer fits them, or that fails its checks, is made anew.
#include "gamelibrary/explorer_index.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "gamelibrary/book_files.h"
#include "gamelibrary/score_remarks.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/legal.h"
#include "gamemodel/position.h"
#include "platform/platform.h"
#include "shared/text_words.h"

namespace {

// --- Position keys ---

constexpr uint64_t SplitMix(uint64_t &x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// One random number for each of the 14 kinds of piece on each of the 90 points, and one for
// red to move; fixed for ever, since the index files keep the keys.
struct KeyTable {
    uint64_t piece[14][90];
    uint64_t red;
};
constexpr KeyTable MakeKeyTable() {
    KeyTable t{};
    uint64_t seed = 0x58514558504C5231ULL;
    for (auto &kind : t.piece)
        for (uint64_t &k : kind) k = SplitMix(seed);
    t.red = SplitMix(seed);
    return t;
}
constexpr KeyTable kKeys = MakeKeyTable();

// --- The index file ---

constexpr char kMagic[8] = {'X', 'Q', 'E', 'X', 'P', 'L', 'R', '1'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kBlockEntries = 4096; // entries under one check sum

#pragma pack(push, 1)
struct FileHeader {
    char magic[8];
    uint32_t version;
    uint32_t book;
    int64_t name_size;  // the book's index file: its length
    int64_t name_stamp; // and its last change
    int64_t dir_stamp;  // the book's directory: its last change
    uint32_t games;
    uint32_t entries;
    uint32_t blocks;
    uint32_t reserve;
    uint64_t check; // FNV-1a of the header before it, the game table and the block table
};
struct GameRecord {
    uint8_t result; // ExplorerResult
    uint8_t flags;  // kGameSetUp, kGameUnread
    uint16_t plies; // half-moves of the main line
};
struct BlockRecord {
    uint64_t first_key;
    uint64_t check; // FNV-1a of the block's entries
};
struct Entry {
    uint64_t key;
    uint16_t game;
    uint16_t move; // from * 90 + to, kExplorerNoMove where the game ended
};
#pragma pack(pop)
static_assert(sizeof(FileHeader) == 64);
static_assert(offsetof(FileHeader, check) == 56);
static_assert(sizeof(GameRecord) == 4);
static_assert(sizeof(BlockRecord) == 16);
static_assert(sizeof(Entry) == 12);

constexpr uint8_t kGameSetUp = 1;  // from a set-up position
constexpr uint8_t kGameUnread = 2; // no game could be read from the file

uint64_t Fnv(const void *data, size_t n, uint64_t h = 0xCBF29CE484222325ULL) {
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 0x100000001B3ULL;
    return h;
}

std::string IndexFilePath(unsigned b) {
    char s[32];
    std::snprintf(s, sizeof s, "%s/%03u.idx", kExplorerDir, b);
    return s;
}

// What a book is like now, as an index file records it.
struct BookStamp {
    int64_t name_size = -1, name_stamp = -1, dir_stamp = -1;
    bool operator==(const BookStamp &) const = default;
};
BookStamp StampOf(unsigned b) {
    BookStamp s;
    s.name_size = plat::FileSize(IndexPath(b).c_str());
    s.name_stamp = plat::FileStamp(IndexPath(b).c_str());
    s.dir_stamp = plat::FileStamp(BookDir(b).c_str());
    return s;
}

// A change this close to the present may be followed by another in the same tick of the file
// system's clock, which the stamps would not tell apart: a book changed that recently is read
// once its stamps have settled.
constexpr int64_t kSettleNs = 50'000'000;
int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
BookStamp SettledStampOf(unsigned b) {
    BookStamp s = StampOf(b);
    const int64_t wait = kSettleNs - (NowNs() - std::max(s.name_stamp, s.dir_stamp));
    if (wait > 0 && wait <= kSettleNs) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
        s = StampOf(b);
    }
    return s;
}

// --- Reading a game's main line ---

// A square in square text ("H2"), or -1.
int Square(const char *s) {
    if (s[0] < 'A' || s[0] > 'I' || s[1] < '0' || s[1] > '9') return -1;
    return ('9' - s[1]) * 9 + (s[0] - 'A');
}

const char *SkipBlanks(const char *s) {
    while (*s == ' ') s++;
    return s;
}

// A game's main line as the explorer needs it.
struct MainLine {
    uint8_t start[90];
    int red_first = 1;
    bool set_up = false;
    std::vector<uint16_t> moves;
    uint8_t result = kResultNone;
    bool read = false;
};

// True when the set-up position has both kings, each in its palace: the rules need them.
bool KingsInPalaces(const uint8_t *board) {
    int kings = 0;
    for (int s = 0; s < 90; s++) {
        const int p = board[s];
        if (p == 0 || piece_kind[p] != kKing) continue;
        if (palace[s] != 1 || my_side[s] != side[p]) return false;
        kings++;
    }
    return kings == 2;
}

// The main line of a game text (the first variation at every split): its start, its moves up
// to the first end of a variation, and its result. Moves the rules refuse are passed over, as
// the game reader passes over them. Safe on several threads at once.
void ReadMainLine(const std::string &text, MainLine *out) {
    MainLine &g = *out;
    std::memcpy(g.start, init_state, sizeof g.start);
    uint8_t board[90];
    bool seen_game = false, started = false, numbered = false, ended = false;
    int red = 1, final_remark = -1;
    char result[61] = {};
    size_t at = 0;
    std::string line;
    auto apply = [&](const char *m) {
        const int f = Square(m), t = std::strlen(m) >= 5 && m[2] == '-' ? Square(m + 3) : -1;
        if (f < 0 || t < 0 || f == t || board[f] == 0) return;
        if (!MoveAllowedOn(board, red, f, t)) return;
        board[t] = board[f];
        board[f] = 0;
        g.moves.push_back(ExplorerMove(f, t));
        red ^= 1;
        final_remark = -1;
    };
    while (at < text.size() && !ended) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        line.assign(text, at, nl - at);
        at = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (char &c : line)
            if (c == '\t') c = ' ';
        if (line.empty() || line.find('\0') != std::string::npos) continue;
        const char *s = line.c_str();
        if (!seen_game) {
            if (!Begins(s, "GAME")) return;
            seen_game = true;
            continue;
        }
        if (!started) {
            if (Begins(s, "RESULT")) {
                CutText(result, SkipBlanks(s + 6), 60);
            } else if (Begins(s, "POSITION")) {
                const char *p = SkipBlanks(s + 8);
                if (std::strlen(p) < 33) return;
                g.set_up = true;
                if (*p == 'B') g.red_first = 0;
                std::memset(g.start, 0, sizeof g.start);
                for (int k = 1; k <= 32; k++) {
                    const int sq = (unsigned char)p[k] - 33;
                    if (sq < 0 || sq > 90) return;
                    if (sq < 90) g.start[sq] = (uint8_t)k;
                }
                if (!KingsInPalaces(g.start)) return;
            } else if (Begins(s, "ODDS")) {
                return; // a handicap: the position is not one the explorer keeps
            } else if (Begins(s, "START")) {
                started = true;
                numbered = s[5] == '{' || (s[5] == ' ' && s[6] == '{');
                std::memcpy(board, g.start, sizeof board);
                red = g.red_first;
            }
            continue;
        }
        if (s[0] == '}') break;
        if (s[0] == '#') {
            const char *r = s + 1;
            if (*r == ' ') r++;
            if (!g.moves.empty() && final_remark < 0) final_remark = StdRemarkIndex(r);
            continue;
        }
        if (Begins(s, "BB") || SameWord(s, "VAR")) continue; // the first variation goes on
        if (Begins(s, "BE") || SameWord(s, "END")) break;    // the main line ends here
        if (!numbered) {
            apply(s);
            continue;
        }
        // "1. H2-E2 H9-G7": the number, then two moves; a '}' ends the text.
        char copy[512];
        CutText(copy, s, sizeof copy - 1);
        char *save = nullptr;
        char *tok = strtok_r(copy, " \r\n", &save);
        for (int k = 0; k < 2 && tok; k++) {
            tok = strtok_r(nullptr, " \r\n", &save);
            if (!tok) break;
            if (tok[0] == '}') {
                ended = true;
                break;
            }
            if (tok[0] < 'A') break;
            apply(tok);
        }
    }
    if (!started) return;
    g.read = true;
    g.result = GameResult(result, final_remark);
}

// --- Building a book's file ---

struct BuiltBook {
    BookStamp stamp;
    std::vector<GameRecord> games;
    std::vector<Entry> entries;
};

// Reads every game of book b (games of its index file) and lists their positions.
bool BuildBook(unsigned b, BuiltBook *out, std::string *why) {
    out->stamp = SettledStampOf(b); // before reading: a change meanwhile makes the file stale
    IndexFile f = ReadIndexFile(b);
    if (f.state == kNoBook) {
        *why = "no book " + std::to_string(b);
        return false;
    }
    if (f.state == kBookDamaged) {
        *why = f.why;
        return false;
    }
    const unsigned n = RecordCount(f.bytes.size());
    out->games.assign(n, GameRecord{});
    std::vector<std::vector<Entry>> per(n);
    std::atomic<unsigned> next{0};
    auto work = [&] {
        for (unsigned g = next++; g < n; g = next++) {
            std::string text;
            MainLine line;
            if (ReadWhole(GamePath(b, g), &text, 4L << 20)) ReadMainLine(text, &line);
            GameRecord &r = out->games[g];
            if (!line.read) {
                r.flags = kGameUnread;
                continue;
            }
            r.result = line.result;
            r.flags = line.set_up ? kGameSetUp : 0;
            r.plies = (uint16_t)line.moves.size();
            uint8_t board[90];
            std::memcpy(board, line.start, sizeof board);
            int red = line.red_first;
            std::vector<Entry> &e = per[g];
            e.reserve(line.moves.size() + 1);
            for (size_t h = 0; h <= line.moves.size(); h++) {
                const uint16_t m = h < line.moves.size() ? line.moves[h] : kExplorerNoMove;
                e.push_back(Entry{PositionKey(board, red), (uint16_t)g, m});
                if (m == kExplorerNoMove) break;
                board[m % 90] = board[m / 90];
                board[m / 90] = 0;
                red ^= 1;
            }
            // A position the game comes back to counts once, with the move first played there.
            std::stable_sort(e.begin(), e.end(),
                             [](const Entry &x, const Entry &y) { return x.key < y.key; });
            e.erase(std::unique(e.begin(), e.end(),
                                [](const Entry &x, const Entry &y) { return x.key == y.key; }),
                    e.end());
        }
    };
    const unsigned threads = std::min(n / 32, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; t++) pool.emplace_back(work);
    work();
    for (std::thread &t : pool) t.join();
    size_t total = 0;
    for (const auto &e : per) total += e.size();
    out->entries.clear();
    out->entries.reserve(total);
    for (const auto &e : per) out->entries.insert(out->entries.end(), e.begin(), e.end());
    std::sort(out->entries.begin(), out->entries.end(), [](const Entry &x, const Entry &y) {
        return x.key != y.key ? x.key < y.key : x.game < y.game;
    });
    return true;
}

std::string Serialize(unsigned b, const BuiltBook &bb) {
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kVersion;
    h.book = b;
    h.name_size = bb.stamp.name_size;
    h.name_stamp = bb.stamp.name_stamp;
    h.dir_stamp = bb.stamp.dir_stamp;
    h.games = (uint32_t)bb.games.size();
    h.entries = (uint32_t)bb.entries.size();
    h.blocks = (h.entries + kBlockEntries - 1) / kBlockEntries;
    std::vector<BlockRecord> blocks(h.blocks);
    for (uint32_t k = 0; k < h.blocks; k++) {
        const size_t from = (size_t)k * kBlockEntries;
        const size_t n = std::min<size_t>(kBlockEntries, bb.entries.size() - from);
        blocks[k].first_key = bb.entries[from].key;
        blocks[k].check = Fnv(bb.entries.data() + from, n * sizeof(Entry));
    }
    uint64_t c = Fnv(&h, offsetof(FileHeader, check));
    c = Fnv(bb.games.data(), bb.games.size() * sizeof(GameRecord), c);
    h.check = Fnv(blocks.data(), blocks.size() * sizeof(BlockRecord), c);
    std::string bytes;
    bytes.append(reinterpret_cast<const char *>(&h), sizeof h);
    bytes.append(reinterpret_cast<const char *>(bb.games.data()),
                 bb.games.size() * sizeof(GameRecord));
    bytes.append(reinterpret_cast<const char *>(blocks.data()),
                 blocks.size() * sizeof(BlockRecord));
    bytes.append(reinterpret_cast<const char *>(bb.entries.data()),
                 bb.entries.size() * sizeof(Entry));
    return bytes;
}

// --- Reading a book's file ---

// An index file opened for queries: its header, game table and block table read and checked;
// its entries read block by block as a query needs them, each block checked as it is read.
struct OpenIndex {
    FILE *fp = nullptr;
    FileHeader h{};
    std::vector<GameRecord> games;
    std::vector<BlockRecord> blocks;
    long entries_at = 0;
    ~OpenIndex() {
        if (fp) std::fclose(fp);
    }
};

// Opens the index file of book b; "" when it is sound and fits stamp, else what is wrong.
std::string OpenIndexFile(unsigned b, const BookStamp &stamp, OpenIndex *ix) {
    const std::string path = IndexFilePath(b);
    const long size = plat::FileSize(path.c_str());
    if (size < 0) return "missing";
    ix->fp = std::fopen(plat::NativePath(path.c_str()).c_str(), "rb");
    if (!ix->fp) return "missing";
    FileHeader &h = ix->h;
    if (std::fread(&h, sizeof h, 1, ix->fp) != 1 || std::memcmp(h.magic, kMagic, 8) != 0 ||
        h.version != kVersion || h.book != b || h.games > (uint32_t)kMaxBookGames ||
        h.blocks != (h.entries + kBlockEntries - 1) / kBlockEntries)
        return "damaged";
    ix->entries_at =
        (long)(sizeof h + h.games * sizeof(GameRecord) + h.blocks * sizeof(BlockRecord));
    if (size != ix->entries_at + (long)(h.entries * sizeof(Entry))) return "damaged";
    ix->games.resize(h.games);
    ix->blocks.resize(h.blocks);
    if ((h.games && std::fread(ix->games.data(), sizeof(GameRecord), h.games, ix->fp) != h.games) ||
        (h.blocks &&
         std::fread(ix->blocks.data(), sizeof(BlockRecord), h.blocks, ix->fp) != h.blocks))
        return "damaged";
    uint64_t c = Fnv(&h, offsetof(FileHeader, check));
    c = Fnv(ix->games.data(), ix->games.size() * sizeof(GameRecord), c);
    if (Fnv(ix->blocks.data(), ix->blocks.size() * sizeof(BlockRecord), c) != h.check)
        return "damaged";
    const BookStamp was{h.name_size, h.name_stamp, h.dir_stamp};
    if (!(was == stamp)) return "stale";
    return "";
}

// Block k of the file, checked; false when it does not hold what its check sum says.
bool ReadBlock(OpenIndex &ix, uint32_t k, std::vector<Entry> *out) {
    const size_t from = (size_t)k * kBlockEntries;
    const size_t n = std::min<size_t>(kBlockEntries, ix.h.entries - from);
    out->resize(n);
    if (std::fseek(ix.fp, ix.entries_at + (long)(from * sizeof(Entry)), SEEK_SET) != 0 ||
        std::fread(out->data(), sizeof(Entry), n, ix.fp) != n)
        return false;
    if (Fnv(out->data(), n * sizeof(Entry)) != ix.blocks[k].check) return false;
    if ((*out)[0].key != ix.blocks[k].first_key) return false;
    for (size_t i = 0; i < n; i++) {
        const Entry &e = (*out)[i];
        if (e.game >= ix.h.games || (i > 0 && e.key < (*out)[i - 1].key)) return false;
        if (e.move != kExplorerNoMove && (e.move / 90 >= 90 || e.move % 90 == e.move / 90))
            return false;
    }
    return true;
}

// The entries of key in the file; false when a block read is damaged.
bool EntriesOf(OpenIndex &ix, uint64_t key, std::vector<Entry> *out) {
    const auto &bl = ix.blocks;
    // The first block that may hold key: the last whose first key is below it.
    size_t k = (size_t)(std::lower_bound(
                            bl.begin(), bl.end(), key,
                            [](const BlockRecord &r, uint64_t v) { return r.first_key < v; }) -
                        bl.begin());
    if (k > 0) k--;
    std::vector<Entry> block;
    for (; k < bl.size() && bl[k].first_key <= key; k++) {
        if (!ReadBlock(ix, (uint32_t)k, &block)) return false;
        auto lo = std::lower_bound(block.begin(), block.end(), key,
                                   [](const Entry &e, uint64_t v) { return e.key < v; });
        for (; lo != block.end() && lo->key == key; ++lo) out->push_back(*lo);
    }
    return true;
}

bool WriteIndexFile(unsigned b, const BuiltBook &bb, std::string *why) {
    if (!plat::IsDirectory(kExplorerDir) && !plat::MakeDir(kExplorerDir) &&
        !plat::IsDirectory(kExplorerDir)) {
        *why = std::string("can not make the directory ") + kExplorerDir;
        return false;
    }
    const std::string path = IndexFilePath(b);
    const std::string temp = path + "." + std::to_string(plat::ProcessId());
    return WriteWhole(path, temp, Serialize(b, bb), why);
}

// The books that exist (an index file with a title).
std::vector<unsigned> Books() {
    std::vector<unsigned> books;
    for (unsigned b = 0; b < (unsigned)kMaxBooks; b++)
        if (plat::FileSize(IndexPath(b).c_str()) > 0) books.push_back(b);
    return books;
}

void Count(ExplorerLine &l, uint8_t result) {
    l.games++;
    if (result == kResultRed) l.red++;
    if (result == kResultDraw) l.draw++;
    if (result == kResultBlack) l.black++;
}

// Adds what the entries of a book say to the stats.
void AddEntries(unsigned b, const std::vector<GameRecord> &games, const std::vector<Entry> &es,
                std::map<uint16_t, ExplorerLine> &moves, ExplorerStats &st, bool with_games) {
    for (const Entry &e : es) {
        const uint8_t r = games[e.game].result;
        Count(st.position, r);
        if (e.move != kExplorerNoMove) {
            ExplorerLine &l = moves[e.move];
            l.move = e.move;
            Count(l, r);
        }
        if (with_games) st.games.push_back(ExplorerGame{(uint16_t)b, e.game, r});
    }
}

} // namespace

uint64_t PositionKey(const uint8_t board[90], int red_to_move) {
    uint64_t k = red_to_move ? kKeys.red : 0;
    for (int s = 0; s < 90; s++)
        if (board[s] && board[s] <= kPieces) k ^= kKeys.piece[piece_font_kind[board[s]]][s];
    return k;
}

uint8_t GameResult(const char *result, int final_remark) {
    const uint8_t r = ResultOfText(result);
    if (r != kResultNone) return r;
    if (final_remark == 0) return kResultRed;   // red wins
    if (final_remark == 5) return kResultBlack; // black wins
    if (final_remark == 10) return kResultDraw; // a correct draw
    return kResultNone;
}

bool ExplorerUpdateBook(unsigned b, bool force, bool *made, std::string *why) {
    *made = false;
    const BookStamp now = StampOf(b);
    if (now.name_size <= 0) {
        ExplorerForgetBook(b);
        *why = "no book " + std::to_string(b);
        return false;
    }
    if (!force) {
        OpenIndex ix;
        if (OpenIndexFile(b, now, &ix).empty()) return true;
    }
    BuiltBook bb;
    if (!BuildBook(b, &bb, why)) return false;
    if (!WriteIndexFile(b, bb, why)) return false;
    *made = true;
    return true;
}

void ExplorerForgetBook(unsigned b) {
    plat::Remove(IndexFilePath(b).c_str());
}

void ExplorerRefresh() {
    if (!plat::IsDirectory(kExplorerDir)) return;
    for (unsigned b : Books()) {
        bool made;
        std::string why;
        ExplorerUpdateBook(b, false, &made, &why);
    }
}

ExplorerStats ExplorerQuery(uint64_t key, bool with_games) {
    ExplorerStats st;
    std::map<uint16_t, ExplorerLine> moves;
    for (unsigned b : Books()) {
        const BookStamp stamp = StampOf(b);
        OpenIndex ix;
        std::string state = OpenIndexFile(b, stamp, &ix);
        std::vector<Entry> es;
        if (state.empty() && !EntriesOf(ix, key, &es)) state = "damaged";
        if (state.empty()) {
            AddEntries(b, ix.games, es, moves, st, with_games);
            continue;
        }
        BuiltBook bb;
        std::string why;
        if (!BuildBook(b, &bb, &why)) {
            st.failed.push_back("book " + std::to_string(b) + ": " + why);
            continue;
        }
        if (WriteIndexFile(b, bb, &why)) {
            if (state != "missing")
                st.rebuilt.push_back("book " + std::to_string(b) + ": the index was " + state +
                                     " and is made anew");
        } else {
            // Still counted from what was read; the index is tried again next time.
            st.rebuilt.push_back("book " + std::to_string(b) +
                                 ": the index was not written: " + why);
        }
        es.clear();
        auto lo = std::lower_bound(bb.entries.begin(), bb.entries.end(), key,
                                   [](const Entry &e, uint64_t v) { return e.key < v; });
        for (; lo != bb.entries.end() && lo->key == key; ++lo) es.push_back(*lo);
        AddEntries(b, bb.games, es, moves, st, with_games);
    }
    for (auto &[m, l] : moves) st.moves.push_back(l);
    std::stable_sort(
        st.moves.begin(), st.moves.end(),
        [](const ExplorerLine &x, const ExplorerLine &y) { return x.games > y.games; });
    return st;
}

ExplorerLine ExplorerMoveCounts(const uint8_t board[90], int red_to_move, uint16_t move) {
    const ExplorerStats st = ExplorerQuery(PositionKey(board, red_to_move), false);
    for (const ExplorerLine &l : st.moves)
        if (l.move == move) return l;
    ExplorerLine none;
    none.move = move;
    return none;
}

int ExplorerPercent(uint32_t n, uint32_t all) {
    return all ? (int)(((uint64_t)n * 100 + all / 2) / all) : 0;
}

std::vector<std::string> ExplorerCheck() {
    std::vector<std::string> out;
    for (unsigned b : Books()) {
        OpenIndex ix;
        std::string state = OpenIndexFile(b, StampOf(b), &ix);
        std::vector<Entry> block;
        for (uint32_t k = 0; state.empty() && k < ix.h.blocks; k++)
            if (!ReadBlock(ix, k, &block)) state = "damaged";
        if (!state.empty()) out.push_back("book " + std::to_string(b) + ": the index is " + state);
    }
    return out;
}

std::vector<ExplorerRow> ExplorerRowsOf(const GAME *gp) {
    std::vector<ExplorerRow> rows;
    if (!gp) return rows;
    const ExplorerStats st = ExplorerQuery(PositionKey(gp->state, SideToMove(gp)), false);
    auto pct = ExplorerPercent;
    char line[96];
    for (const ExplorerLine &l : st.moves) {
        const int f = l.move / 90, t = l.move % 90;
        std::snprintf(line, sizeof line, "%c%c-%c%c %6u  %3d%% %3d%% %3d%%", 'A' + f % 9,
                      '9' - f / 9, 'A' + t % 9, '9' - t / 9, l.games, pct(l.red, l.games),
                      pct(l.draw, l.games), pct(l.black, l.games));
        rows.push_back(ExplorerRow{l.move, line});
    }
    return rows;
}
