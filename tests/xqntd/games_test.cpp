// Games on xqntd over real loopback connections: match offers, moves checked by the server,
// refusals, take-backs, draws, resignations, clocks, observers, look, the games list, game
// numbers and a dropped player; every game line is also read the way the client reads it.
#include "support_xqntd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

namespace {

// The quickest mate found with the rules: red's cannon takes the elephant on C9.
const char *const kMate[] = {"B2-C2", "B7-C7", "C2-C6", "F9-E8", "C6-C9"};

// True when text matches form, each '~' of the form standing for a decimal number.
bool Fits(std::string_view text, std::string_view form) {
    size_t t = 0;
    for (size_t f = 0; f < form.size(); f++) {
        if (form[f] != '~') {
            if (t >= text.size() || text[t] != form[f]) return false;
            t++;
            continue;
        }
        size_t start = t;
        while (t < text.size() && text[t] >= '0' && text[t] <= '9') t++;
        if (t == start) return false;
    }
    return t == text.size();
}

// The lines of an answer or a delivery, without the prompt and the empty line that opens a
// delivery.
std::vector<std::string> LinesOf(std::string text) {
    if (text.size() >= kXqntPrompt.size() &&
        text.compare(text.size() - kXqntPrompt.size(), kXqntPrompt.size(), kXqntPrompt) == 0)
        text.resize(text.size() - kXqntPrompt.size());
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    if (!lines.empty() && lines[0].empty()) lines.erase(lines.begin());
    return lines;
}

std::string Joined(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines) s += "  [" + l + "]\n";
    return s;
}

// Expects the lines of text to fit the forms one by one.
void ExpectForms(const std::string &text, const std::vector<std::string> &forms) {
    std::vector<std::string> lines = LinesOf(text);
    bool same = lines.size() == forms.size();
    for (size_t i = 0; same && i < lines.size(); i++) same = Fits(lines[i], forms[i]);
    EXPECT_TRUE(same) << "got\n" << Joined(lines) << "expected\n" << Joined(forms);
}

// A stalemate found with the rules: black, to move and not in check, has no move left.
const char *const kStalemate[] = {"H2-H6", "B7-B0", "A0-B0", "H7-H0", "I0-H0", "C9-A7", "H6-E6",
                                  "C6-C5", "H0-H8", "G6-G5", "B2-B8", "G5-G4", "G3-G4", "I9-I8",
                                  "B8-I8", "I6-I5", "B0-B9", "A6-A5", "B9-A9", "I5-I4", "I3-I4",
                                  "A7-C9", "A9-A5", "C9-A7", "A5-C5", "A7-C9", "C5-C9"};

// A "Game " line as the client takes it apart: blank-separated tokens, the number, the red
// name, a skipped token, the black name, then "Black", "Red", "has", "been" skipped; T is the
// next token and rest the text after it.
struct GameLine {
    bool ok = false;
    long number = 0;
    std::string red, black, t, rest;
};

GameLine ReadGameLine(const std::string &line) {
    GameLine g;
    std::istringstream in(line);
    std::string word, skipped, number;
    if (!(in >> word >> number >> g.red >> skipped >> g.black) || word != "Game") return g;
    if (number.find_first_not_of("0123456789") != std::string::npos) return g;
    g.number = std::stol(number);
    while (in >> g.t && (g.t == "Black" || g.t == "Red" || g.t == "has" || g.t == "been")) {
    }
    std::getline(in, g.rest);
    g.ok = !g.t.empty();
    return g;
}

// The values the client reads after "created." (or after the '.' of "added"): 8 of them.
int CreationValues(const std::string &rest) {
    int count = 0, red_rating = 0, black_rating = 0, observers = 0;
    long red_time = 0, black_time = 0, increment = 0;
    char move[64];
    return std::sscanf(rest.c_str(), "%d%63s%ld%ld%ld%d%d%d", &count, move, &red_time, &black_time,
                       &increment, &red_rating, &black_rating, &observers);
}

// The values the client reads after a move event's count: 7 of them.
int MoveValues(const std::string &rest, std::string &move) {
    int red_rating = 0, black_rating = 0, observers = 0;
    long red_time = 0, black_time = 0, increment = 0;
    char text[64] = "";
    int n = std::sscanf(rest.c_str(), "%63s%ld%ld%ld%d%d%d", text, &red_time, &black_time,
                        &increment, &red_rating, &black_rating, &observers);
    move = text;
    return n;
}

struct User {
    std::string name;
    Peer peer;
};

class GamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        for (User *u : {&alice, &bob, &carol, &dave})
            ASSERT_TRUE(LoginGuest(u->peer, server.port, u->name));
    }
    void TearDown() override { EXPECT_EQ(server.Stop(), 0); }

    std::string Ask(User &u, const std::string &line) {
        u.peer.Send(line + "\n");
        return u.peer.ReadUntil(kXqntPrompt);
    }
    // The next delivery to u (a line that came without a command of u's).
    std::string Next(User &u) { return u.peer.ReadUntil(kXqntPrompt); }

    // red offers, black accepts: the game's number.
    long StartGame(User &red, User &black, const std::string &times = "") {
        std::string offer = Ask(red, "match " + black.name + (times.empty() ? "" : " " + times));
        EXPECT_EQ(offer.rfind("match: Offer sent to " + black.name, 0), 0u) << offer;
        Next(black);
        std::string created = Ask(black, "accept " + red.name);
        GameLine g = ReadGameLine(LinesOf(created).at(0));
        EXPECT_EQ(g.t, "created.") << created;
        EXPECT_EQ(LinesOf(Next(red)), LinesOf(created));
        return g.number;
    }
    // A move by the mover, echoed to the mover and delivered to the other users given.
    std::string Play(User &mover, const std::string &move, long game, std::vector<User *> others) {
        std::string got = Ask(mover, move + " " + std::to_string(game));
        for (User *o : others) EXPECT_EQ(LinesOf(Next(*o)), LinesOf(got)) << o->name;
        return got;
    }

    XqntdServer server;
    User alice{"alice", {}}, bob{"bob", {}}, carol{"carol", {}}, dave{"dave", {}};
};

TEST_F(GamesTest, EveryLineOfAGameHasItsFormAndReadsAsTheClientReadsIt) {
    struct Step {
        User *who;
        std::string command;
        std::vector<std::string> answer;    // forms of the answer's lines
        std::vector<User *> others;         // who get a delivery
        std::vector<std::string> delivered; // forms of its lines
    };
    const std::string g = "Game 1 alice vs. bob";
    std::vector<Step> steps = {
        {&alice,
         "match bob",
         {"match: Offer sent to bob: 10 minutes, 0 seconds a move, you play red."},
         {&bob},
         {"Match offer from alice: 10 minutes, 0 seconds a move, you play black. Type accept "
          "alice or decline alice."}},
        {&bob,
         "accept alice",
         {g + " created. 0 none 600 600 0 0 0 0"},
         {&alice},
         {g + " created. 0 none 600 600 0 0 0 0"}},
        {&alice, "H2-E2 1", {g + " 1 H2-E2 ~ 600 0 0 0 0"}, {&bob}, {g + " 1 H2-E2 ~ 600 0 0 0 0"}},
        {&alice, "H0-G2 1", {g + " refused H0-G2: it is not your move."}, {}, {}},
        {&bob, "e9-e7 1", {g + " refused E9-E7: illegal move."}, {}, {}},
        {&carol, "H9-G7 1", {g + " refused H9-G7: you do not play in this game."}, {}, {}},
        {&bob, "H9-G7 9", {"Game 9 ? vs. ? refused H9-G7: there is no such game."}, {}, {}},
        {&bob, "h9-g7", {g + " 2 H9-G7 ~ ~ 0 0 0 0"}, {&alice}, {g + " 2 H9-G7 ~ ~ 0 0 0 0"}},
        {&alice,
         "draw",
         {"draw: Draw offer sent to bob."},
         {&bob},
         {"Draw offered by alice in game 1: type draw to accept."}},
        {&alice,
         "takeback 2",
         {"takeback: Takeback request sent to bob."},
         {&bob},
         {"Takeback of 2 half-moves requested by alice in game 1: type takeback to accept."}},
        {&bob,
         "takeback",
         {g + " 3 undo ~ ~ 0 0 0 0", g + " 4 undo ~ ~ 0 0 0 0"},
         {&alice},
         {g + " 3 undo ~ ~ 0 0 0 0", g + " 4 undo ~ ~ 0 0 0 0"}},
        {&carol,
         "observe 1",
         {"observe: " + g + " added to your observation list. 4 undo ~ ~ 0 0 0 1", "(1) H2-E2",
          "(2) H9-G7", "(3) undo", "(4) undo"},
         {},
         {}},
        {&alice,
         "B2-E2 1",
         {g + " 5 B2-E2 ~ ~ 0 0 0 1"},
         {&bob, &carol},
         {g + " 5 B2-E2 ~ ~ 0 0 0 1"}},
        {&bob,
         "moves",
         {"moves: " + g + ": 10 0, 5 events, red ~:~, black ~:~, black to move.", "(1) H2-E2",
          "(2) H9-G7", "(3) undo", "(4) undo", "(5) B2-E2"},
         {},
         {}},
        {&carol,
         "refresh 1",
         {"refresh: " + g + ": 10 0, 5 events, red ~:~, black ~:~, black to move.", "(1) H2-E2",
          "(2) H9-G7", "(3) undo", "(4) undo", "(5) B2-E2"},
         {},
         {}},
        {&bob,
         "resign",
         {g + " Black has resigned."},
         {&alice, &carol},
         {g + " Black has resigned."}},
        {&carol,
         "look 1",
         {"look: Game: alice.bob. 1", "(1) B2-E2", "Date: ~-~-~ Red wins: Black resigned."},
         {},
         {}},
    };
    for (Step &st : steps) {
        SCOPED_TRACE(st.who->name + ": " + st.command);
        std::string got = Ask(*st.who, st.command);
        ExpectForms(got, st.answer);
        for (User *o : st.others) ExpectForms(Next(*o), st.delivered);
        // Every "Game " line is one the client can take apart.
        for (const std::string &line : LinesOf(got)) {
            if (line.rfind("Game ", 0) != 0) continue;
            GameLine gl = ReadGameLine(line);
            ASSERT_TRUE(gl.ok) << line;
            std::string move;
            if (gl.t == "created.")
                EXPECT_EQ(CreationValues(gl.rest), 8) << line;
            else if (gl.t.find_first_not_of("0123456789") == std::string::npos)
                EXPECT_EQ(MoveValues(gl.rest, move), 7) << line;
            else
                EXPECT_TRUE(gl.t == "refused" || gl.t == "resigned.") << line;
        }
    }
    // carol observes no more once the game is over.
    EXPECT_EQ(Ask(carol, "who").rfind("4 users logged in:", 0), 0u);
}

TEST_F(GamesTest, AShortGameEndsInCheckmateAndEveryObserverSeesEveryMove) {
    long n = StartGame(alice, bob);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(LinesOf(Ask(carol, "observe 1")).size(), 1u);
    EXPECT_EQ(LinesOf(Ask(dave, "observe 1")).size(), 1u);
    for (int i = 0; i < 5; i++) {
        User &mover = i % 2 ? bob : alice;
        User &other = i % 2 ? alice : bob;
        std::string got = Play(mover, kMate[i], n, {&other, &carol, &dave});
        std::vector<std::string> forms = {"Game 1 alice vs. bob " + std::to_string(i + 1) + " " +
                                          kMate[i] + " ~ ~ 0 0 0 2"};
        if (i == 4) forms.push_back("Game 1 alice vs. bob Black has been checkmated.");
        ExpectForms(got, forms);
    }
    EXPECT_EQ(Ask(bob, "E9-E8 1"),
              "Game 1 alice vs. bob refused E9-E8: the game is over.\r\n" + kXqntPrompt);
    ExpectForms(Ask(dave, "look 1"),
                {"look: Game: alice.bob. 1", "(1) B2-C2", "(2) B7-C7", "(3) C2-C6", "(4) F9-E8",
                 "(5) C6-C9", "Date: ~-~-~ Red wins: Black checkmated."});
    ExpectForms(Ask(dave, "games"),
                {"No games in play.",
                 "1 game kept (look GAME shows one):", "  Game Players                     Result",
                 "     1 alice vs. bob               Red wins: Black checkmated."});
    EXPECT_EQ(Ask(carol, "observe 1"),
              "observe: The game 1 is over: look 1 shows it.\r\n" + kXqntPrompt);
}

TEST_F(GamesTest, AStalemateEndsTheGameAsALossOfTheSideWithoutAMove) {
    long n = StartGame(alice, bob);
    std::string got;
    for (size_t i = 0; i < std::size(kStalemate); i++)
        got = Play(i % 2 ? bob : alice, kStalemate[i], n, {i % 2 ? &alice : &bob});
    ExpectForms(got, {"Game 1 alice vs. bob 27 C5-C9 ~ ~ 0 0 0 0",
                      "Game 1 alice vs. bob Black has been stalemated."});
    ExpectForms(LinesOf(Ask(carol, "look 1")).back() + "\r\n",
                {"Date: ~-~-~ Red wins: Black stalemated."});
}

TEST_F(GamesTest, MatchOffersAreCheckedAndAnsweredAsTheyShouldBe) {
    struct Case {
        std::string line, answer;
    } cases[] = {
        {"match", "match: Usage: match NAME [MINUTES [INCREMENT]]"},
        {"match bob ten", "match: Usage: match NAME [MINUTES [INCREMENT]]"},
        {"match bob 5 3 1", "match: Usage: match NAME [MINUTES [INCREMENT]]"},
        {"match bob 601", "match: At most 600 minutes and 600 seconds a move."},
        {"match bob 0 0", "match: A game needs time: MINUTES or INCREMENT above 0."},
        {"match alice", "match: You cannot play yourself."},
        {"match erin", "match: erin is not logged in."},
        {"accept", "accept: You have no match offers."},
        {"accept bob", "accept: No match offer from bob."},
        {"decline bob", "decline: No match offer from bob."},
        {"resign", "resign: You are not playing a game."},
        {"draw", "draw: You are not playing a game."},
        {"takeback", "takeback: You are not playing a game."},
        {"adjourn", "adjourn: You are not playing a game."},
        {"adjourn 3", "adjourn: You are not playing game 3."},
        {"observe", "observe: Usage: observe GAME"},
        {"observe 5", "observe: There is no game 5."},
        {"moves", "moves: Usage: moves GAME"},
        {"look 200", "look: There is no game 200."},
        {"H2-E2", "You are not playing a game. A move is its square text and the game number, "
                  "for example H2-E2 12."},
        {"H2-E2 x", "Usage: MOVE [GAME], for example H2-E2 12."},
        {"H2-E2 200", "Game 200 ? vs. ? refused H2-E2: there is no such game."},
        {"games", "No games in play."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Ask(alice, c.line), c.answer + "\r\n" + kXqntPrompt) << c.line;

    // A declined offer is told to the one who made it; a new offer replaces the old one.
    Ask(alice, "match bob 5");
    Ask(alice, "match bob 3 2");
    Next(bob);
    ExpectForms(Next(bob), {"Match offer from alice: 3 minutes, 2 seconds a move, you play "
                            "black. Type accept alice or decline alice."});
    EXPECT_EQ(Ask(bob, "decline alice"),
              "decline: Match offer of alice declined.\r\n" + kXqntPrompt);
    EXPECT_EQ(Next(alice), "\r\nMatch offer declined by bob.\r\n" + kXqntPrompt);
    EXPECT_EQ(Ask(bob, "accept alice"), "accept: No match offer from alice.\r\n" + kXqntPrompt);

    // With a game in play neither player can start another; both offers to carol are void.
    Ask(carol, "match alice");
    Next(alice);
    Ask(carol, "match bob");
    Next(bob);
    long n = StartGame(alice, bob, "3 2");
    ExpectForms(Ask(bob, "moves"), {"moves: Game ~ alice vs. bob: 3 2, 0 events, red ~:~, black "
                                    "3:00, red to move."});
    EXPECT_EQ(Ask(carol, "match bob"),
              "match: bob is playing game " + std::to_string(n) + ".\r\n" + kXqntPrompt);
    EXPECT_EQ(Ask(alice, "match carol"),
              "match: You are playing game " + std::to_string(n) + ".\r\n" + kXqntPrompt);
    EXPECT_EQ(Ask(alice, "accept carol"), "accept: No match offer from carol.\r\n" + kXqntPrompt);
    EXPECT_EQ(Ask(alice, "observe " + std::to_string(n)),
              "observe: You play game " + std::to_string(n) + ".\r\n" + kXqntPrompt);
    ExpectForms(Ask(dave, "games"),
                {"1 game in play:",
                 "  Game Players                     Time       Red   Black  Moves To move Obs.",
                 "     1 alice vs. bob               3 2       ~:~    3:00      0 red        0"});
}

TEST_F(GamesTest, ATakebackTakesBackOneHalfMoveAnEventAndTheEventsGoOnFromThere) {
    long n = StartGame(alice, bob);
    Play(alice, "H2-E2", n, {&bob});
    Play(bob, "H9-G7", n, {&alice});
    Play(alice, "H0-G2", n, {&bob});
    EXPECT_EQ(Ask(alice, "takeback 4"),
              "takeback: Between 1 and 3 half-moves can be taken back.\r\n" + kXqntPrompt);
    EXPECT_EQ(Ask(bob, "takeback 2"),
              "takeback: Takeback request sent to alice.\r\n" + kXqntPrompt);
    Next(alice);
    // Accepted with a number of its own: the request's number counts.
    std::string undone = Ask(alice, "takeback 1");
    ExpectForms(undone, {"Game 1 alice vs. bob 4 undo ~ ~ 0 0 0 0",
                         "Game 1 alice vs. bob 5 undo ~ ~ 0 0 0 0"});
    EXPECT_EQ(LinesOf(Next(bob)), LinesOf(undone));
    // Black's move H9-G7 is gone: black is to move again, and the next event is the sixth.
    EXPECT_EQ(Ask(alice, "H0-G2 1"),
              "Game 1 alice vs. bob refused H0-G2: it is not your move.\r\n" + kXqntPrompt);
    ExpectForms(Play(bob, "B9-C7", n, {&alice}), {"Game 1 alice vs. bob 6 B9-C7 ~ ~ 0 0 0 0"});
    // A move closes an open request.
    Ask(bob, "takeback");
    Next(alice);
    Play(alice, "H0-G2", n, {&bob});
    EXPECT_EQ(Ask(alice, "takeback"), "takeback: Takeback request sent to bob.\r\n" + kXqntPrompt);
    Next(bob);
    ExpectForms(Ask(bob, "look 1"), {"look: Game: alice.bob. 1", "(1) H2-E2", "(2) B9-C7",
                                     "(3) H0-G2", "Date: ~-~-~ In play."});
}

TEST_F(GamesTest, ADrawOfferedAndAcceptedEndsTheGameAndTheOtherSidesMoveDeclinesIt) {
    // An offer stays open across the offerer's own move.
    long n = StartGame(alice, bob);
    EXPECT_EQ(Ask(alice, "draw"), "draw: Draw offer sent to bob.\r\n" + kXqntPrompt);
    Next(bob);
    EXPECT_EQ(Ask(alice, "draw"), "draw: You have offered a draw already.\r\n" + kXqntPrompt);
    Play(alice, "H2-E2", n, {&bob});
    ExpectForms(Ask(bob, "draw"), {"Game 1 alice vs. bob draw."});
    ExpectForms(Next(alice), {"Game 1 alice vs. bob draw."});
    ExpectForms(Ask(carol, "look 1"),
                {"look: Game: alice.bob. 1", "(1) H2-E2", "Date: ~-~-~ Draw agreed."});
    // The other side's move declines it: that side's draw is then an offer of its own.
    long m = StartGame(alice, bob);
    Ask(alice, "draw");
    Next(bob);
    Play(alice, "H2-E2", m, {&bob});
    Play(bob, "H9-G7", m, {&alice});
    EXPECT_EQ(Ask(bob, "draw"), "draw: Draw offer sent to alice.\r\n" + kXqntPrompt);
    EXPECT_EQ(Next(alice),
              "\r\nDraw offered by bob in game 2: type draw to accept.\r\n" + kXqntPrompt);
    ExpectForms(Ask(alice, "draw"), {"Game 2 alice vs. bob draw."});
    ExpectForms(Next(bob), {"Game 2 alice vs. bob draw."});
}

TEST_F(GamesTest, ResigningEndsTheGameForBothPlayers) {
    long n = StartGame(alice, bob);
    ExpectForms(Ask(alice, "resign"), {"Game 1 alice vs. bob Red has resigned."});
    ExpectForms(Next(bob), {"Game 1 alice vs. bob Red has resigned."});
    EXPECT_EQ(Ask(bob, "resign"), "resign: You are not playing a game.\r\n" + kXqntPrompt);
    ExpectForms(Ask(bob, "look " + std::to_string(n)),
                {"look: Game: alice.bob. 1", "Date: ~-~-~ Black wins: Red resigned."});
}

TEST_F(GamesTest, TheSideWhoseClockRunsOutLosesOnTime) {
    // No minutes, two seconds a move: each side starts with two seconds.
    long n = StartGame(alice, bob, "0 2");
    ExpectForms(Ask(carol, "observe " + std::to_string(n)),
                {"observe: Game 1 alice vs. bob added to your observation list. 0 none ~ 2 2 0 0 "
                 "1"});
    // Red moves at once and gains two seconds; black does not move.
    ExpectForms(Play(alice, "H2-E2", n, {&bob, &carol}),
                {"Game 1 alice vs. bob 1 H2-E2 ~ 2 2 0 0 1"});
    auto start = std::chrono::steady_clock::now();
    const std::string end = "Game 1 alice vs. bob Black has run out of time.";
    ExpectForms(Next(bob), {end});
    ExpectForms(Next(alice), {end});
    ExpectForms(Next(carol), {end});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(Ask(bob, "H9-G7 1"),
              "Game 1 alice vs. bob refused H9-G7: the game is over.\r\n" + kXqntPrompt);
    ExpectForms(Ask(bob, "look 1"), {"look: Game: alice.bob. 1", "(1) H2-E2",
                                     "Date: ~-~-~ Red wins: Black ran out of time."});
    // Red without a move loses just as well.
    long m = StartGame(alice, bob, "0 2");
    const std::string red_end =
        "Game " + std::to_string(m) + " alice vs. bob Red has run out of time.";
    ExpectForms(Next(alice), {red_end});
    ExpectForms(Next(bob), {red_end});
}

TEST_F(GamesTest, ObservingTogglesAndAnObserverGetsTheEventsOnlyWhileObserving) {
    long n = StartGame(alice, bob);
    Play(alice, "H2-E2", n, {&bob});
    Play(bob, "H7-E7", n, {&alice});
    std::string g = "Game 1 alice vs. bob";
    std::string added = Ask(carol, "observe 1");
    ExpectForms(added, {"observe: " + g + " added to your observation list. 2 H7-E7 ~ ~ 0 0 0 1",
                        "(1) H2-E2", "(2) H7-E7"});
    // The added line as the client reads it: the eight values after the '.' that follows "added".
    std::string first = LinesOf(added)[0].substr(std::strlen("observe: "));
    GameLine gl = ReadGameLine(first);
    EXPECT_EQ(gl.t, "added");
    EXPECT_EQ(CreationValues(first.substr(first.find('.', first.find("added")) + 1)), 8);
    Play(alice, "H0-G2", n, {&bob, &carol});
    EXPECT_EQ(Ask(carol, "observe 1"),
              "observe: " + g + " removed from your observation list.\r\n" + kXqntPrompt);
    Play(bob, "H9-G7", n, {&alice});
    // Nothing more reached carol: her next answer is the first thing she reads.
    EXPECT_EQ(Ask(carol, "who").rfind("4 users logged in:", 0), 0u);
}

TEST_F(GamesTest, ADroppedPlayerAdjournsTheGameAndAMatchResumesIt) {
    // bob is registered: his adjourned game waits for his next login.
    ASSERT_TRUE(server.AddUser("bob", "bob-pw"));
    bob.peer.Close();
    ASSERT_TRUE(LoginRegistered(bob.peer, server.port, "bob", "bob-pw"));
    long n = StartGame(alice, bob);
    Play(alice, "H2-E2", n, {&bob});
    Play(bob, "H7-E7", n, {&alice});
    Ask(carol, "observe 1");
    bob.peer.Close();
    const std::string adjourned = "Game 1 alice vs. bob has been adjourned.";
    ExpectForms(Next(alice), {adjourned});
    ExpectForms(Next(carol), {adjourned});
    ExpectForms(Ask(dave, "look 1"),
                {"look: Game: alice.bob. 1", "(1) H2-E2", "(2) H7-E7", "Date: ~-~-~ Adjourned."});
    // bob comes back; alice's match without times resumes the game with its sides, clocks and
    // events (with times it offers a new game).
    ASSERT_TRUE(LoginRegistered(bob.peer, server.port, "bob", "bob-pw"));
    EXPECT_EQ(Ask(alice, "match bob 3"), "match: Offer sent to bob: 3 minutes, 0 seconds a move, "
                                         "you play red.\r\n" +
                                             kXqntPrompt);
    Next(bob);
    EXPECT_EQ(Ask(alice, "match bob"),
              "match: Offer sent to bob: resume game 1 (10 minutes, 0 seconds a move), you play "
              "red.\r\n" +
                  kXqntPrompt);
    ExpectForms(Next(bob), {"Match offer from alice: resume game 1 (10 minutes, 0 seconds a "
                            "move), you play black. Type accept alice or decline alice."});
    std::string resumed = Ask(bob, "accept");
    ExpectForms(resumed,
                {"Game 1 alice vs. bob created. 2 H7-E7 ~ ~ 0 0 0 0", "(1) H2-E2", "(2) H7-E7"});
    EXPECT_EQ(LinesOf(Next(alice)), LinesOf(resumed));
    ExpectForms(Play(alice, "H0-G2", n, {&bob}), {"Game 1 alice vs. bob 3 H0-G2 ~ ~ 0 0 0 0"});
    // The adjourn command does the same for a player.
    ExpectForms(Ask(bob, "adjourn 1"), {adjourned});
    ExpectForms(Next(alice), {adjourned});
}

TEST_F(GamesTest, AGuestsAdjournedGameIsResumedOnlyWithinTheGuestsLogin) {
    long n = StartGame(alice, bob);
    Play(alice, "H2-E2", n, {&bob});
    const std::string adjourned = "Game 1 alice vs. bob has been adjourned.";
    ExpectForms(Ask(bob, "adjourn"), {adjourned});
    Next(alice);
    // Still the same login: the match resumes the game.
    EXPECT_EQ(Ask(alice, "match bob").rfind("match: Offer sent to bob: resume game 1 (", 0), 0u);
    Next(bob);
    ExpectForms(Ask(bob, "accept"),
                {"Game 1 alice vs. bob created. 1 H2-E2 ~ ~ 0 0 0 0", "(1) H2-E2"});
    Next(alice);
    // bob leaves; whoever logs in as bob next is somebody else and gets a new game.
    bob.peer.Close();
    ExpectForms(Next(alice), {adjourned});
    ASSERT_TRUE(LoginGuest(bob.peer, server.port, "bob"));
    EXPECT_EQ(Ask(alice, "match bob"), "match: Offer sent to bob: 10 minutes, 0 seconds a move, "
                                       "you play red.\r\n" +
                                           kXqntPrompt);
    Next(bob);
    EXPECT_EQ(StartGame(bob, alice), 2);
    ExpectForms(Ask(carol, "look 1"),
                {"look: Game: alice.bob. 1", "(1) H2-E2", "Date: ~-~-~ Adjourned."});
    ExpectForms(Ask(bob, "H7-E7 1"), {"Game 1 alice vs. bob refused H7-E7: the game is over."});
}

TEST_F(GamesTest, GameNumbersStayWithinOneTo127AndComeBackOnlyWhenNoLongerHeld) {
    // carol and dave hold game 1 in play throughout.
    ASSERT_EQ(StartGame(carol, dave), 1);
    // 126 games that red resigns fill numbers 2..127 with kept records.
    for (long expected = 2; expected <= 127; expected++) {
        ASSERT_EQ(StartGame(alice, bob), expected);
        Ask(alice, "resign");
        Next(bob);
    }
    // Every number is held now: the oldest record (2) gives up its number, never game 1.
    ASSERT_EQ(StartGame(bob, alice), 2);
    ExpectForms(Ask(carol, "look 2"), {"look: Game: bob.alice. 2", "Date: ~-~-~ In play."});
    Ask(bob, "resign");
    Next(alice);
    ASSERT_EQ(StartGame(alice, bob), 3);
    ExpectForms(Ask(carol, "look 2"),
                {"look: Game: bob.alice. 2", "Date: ~-~-~ Black wins: Red resigned."});
    ExpectForms(Ask(carol, "look 4"),
                {"look: Game: alice.bob. 4", "Date: ~-~-~ Black wins: Red resigned."});
    std::vector<std::string> list = LinesOf(Ask(dave, "games"));
    ASSERT_EQ(list.size(), 2u + 2u + 2u + 125u);
    EXPECT_EQ(list[0], "2 games in play:");
    EXPECT_EQ(list[4], "125 games kept (look GAME shows one):");
}

TEST(GameNumbers, NumbersAbove127OnlyWhileEvery127IsInPlay) {
    XqntdServer server;
    ASSERT_TRUE(server.Start({"--max-games", "129", "--max-per-address", "300"}));
    std::vector<User> users(262);
    for (size_t i = 0; i < users.size(); i++) {
        users[i].name = "u";
        users[i].name += std::to_string(i);
        ASSERT_TRUE(LoginGuest(users[i].peer, server.port, users[i].name));
    }
    // The pair k (users 2k and 2k+1) starts a game: its number.
    auto start = [&](size_t k) {
        User &red = users[2 * k], &black = users[2 * k + 1];
        red.peer.Send("match " + black.name + "\n");
        red.peer.ReadUntil(kXqntPrompt);
        black.peer.ReadUntil(kXqntPrompt);
        black.peer.Send("accept\n");
        std::string created = black.peer.ReadUntil(kXqntPrompt);
        red.peer.ReadUntil(kXqntPrompt);
        GameLine g = ReadGameLine(LinesOf(created).at(0));
        EXPECT_EQ(g.t, "created.") << created;
        return g.number;
    };
    for (size_t k = 0; k < 127; k++) ASSERT_EQ(start(k), long(k + 1));
    EXPECT_EQ(start(127), 128); // every number the client follows is in play
    // Game 10 ends: its record gives its number to the next game before 129 is used.
    users[18].peer.Send("resign\n");
    users[18].peer.ReadUntil(kXqntPrompt);
    users[19].peer.ReadUntil(kXqntPrompt);
    EXPECT_EQ(start(128), 10);
    EXPECT_EQ(start(129), 129);
    User &red = users[260], &black = users[261];
    red.peer.Send("match " + black.name + "\n");
    red.peer.ReadUntil(kXqntPrompt);
    black.peer.ReadUntil(kXqntPrompt);
    black.peer.Send("accept\n");
    EXPECT_EQ(black.peer.ReadUntil(kXqntPrompt),
              "accept: Every game number is in use: please try again later.\r\n" + kXqntPrompt);
    EXPECT_EQ(server.Stop(), 0);
}

TEST_F(GamesTest, AGameWhoseMoveListIsFullIsDrawn) {
    long n = StartGame(alice, bob);
    std::string last;
    // Each round is a move and its take-back: two events.
    for (int round = 1; round <= 350; round++) {
        std::string move = Ask(alice, "H2-E2 1");
        ASSERT_TRUE(Fits(LinesOf(move).at(0), "Game 1 alice vs. bob ~ H2-E2 ~ ~ 0 0 0 0")) << move;
        Next(bob);
        Ask(bob, "takeback");
        Next(alice);
        last = Ask(alice, "takeback");
        Next(bob);
    }
    ExpectForms(last, {"Game 1 alice vs. bob 700 undo ~ ~ 0 0 0 0", "Game 1 alice vs. bob draw."});
    std::vector<std::string> moves = LinesOf(Ask(bob, "moves " + std::to_string(n)));
    ASSERT_EQ(moves.size(), 701u);
    EXPECT_EQ(moves[0],
              "moves: Game 1 alice vs. bob: 10 0, 700 events, Draw: the move list is full.");
    EXPECT_EQ(moves[700], "(700) undo");
}

} // namespace
