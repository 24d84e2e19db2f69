// The server line reader: assembles received bytes into lines, classifies each line at its
// first blank, and dispatches it (prompts, the login dialogue, line groups, messages, text).
#include "connection/line_reader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "connection/game_lines.h"
#include "connection/game_transfer.h"
#include "connection/login.h"
#include "connection/main_loop.h"
#include "connection/offers.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "gamemodel/open_games.h"
#include "shared/big5_cut.h"
#include "shared/pubvar.h"
#include "shared/text_words.h"

char buffer[1030];
char head_buf[1030];
char *head_ptr = head_buf;
int head_ndx = -1;
int begin_pos = 0;
int xqnt_ready = 0;
void (*game_func)(char *line) = nullptr;
int last_line_len = 0;

namespace {

// Set once the current line has reached kHeadMax characters: the rest of it is dropped.
bool line_cut = false;
// Set once a BEL of the current read has beeped: a read beeps at most once.
bool read_beeped = false;

constexpr unsigned char kIac = 0xFF, kWill = 0xFB, kDo = 0xFD;
// The answer to a server's DO: DO ECHO, DO SUPPRESS-GO-AHEAD, WONT TERMINAL-TYPE.
constexpr char kTelnetAnswer[] = "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFC\x18";
// Longest prompt taken from a server's "Set your ." line (the input line keeps its room).
constexpr int kMaxServerPrompt = 60;

bool StartsWithAnyCase(const char *s, const char *prefix) {
    for (; *prefix; s++, prefix++) {
        char a = *s, b = *prefix;
        if (a >= 'A' && a <= 'Z') a = (char)(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = (char)(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

void StartLine(const char *next, int remaining) {
    head_buf[0] = 0;
    head_ptr = head_buf;
    head_ndx = 0;
    begin_pos = 0;
    line_cut = false;
    if (remaining > 0 && (*next == '{' || *next == '#' || *next == '!')) begin_pos = kMarkedLine;
}

// Stores one character of the line; false once the line has been cut.
bool Store(char ch) {
    if (line_cut || head_ndx >= kHeadMax) {
        if (!line_cut) {
            // Cut before a Big5 character whose second byte no longer fits.
            head_ndx = WholeCharacters(head_buf, head_ndx, head_ndx);
            head_buf[head_ndx] = 0;
            line_cut = true;
        }
        return false;
    }
    head_buf[head_ndx++] = ch;
    head_buf[head_ndx] = 0;
    return true;
}

// A message from another user: '#', the sender's name and two more characters, a blank, the
// text. A game record goes to the transfer, anything else is shown.
void UserMessage() {
    char *blank = std::strchr(head_buf, ' ');
    char *text = blank ? blank + 1 : nullptr;
    int name_len = blank ? (int)(blank - (head_buf + 1)) - 2 : 0;
    if (name_len < 0) name_len = 0;
    name_len = WholeCharacters(head_buf + 1, name_len, 16);
    if (text && text[0] == 1 && StartsWithAnyCase(text + 1, "send")) {
        std::memcpy(from_player, head_buf + 1, (size_t)name_len);
        from_player[name_len] = 0;
        // While a dialog is open the record waits in memory, handled once it is closed.
        if (no_echo_string)
            HoldRecord(text);
        else
            ReceiveRecord(text);
        return;
    }
    InsertHistory(head_buf, 3);
    // With the Chinese system present and a board on the left, the message is also shown on the
    // status line at the bottom of the screen.
    if (ET_POS && (screen_flag == 3 || screen_flag == 5)) {
        HideMouse();
        setfillstyle(1, 1);
        bar(0, 464, MaxX, MaxY);
        ShowString(1, 464, head_buf, 14);
        ShowMouse();
    }
}

// The first line of an answer whose first word ends in ':' (text from offset n on).
void WordLine(int n) {
    char *text = head_buf + n;
    if (n == 6 && Begins(head_buf, "tell: ")) TellAnswer(text); // a game being sent?
    struct {
        const char *word;
        void (*handler)(char *);
    } static const groups[] = {
        {"look: ", LookGame},
        {"sendfile: ", SendFile},
        {"observe: ", ObserveGame},
        {"moves: ", MovesRefreshRestart},
        {"refresh: ", MovesRefreshRestart},
    };
    for (const auto &g : groups) {
        if ((int)std::strlen(g.word) == n && Begins(head_buf, g.word)) {
            game_func = g.handler;
            read_game = 0;
            g.handler(text);
            return;
        }
    }
    if (Begins(text, "Set your .") && command_mode < 15) {
        int len = (int)std::strlen(text);
        char prompt[kMaxServerPrompt + 1] = "";
        if (len > 14) {
            int n2 = WholeCharacters(text + 14, len - 14, kMaxServerPrompt);
            std::memcpy(prompt, text + 14, (size_t)n2);
            prompt[n2] = 0;
        }
        ChangePrompt(prompt, 2);
    }
    InsertHistory(text, 7);
}

void PlainLine() {
    NoteOffer(head_buf); // an offer to the user is asked from the main loop
    if (Begins(head_buf, "Game ")) {
        DealGame(head_buf);
    } else if (Begins(head_buf, "Login as ")) {
        DoLoginAs();
    } else if (head_buf[0] == 'O' && OddsKnight(head_buf, new_gp, 1)) {
        // A handicap line of the game just created.
    } else if (Begins(head_buf, "You have messages.")) {
        InsertHistory("You have messages. Type    message   to see them.", 12);
        Beep();
    } else if (last_line_has_data && (int)std::strlen(head_buf) == last_line_len) {
        // The line is the incomplete one already shown, now complete.
        last_line_len = 0;
        last_line_has_data = 0;
    } else {
        InsertHistory(head_buf, 7);
        last_line_len = 0;
    }
}

// What the client does with one line of class r.
void DealLine(int r) {
    if (r == kPlainLine && head_buf[0] == 0) {
        if (xqnt_ready == 0) InsertHistory(" ", 15);
        return;
    }
    xqnt_ready = 0;
    switch (r) {
    case kPromptLine:
        login = 5;
        head_ndx = -1;
        read_game = -1;
        xqnt_ready = -1;
        ShowPrompt(2);
        game_func = nullptr;
        InsertHistory("XQNT% ", 7);
        GameAnswerEnd();
        return;
    case kLoginLine:
        if (login != 1) {
            InsertHistory("[ Ctrl C ]: Abort (exit).", 2);
            HotKey();
        }
        if (login != 1 && my_name[0]) {
            std::snprintf(send_buf, sizeof send_buf, "%s\n", my_name);
            SendCmd(send_buf);
            std::strcat(head_buf, my_name);
        } else {
            ChangePrompt("Login name: ", 2);
        }
        login = 1;
        ShowInputLine(1);
        return;
    case kPasswordLine:
        if (my_password[0]) {
            std::snprintf(send_buf, sizeof send_buf, "%s\n", my_password);
            SendCmd(send_buf);
            std::memset(send_buf, 0, sizeof send_buf); // the password stays nowhere
        } else {
            ChangePrompt("Password: ", 2);
        }
        login = 2;
        ShowInputLine(1);
        return;
    default: break;
    }
    if (read_game >= 0) {
        if (game_func) {
            read_game++;
            game_func(head_buf);
            return;
        }
        read_game = -1;
    }
    if (r > 0) {
        WordLine(r);
    } else if (r == kMarkedLine) {
        if (login == 5 && head_buf[0] == '#')
            UserMessage();
        else
            InsertHistory(head_buf, login == 5 && head_buf[0] == '!' ? 2 : 7);
    } else {
        PlainLine();
    }
}

// Before the login, the incomplete line at the end of a read is shown at once (the banner and
// questions that come without a line end); the next text that begins the same way replaces it.
// Characters of head_buf that can be shown: without a telnet command whose option byte has not
// arrived yet, and without a Big5 character whose second byte has not.
int ShownPart(int limit) {
    int n = head_ndx;
    if (n >= 1 && (unsigned char)head_buf[n - 1] == kIac)
        n--;
    else if (n >= 2 && (unsigned char)head_buf[n - 2] == kIac &&
             (unsigned char)head_buf[n - 1] >= kWill)
        n -= 2;
    return WholeCharacters(head_buf, n, limit);
}

void ShowIncompleteLine() {
    int n = ShownPart(80);
    if (n <= 0) return;
    char shown[81];
    std::memcpy(shown, head_buf, (size_t)n);
    shown[n] = 0;
    InsertHistory(shown, 7);
    last_line_len = (int)std::strlen(shown);
    last_line_has_data = 1;
}

} // namespace

void ShowUnfinishedLine() {
    if (head_ndx <= 0) return;
    int n = ShownPart(head_ndx);
    if (n <= 0) return;
    char shown[sizeof head_buf];
    std::memcpy(shown, head_buf, (size_t)n);
    shown[n] = 0;
    InsertHistory(shown, 7);
}

int GetLine(char **position, int *remaining) {
    Heap();
    char *p = *position;
    int left = *remaining;
    bool complete = false;
    if (head_ndx == -1) StartLine(p, left);
    while (left > 0) {
        unsigned char ch = (unsigned char)*p++;
        left--;
        if (ch == '\r') continue;
        if (ch == 7) {
            if (!read_beeped) Beep();
            read_beeped = true;
            continue;
        }
        if (ch == '\n') {
            head_buf[head_ndx] = 0;
            head_ndx = -1;
            complete = true;
            break;
        }
        if (ch == '\t') {
            int to = (head_ndx / 8 + 1) * 8;
            while (head_ndx < to && Store(' ')) {
            }
            if (begin_pos == 0) begin_pos = kPlainLine;
            continue;
        }
        if (login < 5 && head_ndx >= 2 && (unsigned char)head_buf[head_ndx - 2] == kIac &&
            (unsigned char)head_buf[head_ndx - 1] >= kWill) {
            // A telnet command: IAC, WILL/WONT/DO/DONT and this option byte.
            unsigned char command = (unsigned char)head_buf[head_ndx - 1];
            if (command == kDo)
                SendCmd(kTelnetAnswer);
            else if (command == kWill)
                login = 2;
            head_ndx -= 2;
            head_buf[head_ndx] = 0;
            continue;
        }
        if (ch == 0) continue; // NUL is telnet padding (as an option byte it is BINARY, above)
        if (!Store((char)ch) || ch != ' ') continue;
        if (head_ndx == 6 && Begins(head_buf, "XQNT%")) {
            begin_pos = kPromptLine;
            break;
        }
        if (head_ndx >= 3 && head_buf[head_ndx - 2] == ':' && begin_pos == 0 && read_game < 0 &&
            (login < 5 || xqnt_ready != 0)) {
            begin_pos = head_ndx;
            if (head_ndx == 7 && Begins(head_buf, "Login")) {
                begin_pos = kLoginLine;
                break;
            }
            if (head_ndx == 10 && Begins(head_buf, "Password")) {
                begin_pos = kPasswordLine;
                break;
            }
            if (login < 5) begin_pos = 0;
        }
        if (begin_pos == 0) begin_pos = kPlainLine;
    }
    *position = p;
    *remaining = left;
    head_ptr = head_buf + (head_ndx < 0 ? 0 : head_ndx);
    if (complete) return begin_pos ? begin_pos : kPlainLine;
    if (begin_pos == kPromptLine || begin_pos == kLoginLine || begin_pos == kPasswordLine)
        return begin_pos;
    return 0;
}

namespace {
std::string backlog;   // bytes read and not yet handled, in the order they came
bool handling = false; // lines are being handled (a read meanwhile joins the backlog)
} // namespace

void HandleRead(int count) {
    // The bytes are taken at once, so that the network can be read again while their lines
    // are handled (a question asked by a line, a dialog that holds the lines).
    if (count > 0) backlog.append(buffer, (size_t)count);
    if (handling || network_hold > 0) return;
    handling = true;
    while (!backlog.empty() && network_hold == 0) {
        std::string bytes;
        bytes.swap(backlog);
        char *p = bytes.data();
        int left = (int)bytes.size();
        read_beeped = false;
        while (left > 0) {
            int r = GetLine(&p, &left);
            if (r == 0) {
                if (left > 0) InsertHistory("Len bug", 4);
                break;
            }
            DealLine(r);
        }
        if (login < 5 && head_ndx > 0 && offset_oh == 0) ShowIncompleteLine();
        read_beeped = false;
    }
    handling = false;
}

void HandleHeldLines() {
    if (!handling && network_hold == 0 && !backlog.empty()) HandleRead(0);
}

void DropHeldLines() {
    backlog.clear();
}
