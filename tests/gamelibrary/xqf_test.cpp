// XQF files built byte by byte from the format's description: the plain early version and the
// encrypted later ones give the same game (header texts, result, moves, a variation, comments),
// a set-up position with black to move, and damaged files refused or cut where they break.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gamelibrary/game_import.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/support_library.h"
#include "gamelibrary/xqf.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"

namespace {

// An XQF point: file 0..8 from red's left, rank 0..9 from red's side.
constexpr uint8_t P(int file, int rank) {
    return (uint8_t)(file * 10 + rank);
}

struct Record {
    uint8_t from, to;
    bool next, other;
    std::string comment;
};

// The 32 points of the initial position, red's pieces first: rooks, horses, elephants,
// advisors, king, advisor, elephant, horse, rook, two cannons, five pawns.
std::vector<uint8_t> InitialPoints() {
    std::vector<uint8_t> p;
    for (int side = 0; side < 2; side++) {
        const int back = side ? 9 : 0, cannon = side ? 7 : 2, pawn = side ? 6 : 3;
        for (int f = 0; f < 9; f++) p.push_back(P(f, back));
        p.push_back(P(1, cannon));
        p.push_back(P(7, cannon));
        for (int f = 0; f < 9; f += 2) p.push_back(P(f, pawn));
    }
    return p;
}

// A file of the given version; encrypted ones (11 and later) with the header key bytes given.
struct XqfFile {
    int version = 10;
    uint8_t mask = 0xFF, key_or[4] = {0, 0, 0, 0}, xy = 0x35, xyf = 0x5B, xyt = 0x17;
    std::vector<uint8_t> points = InitialPoints();
    int result = 0;
    std::vector<std::pair<size_t, std::string>> texts; // header offset, bytes
    std::string game_comment;
    std::vector<Record> records;

    std::string Build() const {
        const bool enc = version >= 11;
        const uint8_t sum = (uint8_t)(256 - ((xy + xyf + xyt) & 0xFF)); // the four add to 0
        auto key = [](uint8_t b, uint8_t by) {
            return (uint8_t)(((((b * b * 3 + 9) * 3 + 8) * 2 + 1) * 3 + 8) * by);
        };
        const uint8_t kxy = enc ? key(xy, xy) : 0, kxyf = enc ? key(xyf, kxy) : 0,
                      kxyt = enc ? key(xyt, kxyf) : 0;
        const uint32_t rmk = enc ? ((sum * 256u + xy) % 32000) + 767 : 0;
        uint8_t f32[32];
        const char *text = "[(C) Copyright Mr. Dong Shiwei.]";
        const uint8_t four[4] = {(uint8_t)((sum & mask) | key_or[0]),
                                 (uint8_t)((xy & mask) | key_or[1]),
                                 (uint8_t)((xyf & mask) | key_or[2]),
                                 (uint8_t)((xyt & mask) | key_or[3])};
        for (int i = 0; i < 32; i++) f32[i] = enc ? (uint8_t)(text[i] & four[i % 4]) : 0;
        std::string h(0x400, '\0');
        h[0] = 'X';
        h[1] = 'Q';
        h[2] = (char)version;
        if (enc) {
            h[3] = (char)mask;
            for (int i = 0; i < 4; i++) h[8 + i] = (char)key_or[i];
            h[12] = (char)sum;
            h[13] = (char)xy;
            h[14] = (char)xyf;
            h[15] = (char)xyt;
        }
        for (int j = 0; j < 32; j++) {
            const uint8_t v = (uint8_t)(points[(size_t)j] + kxy);
            const int i = version >= 12 ? ((j - kxy - 1) & 31) : j;
            h[16 + i] = (char)v;
        }
        h[0x33] = (char)result;
        for (const auto &t : texts) {
            h[t.first] = (char)t.second.size();
            h.replace(t.first + 1, t.second.size(), t.second);
        }
        std::string body;
        auto record = [&](uint8_t from, uint8_t to, bool next, bool other, const std::string &c) {
            if (enc) {
                body += (char)(from + 0x18 + kxyf);
                body += (char)(to + 0x20 + kxyt);
                body += (char)((next ? 0x80 : 0) | (other ? 0x40 : 0) | (c.empty() ? 0 : 0x20));
                body += '\0';
                if (c.empty()) return;
            } else {
                body += (char)(from + 0x18);
                body += (char)(to + 0x20);
                body += (char)((next ? 0xF0 : 0) | (other ? 0x0F : 0));
                body += '\0';
            }
            const uint32_t n = (uint32_t)c.size() + rmk;
            for (int k = 0; k < 4; k++) body += (char)(n >> (8 * k));
            body += c;
        };
        record(0, 0, !records.empty(), false, game_comment);
        for (const Record &r : records) record(r.from, r.to, r.next, r.other, r.comment);
        for (size_t i = 0; i < body.size(); i++)
            body[i] = (char)((uint8_t)body[i] + f32[(0x400 + i) % 32]);
        return h + body;
    }
};

std::string Gbk(const std::string &utf8) {
    std::string out;
    FILE *p = popen(("printf '%s' '" + utf8 + "' | iconv -f UTF-8 -t GBK").c_str(), "r");
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// A game: 1. h2e2 (1. h0g2 {也可}) h9g7 2. h0g2, titled and played by two named players.
XqfFile AGame(int version) {
    XqfFile f;
    f.version = version;
    f.result = 1;
    f.texts = {{0x50, Gbk("许银川先胜吕钦")}, {0xD0, Gbk("全国象棋个人赛")},
               {0x110, "1999-12-01"},     {0x120, Gbk("北京")},
               {0x130, Gbk("许银川")},     {0x140, Gbk("吕钦")},
               {0x1D0, Gbk("评论员")}};
    f.game_comment = Gbk("中炮对屏风马");
    f.records = {
        {P(7, 2), P(4, 2), true, true, Gbk("当头炮")}, // h2e2, with an alternative
        {P(7, 9), P(6, 7), true, false, ""},          // h9g7
        {P(7, 0), P(6, 2), false, false, ""},         // h0g2: the line ends
        {P(7, 0), P(6, 2), false, false, Gbk("也可")}, // the alternative h0g2
    };
    return f;
}

class Xqf : public ::testing::Test {
  protected:
    void SetUp() override { ResetGames(); }
    void TearDown() override { LeaveTempDir(); }
};

TEST_F(Xqf, EveryVersionGivesTheSameGame) {
    ImportedText plain = XqfToGameText(AGame(10).Build());
    ASSERT_EQ(plain.error, "");
    EXPECT_EQ(plain.text,
              TextOf({"GAME", "TIME    0\t0\t0\t0", plat::Utf8ToBig5("SUBJECT 許銀川先勝呂欽"),
                      "RESULT  1-0", plat::Utf8ToBig5("RED     許銀川; 0"),
                      plat::Utf8ToBig5("BLACK   呂欽; 0"), "DATE    1999-12-01",
                      plat::Utf8ToBig5("PLACE   北京"),
                      plat::Utf8ToBig5("TAG     Match 全國象棋個人賽"),
                      plat::Utf8ToBig5("TAG     Annotator 評論員"), "START",
                      plat::Utf8ToBig5("# 中炮對屏風馬"), "BB", "H2-E2",
                      plat::Utf8ToBig5("# 當頭炮"), "H9-G7", "H0-G2", "BE", "BB", "H0-G2",
                      plat::Utf8ToBig5("# 也可"), "BE"}));
    for (int version : {11, 12, 16, 18}) {
        SCOPED_TRACE(version);
        ImportedText enc = XqfToGameText(AGame(version).Build());
        EXPECT_EQ(enc.error, "");
        EXPECT_EQ(enc.text, plain.text);
    }
    // Other key bytes (a mask and or-bytes) decrypt to the same.
    XqfFile f = AGame(18);
    f.mask = 0x5A;
    f.key_or[1] = 0x21;
    f.xy = 0xC3;
    EXPECT_EQ(XqfToGameText(f.Build()).text, plain.text);
}

TEST_F(Xqf, ImportedThroughTheBookWithItsVariationAndComments) {
    WriteFile("game.dat", AGame(18).Build()); // known by its content, whatever its name
    MakeBook(0, IndexOf("Book", 0));
    SearchBook();
    ASSERT_EQ(OpenBook(0), 1);
    BeginImport();
    ImportResult r = ImportFile("game.dat");
    ASSERT_EQ(EndImport(), 1);
    EXPECT_EQ(r.stored, 1);
    EXPECT_EQ(r.error, "");
    choice[0] = 0;
    GAME *gp = AllocGame();
    ASSERT_EQ(LoadSystemGame(gp, nullptr), 1);
    EXPECT_EQ(plat::Big5ToUtf8(gp->red), "許銀川");
    EXPECT_STREQ(gp->result, "1-0");
    EXPECT_EQ(gp->total_entry, 10); // begin, [h2e2 h9g7 h0g2], [b2e2], end
    ASSERT_EQ(GameTags(gp).size(), 2u);
    EXPECT_EQ(GameTags(gp)[1].first, "Annotator");
}

TEST_F(Xqf, ASetUpPositionWithBlackToMove) {
    XqfFile f;
    f.version = 18;
    f.points.assign(32, 0xFF); // every piece off the board ...
    f.points[4] = P(5, 0);     // ... but the red king on f0,
    f.points[3] = P(3, 0);     // a red advisor on d0
    f.points[16 + 4] = P(3, 9); // and the black king on d9
    f.records = {{P(3, 9), P(4, 9), true, false, ""}, {P(3, 0), P(4, 1), false, false, ""}};
    ImportedText t = XqfToGameText(f.Build());
    ASSERT_EQ(t.error, "");
    GAME *gp = AllocGame();
    ASSERT_EQ(LoadGameText(gp, t.text), 1);
    EXPECT_NE(gp->middle_end, 0);
    EXPECT_EQ(gp->black_first, 1);
    EXPECT_NE(t.text.find("D9-E9\r\nD0-E1\r\n"), std::string::npos) << t.text;
}

TEST_F(Xqf, DamagedFiles) {
    XqfFile illegal = AGame(18);
    illegal.records[1] = {P(7, 9), P(7, 5), true, false, ""}; // h9h5: no horse's move
    ImportedText a = XqfToGameText(illegal.Build());
    EXPECT_EQ(a.error, "XQF: 1 move is not legal where it stands: the line from there is left out.");
    EXPECT_NE(a.text.find("BB\r\nH0-G2"), std::string::npos); // the alternative is kept

    std::string cut = AGame(18).Build();
    cut.resize(cut.size() - 6);
    ImportedText b = XqfToGameText(cut);
    EXPECT_NE(b.error.find("ends inside a move record"), std::string::npos);
    EXPECT_NE(b.text.find("H0-G2"), std::string::npos);

    std::string keys = AGame(18).Build();
    keys[12] = (char)(keys[12] + 1);
    EXPECT_EQ(XqfToGameText(keys).error, "XQF: the file's keys do not add up: it is damaged.");

    XqfFile two = AGame(10);
    two.points[1] = two.points[0];
    EXPECT_EQ(XqfToGameText(two.Build()).error,
              "XQF: two pieces stand on one point: the file is damaged.");
    std::string newer = AGame(18).Build();
    newer[2] = 19;
    EXPECT_EQ(XqfToGameText(newer).error, "XQF: version 19 is newer than this reader knows.");
    EXPECT_FALSE(LooksLikeXqf("XQ short"));
}

} // namespace
