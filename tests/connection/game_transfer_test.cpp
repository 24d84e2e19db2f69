// The game transfer between players in the client: the records sent from game.tmp with their
// percentages and pauses, the stops from either side, and the records received, accepted,
// bound to their sender and checked for their order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "common/child_process.h"
#include "connection/game_lines.h"
#include "connection/game_transfer.h"
#include "connection/line_reader.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"
#include "shared/pubvar.h"
#include "support_connection.h"

namespace {

int Sq(const char *t) {
    return 9 * ('9' - t[1]) + (t[0] - 'A');
}
void Play(GAME *gp, const char *text) {
    const int f = Sq(text), t = Sq(text + 3);
    ForwardMove(gp, MOVE{gp->state[f], (uint8_t)f, gp->state[t], (uint8_t)t}, 0);
}
// A compact square (33 + the square number) of a square text.
char Compact(const char *t) {
    return (char)(33 + Sq(t));
}

// The lines of game.tmp without their line ends.
std::vector<std::string> TransferLines() {
    std::vector<std::string> lines;
    std::string text = ReadFile("game.tmp"), l;
    for (char c : text) {
        if (c == '\n') {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (!l.empty()) lines.push_back(l);
            l.clear();
        } else {
            l += c;
        }
    }
    if (!l.empty()) lines.push_back(l);
    return lines;
}

// Loads an event script (the connection tests' end-of-script handler kept) and takes the
// first poll, so that the next input wait runs its first command.
std::string Events(const std::string &script) {
    WriteFile("events.txt", script);
    const std::string error = plat::ScriptLoad("events.txt");
    if (error.empty()) GetInput();
    return error;
}

class Transfer : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        ResetClient();
        AllocateGames();
        for (GAME *gp : game) {
            if (gp->use) {
                gp->change = 0;
                FreeGame(gp);
            }
        }
        gb_game = nullptr;
        show_game = 1;
        std::strcpy(my_name, "alice");
        login = 5;
        Feed("XQNT% ");
        Sent();
        to_player[0] = 0;
    }
    void TearDown() override {
        if (send_no) QuitSendGame();
        ResetTransfers();
        for (GAME *gp : game) {
            if (gp->use) {
                gp->change = 0;
                FreeGame(gp);
            }
        }
        // The other tests of the line reader run without the open games' hooks.
        screen_flag_refresh = nullptr;
        hide_boards = nullptr;
        LeaveTempDir();
    }
    // A game with a variation and a remark, on the right half with the pointer on it.
    GAME *SomeGame() {
        GAME *gp = CreateEditGame(1);
        for (const char *m : {"H2-E2", "H9-G7", "H0-G2"}) Play(gp, m);
        InsertRemark(gp, &gp->remark_index[gp->entry_now], "a remark of the game");
        BackwardMove(gp, -1);
        Play(gp, "B0-C2");
        SetXY(480, 200);
        return gp;
    }
    // Starts sending the game under the pointer to user: the name typed, or the last one
    // (offered in the question) taken as it is.
    void StartSending(const std::string &user) {
        const std::string typed = to_player[0] ? "" : "type " + user + "\n";
        ASSERT_EQ(Events("wait 1\n" + typed + "enter\n"), "");
        SendGame();
        SetXY(480, 200); // the question moved the pointer: back on the board
    }
    // Waits for the record made ready and returns what went out.
    std::string NextRecord() {
        for (int i = 0; i < 200 && RecordDue() >= 0; i++) {
            TransferPoll();
            if (RecordDue() >= 0) plat::SleepTicks(1);
        }
        return Sent();
    }
    // A message from user carrying a transfer record, and the prompt after it.
    static void From(const std::string &user, const std::string &record) {
        Feed("\r\n#" + user + ":: \x01" + record + "\r\nXQNT% ");
    }
    // Offers record 1 from user; the main loop asks and the user accepts (answer y) or
    // declines.
    void Offer(const std::string &user, const std::string &record1, const char *answer) {
        From(user, record1);
        ASSERT_EQ(Events(std::string("wait 1\ntype ") + answer + "\n"), "");
        TransferAsk();
    }
};

TEST_F(Transfer, AGameIsSentOneLineOfItsFileAfterEachPrompt) {
    GAME *gp = SomeGame();
    StartSending("bob");
    EXPECT_EQ(gp->send, 1);
    EXPECT_EQ(gp->read_game_from_server, 1);
    EXPECT_STREQ(to_player, "bob");
    const std::vector<std::string> lines = TransferLines();
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "HGAME");
    long total = (long)ReadFile("game.tmp").size(), read = 0, paced = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE(lines[i]);
        read += (long)lines[i].size() + 2; // with its CR LF
        std::string line = lines[i];
        for (char &c : line)
            if (c == '\t') c = ' '; // tabs go as blanks
        const std::string want = "tell bob \x01send" + std::to_string(i + 1) + " " +
                                 std::to_string(read * 100 / total) + " " + line + "\n";
        // The pause before it: 2 ticks, or 36 once 250 characters went since the last.
        paced += (long)want.size();
        long pause = 2;
        if (paced > 250) {
            pause = 36;
            paced = 0;
        }
        const long due = RecordDue() - plat::Ticks();
        EXPECT_LE(due, pause);
        EXPECT_GT(due, pause - 3);
        if (pause > 2) {
            TransferPoll();
            EXPECT_EQ(Sent(), ""); // not before its pause
        }
        EXPECT_EQ(NextRecord(), want);
        // The progress box at the top of the right board.
        EXPECT_EQ(plat::frame[40][510], 1);
        // Nothing more until the server's prompt.
        SendRecord();
        if (i + 1 < lines.size()) {
            EXPECT_GE(RecordDue(), 0);
        }
    }
    EXPECT_EQ(NextRecord(), "tell bob \x01sendO\n");
    EXPECT_EQ(send_no, 0u);
    EXPECT_EQ(send_fp, nullptr);
    EXPECT_EQ(gp->send, 0);
    EXPECT_EQ(gp->read_game_from_server, 0);
    EXPECT_EQ(Line(0), "The game was sent to bob.");
}

// Another program of the same working directory writing its own game.tmp (as the client does:
// a file of its own renamed over it) while this one asks for the recipient: what goes out is
// still this program's game.
void OtherProgramsTransferFile() {
    WriteFile("write.tmp.other", "HGAME\r\nHSUBJECT another program's game\r\nHSTART\r\n");
    std::rename("write.tmp.other", "game.tmp");
}

TEST_F(Transfer, AnotherProgramsTransferFileChangesNothingSent) {
    SomeGame();
    auto kept = network_f;
    network_f = OtherProgramsTransferFile;
    ASSERT_EQ(Events("wait 1\ntype bob\nenter\n"), "");
    SendGame();
    network_f = kept;
    SetXY(480, 200);
    std::string sent;
    for (int i = 0; i < 40 && send_no; i++) {
        sent += NextRecord();
        SendRecord();
    }
    sent += NextRecord();
    EXPECT_EQ(sent.find("another program"), std::string::npos) << sent;
    EXPECT_NE(sent.find("a remark of the game"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\x01sendO"), std::string::npos) << sent;
}

TEST_F(Transfer, SendingIsRefusedWhereItCannotBe) {
    GAME *gp = SomeGame();
    gp->type = 0;
    SendGame();
    EXPECT_EQ(Line(0), "Cannot send playing games.");
    gp->type = 1;
    SendGame();
    EXPECT_EQ(Line(0), "Cannot send playing games.");
    gp->type = 3;
    // Offline nothing happens.
    auto kept = network_f;
    network_f = nullptr;
    InsertHistory("-- mark --", 7);
    SendGame();
    EXPECT_EQ(Line(0), "-- mark --");
    network_f = kept;
    // No name given (the question's CANCEL): nothing is sent.
    ASSERT_EQ(Events("wait 1\nclick 190 380\n"), "");
    SendGame();
    EXPECT_EQ(send_no, 0u);
    EXPECT_EQ(Line(0), "No input.");
    // A name of two words is no recipient.
    SetXY(480, 200);
    StartSending("bob x");
    EXPECT_EQ(send_no, 0u);
    EXPECT_EQ(Line(0), "Not a player name: bob x");
    // A second game while one is sent.
    StartSending("bob");
    ASSERT_NE(send_no, 0u);
    GAME *other = CreateEditGame(1); // on the left half
    (void)other;
    SetXY(100, 200);
    SendGame();
    EXPECT_EQ(Line(0), "Cannot send two games at a time.");
}

TEST_F(Transfer, TheSenderStopsOrTheReceiverDoes) {
    GAME *gp = SomeGame();
    StartSending("bob");
    NextRecord();
    SendGame(); // "Stop" on the same board
    EXPECT_EQ(Sent(), "tell bob \x01sendC\n");
    EXPECT_EQ(send_no, 0u);
    EXPECT_EQ(gp->send, 0);

    StartSending("bob");
    NextRecord();
    // A stop from anyone but the recipient changes nothing.
    From("carol", "sendR");
    EXPECT_EQ(send_no, 2u);
    From("Bob", "sendR"); // the recipient (names are the same in either case)
    EXPECT_EQ(send_no, 0u);
    EXPECT_EQ(gp->send, 0);
    EXPECT_EQ(Line(1), "Receiver cancel the game");
}

// The server refuses the tell: the recipient is not there, the sending ends.
TEST_F(Transfer, ARecipientWhoIsNotThereEndsTheSending) {
    GAME *gp = SomeGame();
    StartSending("nobody");
    EXPECT_NE(NextRecord().find("tell nobody \x01send1 "), std::string::npos);
    Feed("tell: Nobody is not logged in.\r\nXQNT% ");
    EXPECT_EQ(send_no, 0u);
    EXPECT_EQ(gp->send, 0);
    EXPECT_EQ(Line(1), "Nobody is not logged in."); // the server's answer, as ever
    EXPECT_EQ(Line(2), "The game was not sent: nobody is not logged in.");
    SendRecord();
    EXPECT_EQ(RecordDue(), -1);
}

// The records of a game: record 1 asks the user, then every record goes into the game.
TEST_F(Transfer, AGameIsReceivedAfterTheUserAcceptsIt) {
    const int beeps = plat::beep_count;
    Offer("bob", "send1 5 HGAME", "y");
    EXPECT_GT(plat::beep_count, beeps); // the question
    EXPECT_EQ(receive_no, 2u);
    EXPECT_STREQ(receive_from, "bob");
    const std::vector<std::string> records = {
        "send2 10 HTIME    0\t0\t0\t0",
        "send3 20 HSUBJECT A sent game",
        "send4 30 HRESULT  Draw",
        "send5 40 HRED     bob; 1500",
        "send6 50 HBLACK   carl; 1400",
        "send7 60 HDATE    2026-01-02",
        "send8 70 HPLACE   here",
        "send9 80 HSTART",
        std::string("send10 90 M") + Compact("H2") + Compact("E2") + Compact("H9") + Compact("G7"),
        "send11 95 H# well played",
    };
    for (const std::string &r : records) From("bob", r);
    ASSERT_NE(receive_gp, nullptr);
    GAME *gp = receive_gp;
    EXPECT_EQ(gp->receive, 1);
    EXPECT_EQ(gp->read_game_from_server, 1);
    From("bob", "sendO");
    EXPECT_EQ(receive_no, 0u);
    EXPECT_EQ(receive_gp, nullptr);
    EXPECT_EQ(gp->receive, 0);
    EXPECT_EQ(gp->read_game_from_server, 0);
    EXPECT_STREQ(gp->subject, "A sent game");
    EXPECT_STREQ(gp->result, "Draw");
    EXPECT_STREQ(gp->red, "bob");
    EXPECT_EQ(gp->red_rating, 1500);
    ASSERT_EQ(gp->total_entry, 4);
    EXPECT_EQ(gp->entry[1].move.f_pos, Sq("H2"));
    EXPECT_EQ(gp->entry[2].move.t_pos, Sq("G7"));
    EXPECT_NE(gp->remark_index[2], 0);
    EXPECT_EQ(Line(1), "The game from bob was received.");
}

TEST_F(Transfer, ADeclinedGameTakesNoRecordAndItsRestIsDropped) {
    const int games = total_game;
    Offer("bob", "send1 5 HGAME", "n");
    EXPECT_EQ(Sent(), "tell bob \x01sendR\n");
    EXPECT_EQ(receive_no, 0u);
    EXPECT_EQ(total_game, games);
    InsertHistory("-- mark --", 7);
    From("bob", "send2 10 HTIME    0\t0\t0\t0");
    From("bob", "sendO");
    EXPECT_EQ(Line(2), "-- mark --"); // no "Send order error" for them (only the prompts)
}

TEST_F(Transfer, RecordsOutOfOrder) {
    // A record 2 while nothing is received.
    From("bob", "send2 10 HTIME    0\t0\t0\t0");
    EXPECT_EQ(Line(1), "Send order error");
    EXPECT_EQ(receive_no, 0u);
    // One missing in a reception: it ends, the game is marked incomplete, the sender told.
    Offer("bob", "send1 5 HGAME", "y");
    for (const char *r : {"send2 10 HRESULT  Red wins", "send3 20 HSTART"}) From("bob", r);
    GAME *gp = receive_gp;
    ASSERT_NE(gp, nullptr);
    Sent();
    From("bob", std::string("send5 90 M") + Compact("H2") + Compact("E2"));
    EXPECT_EQ(Sent(), "tell bob \x01sendR\n");
    EXPECT_EQ(receive_no, 0u);
    EXPECT_STREQ(gp->result, "Incomplete: Red wins");
    EXPECT_EQ(gp->read_game_from_server, 0);
    EXPECT_EQ(Line(1), "The game from bob is incomplete: a record was missing.");
    EXPECT_EQ(Line(2), "Send order error");
    // Its records still on their way are dropped without a word.
    InsertHistory("-- mark --", 7);
    From("bob", "send6 95 H# late");
    From("bob", "sendO");
    EXPECT_EQ(Line(2), "-- mark --");
}

// Records of other users during a reception: their stops and ends change nothing, a new
// offer is refused; the reception goes on.
TEST_F(Transfer, AReceptionIsBoundToItsSender) {
    Offer("bob", "send1 5 HGAME", "y");
    From("bob", "send2 50 HSTART");
    GAME *gp = receive_gp;
    ASSERT_NE(gp, nullptr);
    Sent();
    From("carol", "sendC");
    From("carol", "sendO");
    EXPECT_EQ(receive_gp, gp);
    EXPECT_EQ(gp->use != 0, true);
    From("carol", "send1 5 HGAME");
    EXPECT_EQ(Sent(), "tell carol \x01sendR\n");
    EXPECT_EQ(Line(1), "carol offers a game while another is received: refused.");
    From("bob", std::string("send3 90 M") + Compact("H2") + Compact("E2"));
    EXPECT_EQ(receive_no, 4u);
    From("bob", "sendC"); // the sender's own stop
    EXPECT_EQ(receive_no, 0u);
    EXPECT_EQ(gp->use, 0);
    EXPECT_EQ(Line(1), "Sender canceled the game");
}

TEST_F(Transfer, TheReceiverStopsAReception) {
    Offer("bob", "send1 5 HGAME", "y");
    From("bob", "send2 50 HSTART");
    GAME *gp = receive_gp;
    ASSERT_NE(gp, nullptr);
    Sent();
    SetXY(gp->use == 2 ? 480 : 100, 200);
    SendGame();
    EXPECT_EQ(Sent(), "tell bob \x01sendR\n");
    EXPECT_EQ(receive_no, 0u);
    EXPECT_EQ(gp->use, 0);
}

// All five records in use: the game cannot be taken; nothing is touched, the sender is told.
TEST_F(Transfer, NoFreeRecordRefusesTheGame) {
    for (int i = 0; i < kMaxGames; i++) ASSERT_NE(CreateEditGame(1), nullptr);
    Offer("bob", "send1 5 HGAME", "y");
    EXPECT_EQ(Sent(), "tell bob \x01sendR\n");
    EXPECT_EQ(receive_no, 0u);
    EXPECT_EQ(receive_gp, nullptr);
    From("bob", "send2 50 HSTART");
    From("bob", "sendO");
    EXPECT_EQ(total_game, kMaxGames);
}

TEST_F(Transfer, TheEndOfTheConnectionMarksAReceptionIncomplete) {
    Offer("bob", "send1 5 HGAME", "y");
    From("bob", "send2 50 HSTART");
    From("bob", std::string("send3 90 M") + Compact("H2") + Compact("E2"));
    GAME *gp = receive_gp;
    ASSERT_NE(gp, nullptr);
    EndTransfers();
    EXPECT_EQ(receive_no, 0u);
    EXPECT_STREQ(gp->result, "Incomplete: Unknown");
    EXPECT_EQ(Line(0), "The game from bob is incomplete: the connection ended.");
}

// The records of the sender, fed one a poll while the question about them is open.
std::vector<std::string> coming;
void RecordsWhileAsked() {
    if (coming.empty()) return;
    const std::string r = coming.front();
    coming.erase(coming.begin());
    Feed("\r\n#bob:: \x01" + r + "\r\nXQNT% ");
}

// While a question or dialog is open the network is still served: the records that come are
// held, never shown, and taken once it is closed, so the game arrives whole.
TEST_F(Transfer, RecordsDuringAQuestionAreHeldAndTaken) {
    From("bob", "send1 5 HGAME");
    coming = {"send2 10 HSUBJECT held", "send3 50 HSTART",
              std::string("send4 90 M") + Compact("H2") + Compact("E2"), "sendO"};
    auto kept = network_f;
    network_f = RecordsWhileAsked;
    ASSERT_EQ(Events("wait 10\ntype y\n"), "");
    TransferAsk();
    network_f = kept;
    EXPECT_TRUE(coming.empty()) << "the network was served while the question was open";
    for (int i = 0; i < oh; i++)
        EXPECT_EQ(std::string(output_history[i].s).find("\x01send"), std::string::npos);
    EXPECT_EQ(receive_no, 0u);
    EXPECT_EQ(Line(0), "The game from bob was received.");
    GAME *gp = nullptr;
    for (GAME *g : game)
        if (g && g->use && std::strcmp(g->subject, "held") == 0) gp = g;
    ASSERT_NE(gp, nullptr);
    ASSERT_EQ(gp->total_entry, 3);
    EXPECT_EQ(gp->entry[1].move.f_pos, Sq("H2"));
}

// A reception whose sender goes quiet before its end record ends after the quiet time, what
// came of it kept and marked; a record number past the range is no record.
TEST_F(Transfer, AReceptionThatGoesQuietEndsIncomplete) {
    setenv("XQ_TRANSFER_QUIET", "1", 1);
    Offer("bob", "send1 5 HGAME", "y");
    From("bob", "send2 50 HSTART");
    From("bob", "send4294967299 60 H# not record 3");
    EXPECT_EQ(receive_no, 0u) << "4294967299 is not taken for 3";
    Offer("bob", "send1 5 HGAME", "y");
    From("bob", "send2 50 HSTART");
    From("bob", std::string("send3 90 M") + Compact("H2") + Compact("E2"));
    GAME *gp = receive_gp;
    ASSERT_NE(gp, nullptr);
    Sent();
    TransferPoll();
    EXPECT_EQ(receive_no, 4u) << "not yet quiet";
    plat::SleepTicks(25);
    TransferPoll();
    unsetenv("XQ_TRANSFER_QUIET");
    EXPECT_EQ(receive_no, 0u);
    EXPECT_EQ(Sent(), "tell bob \x01sendR\n");
    EXPECT_STREQ(gp->result, "Incomplete: Unknown");
    EXPECT_EQ(Line(0), "The game from bob is incomplete: nothing came for 1 seconds.");
    // Another offer is taken again.
    Offer("carol", "send1 5 HGAME", "y");
    EXPECT_STREQ(receive_from, "carol");
}

} // namespace
