// The game transfer between players. The sender writes the game into game.tmp and tells the
// recipient one line of it per message, each after the server's prompt and a short pause
// (sent from the polls, so nothing waits); the receiver rebuilds the game with the game-text
// interpreter. A reception is accepted by the user first and bound to its sender: cancels and
// end records from anyone else change nothing, and a reception cut short is marked incomplete.
#include "connection/game_transfer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "connection/game_lines.h"
#include "connection/line_reader.h"
#include "connection/main_loop.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/game_text_reader.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/user_play.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

char from_player[17];
FILE *send_fp = nullptr;
char to_player[17];
unsigned receive_no = 0;
GAME *receive_gp = nullptr;
int receive_read_game = -1;
char receive_from[17];

// The boards' "Send" and "Stop" buttons send their game to another user.
static const bool send_wired = (send_game_f = SendGame, true);

namespace {

constexpr long kShortPause = 2;  // ticks before a record
constexpr long kLongPause = 36;  // ticks before a record once 250 characters went since the last
constexpr long kEndPause = 10;   // ticks before the end record
constexpr long kPaceBytes = 250; // characters of records between two long pauses
constexpr int kLineRead = 824;   // characters of game.tmp read as one line at most
constexpr int kPayloadMax = 434; // characters of a record's line taken by the receiver

long file_length = 0; // length of game.tmp
long bytes_read = 0;  // bytes of it read so far (line ends included)
long paced = 0;       // characters of records sent since the last long pause

// The record made ready at a prompt, sent once its pause is over.
struct Ready {
    bool waiting = false;
    bool end = false; // the end record: the sending is over once it is sent
    long at = 0;      // tick it may go at
    int percent = 0;
    std::string command;
} ready;

// A sender whose transfer this side stopped: the records of it still on their way are dropped.
char refused_from[17];

// Records that came while a dialog was open, each with its sender, in the order they came.
constexpr size_t kHeldWhileOpen = 8000; // records kept so at most; later ones are dropped
std::vector<std::pair<std::string, std::string>> held_records;

// Seconds after which a reception from which nothing comes ends, what came of it kept:
// XQ_TRANSFER_QUIET, default 60.
long QuietSeconds() {
    const char *v = std::getenv("XQ_TRANSFER_QUIET");
    const long s = v && *v ? std::atol(v) : 0;
    return s > 0 ? s : 60;
}
long last_record = 0; // tick at which the reception's last record (or held record) came
bool asking = false;  // the question about an offer is open: every record is held

// A game offered (its record 1 arrived) and not yet accepted: the records of its sender are
// held until the user answers, from the main loop.
constexpr size_t kHeldRecords = 2000; // records held at most for an offer
struct Offer {
    bool pending = false;
    char from[17] = "";
    std::vector<std::string> records; // each the message after its byte 1
} offer;

bool SameName(const char *a, const char *b) {
    for (; *a && *b; a++, b++)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
    return *a == *b;
}

void CopyName(char *to, const char *from) {
    std::snprintf(to, 17, "%s", from);
}

// Tells the user one transfer record (the text after the byte 1).
void Tell(const char *user, const char *record) {
    char command[64];
    std::snprintf(command, sizeof command, "tell %s \x01%s\n", user, record);
    SendCmd(command);
}

// The progress box of a transfer at x: the percentage in colour.
void Progress(int x, int percent, int colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%2d%%", percent);
    HideMouse();
    setfillstyle(1, 1);
    bar(x, 38, x + 52, 72);
    ShowMouse();
    ShowString(x + 15, 48, text, colour);
}

bool InUse(const GAME *gp) {
    for (GAME *g : game)
        if (g && g == gp && g->use != 0) return true;
    return false;
}

// The reception is over (the game, if any, stays as it is).
void EndReception() {
    if (receive_gp) receive_gp->receive = 0;
    receive_no = 0;
    receive_read_game = -1;
    receive_gp = nullptr;
    receive_from[0] = 0;
}

// The received game becomes an ordinary local game.
void Finish(GAME *gp) {
    if (!InUse(gp)) return;
    gp->read_game_from_server = 0;
    gp->receive = 0;
    ShowGame(gp);
    ShowGameStatus(gp, 1);
}

// A reception cut short: what arrived stays, its header says it is not the whole game.
void MarkIncomplete(GAME *gp, const char *why) {
    ArgHis(12, "The game from %s is incomplete: %s", receive_from, why);
    if (!gp) return;
    if (!InUse(gp)) {
        gp->change = 0;
        FreeGame(gp); // it never reached its board: nothing of it to keep
        return;
    }
    const std::string result = std::string("Incomplete: ") + gp->result;
    const int n = Big5Prefix(result.c_str(), (int)sizeof gp->result - 1);
    std::memcpy(gp->result, result.data(), (size_t)n);
    gp->result[n] = 0;
    Finish(gp);
}

// Stops the reception from this side: the sender is told, its records still coming dropped.
void Refuse(const char *user) {
    Tell(user, "sendR");
    CopyName(refused_from, user);
}

// Asks the user whether to take the game user offers. The network is served meanwhile; the
// records that come are held until the question is answered.
bool Accept(const char *user) {
    char title[64];
    std::snprintf(title, sizeof title, "Receive a game from %s ?", user);
    return Response(150, 180, title, 1, 1) != 0;
}

// A record number: decimal digits for 1 .. 65535 (the count of a transfer); -1 for anything
// else, a number too large to be one included.
long RecordNumber(const char *s, const char **end) {
    while (*s == ' ') s++;
    long v = 0;
    const char *p = s;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > 65535) v = 65536; // held past the range, whatever follows
    }
    *end = p;
    if (p == s || v < 1 || v > 65535) return -1;
    return v;
}

// The text after "send", the record number and the percentage: the record's line.
const char *Payload(const char *s) {
    for (int field = 0; field < 2; field++) {
        while (*s && *s != ' ') s++;
        while (*s == ' ') s++;
    }
    return s;
}

// Hands the record's line to the game-text interpreter: a header, branch or remark line, or
// moves as pairs of compact squares.
void Interpret(const char *payload) {
    char line[kPayloadMax + 1];
    const int n = Big5Prefix(payload, kPayloadMax);
    std::memcpy(line, payload, (size_t)n);
    line[n] = 0;
    if (line[0] == 'H') {
        SendFile(line + 1);
        return;
    }
    for (const char *p = line + 1; p[0] && p[1]; p += 2) {
        const int a = (unsigned char)p[0] - 33, b = (unsigned char)p[1] - 33;
        if (a < 0 || a >= 90 || b < 0 || b >= 90) {
            InsertHistory("A move of the game received is not on the board.", 12);
            return;
        }
        char move[6] = {(char)('A' + a % 9), (char)('9' - a / 9), '-',
                        (char)('A' + b % 9), (char)('9' - b / 9), 0};
        SendFile(move);
        if (!global_gp || read_game < 0) return;
    }
}

// A data record (message: the text after the byte 1, "send" and then its number and
// percentage, then one line of the sender's game.tmp).
void DataRecord(const char *message) {
    const char *text = message + 5;
    const char *after;
    int number = (int)RecordNumber(text, &after);
    int percent = 0;
    if (number > 0 && std::sscanf(after, "%d", &percent) != 1) number = -1;
    if (percent < 0) percent = 0;
    if (percent > 99) percent = 99;
    if (number > 0) last_record = plat::Ticks();
    if (receive_no) {
        if (!SameName(from_player, receive_from)) {
            // Another user offers a game meanwhile: one reception at a time.
            if (number == 1) {
                ArgHis(12, "%s offers a game while another is received: refused.", from_player);
                Tell(from_player, "sendR");
            }
            return;
        }
        if (number != (int)receive_no) {
            InsertHistory("Send order error", 12);
            GAME *gp = receive_gp;
            Refuse(receive_from);
            MarkIncomplete(gp, "a record was missing.");
            EndReception();
            return;
        }
    } else {
        // The rest of a transfer this side stopped, still on its way.
        if (number != 1 && SameName(from_player, refused_from)) return;
        if (number != 1) {
            InsertHistory("Send order error", 12);
            return;
        }
        if (offer.pending) {
            ArgHis(12, "%s offers a game while another is offered: refused.", from_player);
            Tell(from_player, "sendR");
            return;
        }
        // Held until the user answers (TransferAsk).
        offer.pending = true;
        CopyName(offer.from, from_player);
        offer.records.assign(1, std::string(message));
        ArgHis(3, "%s sends you a game.", from_player);
        return;
    }
    if (receive_gp && !receive_gp->receive) {
        // The record was freed and taken by another game meanwhile.
        Refuse(receive_from);
        ArgHis(12, "The game from %s was closed before it was received.", receive_from);
        receive_gp = nullptr;
        EndReception();
        return;
    }
    GAME *const kept_gp = global_gp;
    const int kept_read = read_game;
    global_gp = receive_gp;
    read_game = receive_read_game;
    text_refused = 0;
    Interpret(Payload(text));
    GAME *got = global_gp;
    const bool refused = text_refused != 0;
    receive_read_game = read_game < 0 ? -1 : read_game + 1;
    global_gp = kept_gp;
    read_game = kept_read;
    if (!got || refused || receive_read_game < 0) {
        // No free record ("Too many loaded games!"), or a text that cannot be a game.
        Refuse(receive_from);
        if (got && got == receive_gp) {
            MarkIncomplete(got, "it could not be read.");
        } else if (got) {
            got->change = 0;
            if (got->use != 0) FreeGame(got);
        }
        EndReception();
        return;
    }
    receive_gp = got;
    got->receive = 1;
    receive_no++;
    // On the board of the game (none before its START line: the window is not drawn over).
    if (got->use == 2 || got->use == 3) Progress(got->use == 2 ? 508 : 188, percent, 15);
}

} // namespace

void SendGame() {
    if (!network_f) return;
    GAME *gp = GameUnderPointer();
    if (!gp) return;
    if (gp->type == 0 || gp->type == 1) {
        InsertHistory("Cannot send playing games.", 12);
        return;
    }
    if (receive_no && gp->receive) {
        // Stop the reception: the sender is told, the game goes.
        Refuse(receive_from);
        gp->change = 0;
        EndReception();
        FreeGame(gp);
        return;
    }
    if (send_no) {
        if (gp->send) {
            Tell(to_player, "sendC");
            QuitSendGame();
        } else {
            InsertHistory("Cannot send two games at a time.", 12);
        }
        return;
    }
    if (!SaveSystemGame(gp, kSaveTransfer)) return;
    // The file just written is held open from now on: another program of the working directory
    // writing a game.tmp of its own meanwhile changes nothing of what is sent.
    if (send_fp) Cclose(send_fp);
    send_fp = std::fopen(kTransferFile, "rb");
    auto give_up = [] {
        if (send_fp) Cclose(send_fp);
        send_fp = nullptr;
    };
    // The question edits the input line: what the user was typing comes back afterwards.
    std::string typing(key_buf, kFieldLength);
    typing.erase(typing.find_last_not_of(' ') + 1);
    ChangeInputString(to_player); // the last recipient as the suggestion, or an empty line
    char name[sizeof to_player] = "";
    const int answered = WaitString(1, 315, "Please input the player name:", name, 16);
    ChangeInputString(typing.c_str());
    if (!answered) {
        give_up();
        return;
    }
    // One word: the recipient of a tell (a blank would make the rest part of the message).
    const char *start = name;
    while (*start == ' ') start++;
    const size_t len = std::strcspn(start, " ");
    if (len == 0 || start[len] != 0 || std::strpbrk(start, "\x01\t\r\n")) {
        ArgHis(12, "Not a player name: %s", name);
        give_up();
        return;
    }
    CopyName(to_player, start);
    send_no = 1;
    gp->read_game_from_server = 1;
    gp->send = 1;
    ShowGame(gp);
    SendRecord();
}

void SendRecord() {
    if (send_no == 0 || ready.waiting) return;
    if (!send_fp) {
        if (send_no != 1) return;
        send_fp = RWopen(kTransferFile);
    }
    if (send_no == 1) {
        file_length = Clength(send_fp);
        bytes_read = paced = 0;
    }
    char line[kLineRead + 2];
    size_t n = 0;
    for (;;) {
        if (!std::fgets(line, sizeof line, send_fp)) {
            ready = Ready{true, true, plat::Ticks() + kEndPause, 100,
                          std::string("tell ") + to_player + " \x01sendO\n"};
            return;
        }
        n = std::strlen(line);
        bytes_read += (long)n;
        if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
        if (n > 0 && line[n - 1] == '\r') line[--n] = 0;
        for (size_t i = 0; i < n; i++)
            if (line[i] == '\t') line[i] = ' ';
        if (n > 0) break;
    }
    const int percent = file_length > 0 ? (int)(bytes_read * 100 / file_length) : 100;
    char record[kLineRead + 64];
    std::snprintf(record, sizeof record, "tell %s \x01send%u %d %s\n", to_player, send_no, percent,
                  line);
    send_no++;
    paced += (long)std::strlen(record);
    long pause = kShortPause;
    if (paced > kPaceBytes) {
        pause = kLongPause;
        paced = 0;
    }
    ready = Ready{true, false, plat::Ticks() + pause, percent, record};
}

void TransferPoll() {
    // A reception whose sender has gone quiet (its end record lost, the sender gone) ends, so
    // that it holds up no other offer; not while a dialog is open (its records may be held).
    if (receive_no && !no_echo_string && held_records.empty() &&
        plat::Ticks() - last_record > QuietSeconds() * plat::kTicksPerSecond) {
        GAME *gp = receive_gp;
        char why[64];
        std::snprintf(why, sizeof why, "nothing came for %ld seconds.", QuietSeconds());
        Refuse(receive_from);
        MarkIncomplete(gp, why);
        EndReception();
    }
    if (!ready.waiting || plat::Ticks() < ready.at) return;
    ready.waiting = false;
    if (!network_f || send_no == 0) return;
    SendCmd(ready.command.c_str());
    if (ready.end) {
        QuitSendGame();
        ArgHis(2, "The game was sent to %s.", to_player);
        return;
    }
    Progress(508, ready.percent, 14);
}

void QuitSendGame() {
    for (GAME *gp : game) {
        if (!gp || gp->use == 0 || !gp->send) continue;
        gp->send = 0;
        gp->read_game_from_server = 0;
    }
    GetScreenFlag();
    if (lg) ShowGame(lg);
    if (rg) ShowGame(rg);
    send_no = 0;
    ready.waiting = false;
    if (send_fp) Cclose(send_fp);
    send_fp = nullptr;
}

void ReceiveRecord(char *message) {
    if (!message || message[0] != 1) return;
    if (asking) {
        HoldRecord(message);
        return;
    }
    const char kind = (char)std::toupper((unsigned char)message[5]);
    if (offer.pending && SameName(from_player, offer.from)) {
        if (kind == 'C') { // taken back before the answer
            InsertHistory("Sender canceled the game", 12);
            offer = Offer{};
        } else if (offer.records.size() < kHeldRecords) {
            offer.records.emplace_back(message);
        } else {
            Refuse(offer.from);
            offer = Offer{};
        }
        return;
    }
    const bool from_sender = receive_no != 0 && SameName(from_player, receive_from);
    switch (kind) {
    case 'C': // the sender gave up
        if (!from_sender) {
            if (SameName(from_player, refused_from)) refused_from[0] = 0;
            return;
        }
        InsertHistory("Sender canceled the game", 12);
        if (GAME *gp = receive_gp) {
            EndReception();
            gp->change = 0;
            FreeGame(gp);
        }
        EndReception();
        return;
    case 'O': // all sent
        if (!from_sender) {
            if (SameName(from_player, refused_from)) refused_from[0] = 0;
            return;
        }
        if (receive_gp && receive_gp->use == 0) {
            MarkIncomplete(receive_gp, "it ended before its moves.");
        } else if (receive_gp) {
            Finish(receive_gp);
            ArgHis(2, "The game from %s was received.", receive_from);
        }
        EndReception();
        return;
    case 'R': // the recipient gave up (this side sends)
        if (send_no == 0 || !SameName(from_player, to_player)) return;
        QuitSendGame();
        InsertHistory("Receiver cancel the game", 12);
        return;
    default: DataRecord(message); return;
    }
}

void HoldRecord(const char *message) {
    if (held_records.size() >= kHeldWhileOpen) return; // the gap ends the reception later
    held_records.emplace_back(from_player, message);
    last_record = plat::Ticks();
}

namespace {
// The records held while a dialog was open, handled in the order they came.
void HandleHeldRecords() {
    if (held_records.empty() || no_echo_string) return;
    std::vector<std::pair<std::string, std::string>> records;
    records.swap(held_records);
    for (auto &[from, record] : records) {
        CopyName(from_player, from.c_str());
        ReceiveRecord(record.data());
    }
}
} // namespace

void TransferAsk() {
    HandleHeldRecords();
    // Not in a dialog, nor while a piece is being moved on a board: the question waits.
    if (!offer.pending || no_echo_string || usermove_gp) return;
    Offer o = std::move(offer);
    offer = Offer{};
    asking = true;
    const bool accepted = Accept(o.from);
    asking = false;
    if (!accepted) {
        Refuse(o.from);
        HandleHeldRecords(); // the rest of the refused game is dropped, the others are taken
        return;
    }
    refused_from[0] = 0;
    receive_no = 1;
    receive_read_game = 0;
    CopyName(receive_from, o.from);
    // The records held, in the order they came: first those before the question, then those
    // that came while it was open.
    last_record = plat::Ticks();
    for (std::string &r : o.records) {
        CopyName(from_player, o.from);
        ReceiveRecord(r.data());
    }
    HandleHeldRecords();
}

void ResetTransfers() {
    if (send_fp) Cclose(send_fp);
    send_fp = nullptr;
    send_no = 0;
    ready = Ready{};
    receive_no = 0;
    receive_gp = nullptr;
    receive_read_game = -1;
    receive_from[0] = 0;
    refused_from[0] = 0;
    offer = Offer{};
    held_records.clear();
    asking = false;
}

long RecordDue() {
    return ready.waiting ? ready.at : -1;
}

void TellAnswer(const char *text) {
    if (send_no == 0) return;
    const size_t n = std::strlen(to_player);
    char name[sizeof to_player];
    if (std::strlen(text) <= n) return;
    std::memcpy(name, text, n);
    name[n] = 0;
    if (!SameName(name, to_player) || std::strcmp(text + n, " is not logged in.") != 0) return;
    QuitSendGame();
    ArgHis(12, "The game was not sent: %s is not logged in.", to_player);
}

void EndTransfers() {
    if (receive_no) {
        GAME *gp = receive_gp;
        MarkIncomplete(gp, "the connection ended.");
        EndReception();
    }
    if (send_no) {
        ArgHis(12, "The game sent to %s was cut short: the connection ended.", to_player);
        QuitSendGame();
    }
}
