// XQF files. The header holds the 32 pieces' points and the texts (each a length byte and its
// bytes); after it come move records of four bytes (from, to, flags, unused), each followed by
// its comment, in depth-first order: a record's flags say whether its next move and an
// alternative to it follow. Files of version 11 and later are encrypted with keys computed
// from header bytes: the points, the squares of each move, the comment lengths, and every byte
// after the header.
#include "gamelibrary/xqf.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "gamemodel/board_tables.h"

namespace {

// Header offsets.
constexpr size_t kVersion = 0x02;
constexpr size_t kKeyMask = 0x03;
constexpr size_t kKeyOr = 0x08; // four bytes
constexpr size_t kKeysSum = 0x0C;
constexpr size_t kKeyXY = 0x0D;
constexpr size_t kKeyXYf = 0x0E;
constexpr size_t kKeyXYt = 0x0F;
constexpr size_t kPoints = 0x10; // 32 bytes: red's 16 pieces, then black's
constexpr size_t kResult = 0x33;
constexpr int kNewestVersion = 18;
constexpr int kFirstEncrypted = 11;
constexpr int kFirstRotated = 12; // the points are also rotated among the 32 places

// The texts of the header: offset of the length byte, the room after it, the tag it fills.
struct HeaderText {
    size_t at, room;
    const char *tag;
};
constexpr HeaderText kTexts[] = {
    {0x50, 63, "Event"},        {0xD0, 63, "Match"},     {0x110, 15, "Date"},
    {0x120, 15, "Site"},        {0x130, 15, "Red"},      {0x140, 15, "Black"},
    {0x150, 63, "TimeControl"}, {0x190, 15, "RedTime"},  {0x1A0, 15, "BlackTime"},
    {0x1D0, 15, "Annotator"},   {0x1E0, 15, "Author"},
};

// The kinds of the 16 pieces of a side in header order, as FEN letters.
constexpr char kPieceLetters[17] = "rnbakabnrccppppp";

// The text the byte keys are cut from (the format's own constant).
constexpr char kKeyText[33] = "[(C) Copyright Mr. Dong Shiwei.]";

struct Keys {
    bool encrypted = false;
    uint8_t xy = 0, xyf = 0, xyt = 0;
    uint32_t remark_size = 0;
    uint8_t bytes[32] = {};
};

uint8_t KeyOf(uint8_t b, uint8_t by) {
    const unsigned f = ((((unsigned)b * b * 3 + 9) * 3 + 8) * 2 + 1) * 3 + 8;
    return (uint8_t)(f * by);
}

Keys MakeKeys(const uint8_t *h, int version) {
    Keys k;
    if (version < kFirstEncrypted) return k;
    k.encrypted = true;
    k.xy = KeyOf(h[kKeyXY], h[kKeyXY]);
    k.xyf = KeyOf(h[kKeyXYf], k.xy);
    k.xyt = KeyOf(h[kKeyXYt], k.xyf);
    k.remark_size = (((unsigned)h[kKeysSum] * 256 + h[kKeyXY]) % 32000) + 767;
    const uint8_t mask = h[kKeyMask];
    const uint8_t four[4] = {(uint8_t)((h[kKeysSum] & mask) | h[kKeyOr]),
                             (uint8_t)((h[kKeyXY] & mask) | h[kKeyOr + 1]),
                             (uint8_t)((h[kKeyXYf] & mask) | h[kKeyOr + 2]),
                             (uint8_t)((h[kKeyXYt] & mask) | h[kKeyOr + 3])};
    for (int i = 0; i < 32; i++) k.bytes[i] = (uint8_t)(kKeyText[i] & four[i % 4]);
    return k;
}

// An XQF point (file 0..8 from red's left × 10 + rank 0..9 from red's side) as a square;
// -1 for a point off the board.
int SquareOf(unsigned xy) {
    if (xy > 89) return -1;
    const int file = (int)(xy / 10), rank = (int)(xy % 10);
    if (file > 8) return -1;
    return (9 - rank) * 9 + file;
}

class XqfReader {
  public:
    explicit XqfReader(const std::string &bytes) : b_(bytes) {}
    ImportedText Read();

  private:
    // n bytes from the current place, decrypted; false at the end of the file.
    bool Take(size_t n, uint8_t *out) {
        if (at_ + n > b_.size()) return false;
        for (size_t i = 0; i < n; i++) {
            uint8_t c = (uint8_t)b_[at_ + i];
            if (keys_.encrypted) c = (uint8_t)(c - keys_.bytes[(at_ + i) % 32]);
            out[i] = c;
        }
        at_ += n;
        return true;
    }
    // One move record with its comment; false when the file ends inside it.
    struct Step {
        int from = -1, to = -1;
        bool next = false, other = false;
        std::string comment;
    };
    bool ReadStep(Step *s);
    std::string Text(const std::string &raw) const;

    const std::string &b_;
    size_t at_ = kXqfHeaderBytes;
    int version_ = 0;
    Keys keys_;
    std::string encoding_; // of the header's texts and the comments
};

bool XqfReader::ReadStep(Step *s) {
    uint8_t r[4];
    if (!Take(4, r)) return false;
    uint32_t length = 0;
    bool has_comment;
    if (keys_.encrypted) {
        s->next = (r[2] & 0x80) != 0;
        s->other = (r[2] & 0x40) != 0;
        has_comment = (r[2] & 0x20) != 0;
        s->from = SquareOf((uint8_t)(r[0] - 0x18 - keys_.xyf));
        s->to = SquareOf((uint8_t)(r[1] - 0x20 - keys_.xyt));
    } else {
        s->next = (r[2] & 0xF0) != 0;
        s->other = (r[2] & 0x0F) != 0;
        has_comment = true; // early files give every record a length, 0 for none
        s->from = SquareOf((uint8_t)(r[0] - 0x18));
        s->to = SquareOf((uint8_t)(r[1] - 0x20));
    }
    if (has_comment) {
        uint8_t l[4];
        if (!Take(4, l)) return false;
        length = (uint32_t)l[0] | (uint32_t)l[1] << 8 | (uint32_t)l[2] << 16 | (uint32_t)l[3] << 24;
        if (keys_.encrypted) length -= keys_.remark_size;
        if (length > b_.size() - at_) return false; // longer than what is left: damaged
        std::string raw(length, '\0');
        if (length && !Take(length, reinterpret_cast<uint8_t *>(raw.data()))) return false;
        s->comment = Text(raw);
    }
    return true;
}

std::string XqfReader::Text(const std::string &raw) const {
    std::string s = raw.substr(0, raw.find('\0'));
    if (s.empty()) return s;
    ImportText t = DecodeImport(s, encoding_);
    if (!t.error.empty()) t = DecodeImport(s, "");
    // Line ends become blanks: a comment line is one remark.
    std::string out;
    for (char c : t.utf8) out += c == '\r' ? ' ' : c == '\n' ? ' ' : c;
    return out;
}

ImportedText XqfReader::Read() {
    ImportedText out;
    const uint8_t *h = reinterpret_cast<const uint8_t *>(b_.data());
    version_ = h[kVersion];
    if (version_ > kNewestVersion) {
        out.error = "XQF: version " + std::to_string(version_) + " is newer than this reader knows.";
        return out;
    }
    keys_ = MakeKeys(h, version_);
    if (keys_.encrypted && (uint8_t)(h[kKeysSum] + h[kKeyXY] + h[kKeyXYf] + h[kKeyXYt]) != 0) {
        out.error = "XQF: the file's keys do not add up: it is damaged.";
        return out;
    }
    // The texts decide their encoding together (each alone is too short to tell).
    std::string all;
    std::vector<std::string> raw;
    for (const HeaderText &t : kTexts) {
        size_t n = h[t.at];
        if (n > t.room) n = t.room;
        raw.push_back(b_.substr(t.at + 1, n));
        all += raw.back() + "\n";
    }
    encoding_ = DecodeImport(all, import_encoding).encoding;
    if (!import_encoding.empty()) encoding_ = import_encoding;
    ImportedGame g;
    g.simplified = encoding_ == "GB18030";
    for (size_t i = 0; i < raw.size(); i++) {
        const std::string v = Text(raw[i]);
        if (!v.empty()) g.SetTag(kTexts[i].tag, v);
    }
    // Without a title the event names the game.
    if (g.Tag("Event").empty() && !g.Tag("Match").empty()) {
        for (auto &t : g.tags)
            if (t.first == "Match") t.first = "Event";
    }
    static const char *const kResults[] = {"*", "1-0", "0-1", "1/2-1/2", "1/2-1/2"};
    if (h[kResult] <= 4) g.SetTag("Result", kResults[h[kResult]]);
    // The pieces.
    uint8_t points[32];
    for (int i = 0; i < 32; i++) {
        const uint8_t p = h[kPoints + (size_t)i];
        if (keys_.encrypted && version_ >= kFirstRotated)
            points[(keys_.xy + i + 1) & 31] = p;
        else
            points[i] = p;
    }
    char board[kSquares] = {};
    for (int i = 0; i < 32; i++) {
        const unsigned xy = keys_.encrypted ? (uint8_t)(points[i] - keys_.xy) : points[i];
        const int s = SquareOf(xy);
        if (s < 0) continue;
        if (board[s]) {
            out.error = "XQF: two pieces stand on one point: the file is damaged.";
            return out;
        }
        const char letter = kPieceLetters[i % 16];
        board[s] = i < 16 ? (char)(letter - 'a' + 'A') : letter;
    }
    // The first record is the start: its comment is the game's.
    Step root;
    if (!ReadStep(&root)) {
        out.error = "XQF: the file ends inside its first record.";
        return out;
    }
    // Who moves first: the side of the first move's piece.
    Step first;
    const size_t moves_at = at_;
    const bool any = ReadStep(&first);
    at_ = moves_at;
    bool black_first = any && first.from >= 0 && board[first.from] >= 'a';
    SetStartTag(&g, board, black_first);
    std::string why;
    if (!StartTree(&g, &why)) {
        out.error = "XQF: the pieces are no position (" + why + ").";
        return out;
    }
    if (!root.comment.empty()) g.tree[0].remarks.push_back(root.comment);
    // The records in depth-first order: a move's next move comes first, its alternatives after
    // the whole line under it. Each frame is the node the next record follows (-1: a line
    // left out, read and dropped).
    std::vector<int> frames;
    if (any) frames.push_back(0);
    int dropped = 0, cut = 0;
    while (!frames.empty()) {
        const int parent = frames.back();
        frames.pop_back();
        Step s;
        if (!ReadStep(&s)) {
            cut++;
            break;
        }
        int node = -1;
        if (parent >= 0) {
            node = AddTreeMove(&g, parent, s.from, s.to);
            if (node < 0)
                dropped++;
            else if (!s.comment.empty())
                g.tree[(size_t)node].remarks.push_back(s.comment);
        }
        if (s.other) frames.push_back(parent);
        if (s.next) frames.push_back(node);
    }
    out.text = ImportedGameText(g, &out.marks, &why);
    if (out.text.empty()) {
        out.error = "XQF: " + why + ".";
        return out;
    }
    if (dropped)
        out.error = "XQF: " + std::to_string(dropped) +
                    (dropped == 1 ? " move is" : " moves are") +
                    " not legal where it stands: the line from there is left out.";
    else if (cut)
        out.error = "XQF: the file ends inside a move record: the moves before it are kept.";
    return out;
}

} // namespace

bool LooksLikeXqf(const std::string &bytes) {
    return bytes.size() >= kXqfHeaderBytes && bytes[0] == 'X' && bytes[1] == 'Q';
}

ImportedText XqfToGameText(const std::string &bytes) {
    if (!LooksLikeXqf(bytes)) return ImportedText{"", "XQF: the file is shorter than its header.", {}};
    return XqfReader(bytes).Read();
}
