// The main loop: one input event per pass, handed to the buttons or to the input line; the
// command sent for a finished line, and the leading command strings of the Tab key.
#include "connection/main_loop.h"

#include <cstring>
#include <initializer_list>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "chinesetext/prompt.h"
#include "connection/command_buttons.h"
#include "connection/exit_routine.h"
#include "connection/game_tracking.h"
#include "connection/game_transfer.h"
#include "connection/line_reader.h"
#include "connection/login.h"
#include "connection/network.h"
#include "connection/offers.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "gamelibrary/score_remarks.h"
#include "gamelibrary/zaduv_view.h"
#include "gamemodel/board_shortcuts.h"
#include "gamemodel/board_window.h"
#include "gamemodel/engine_games.h"
#include "gamemodel/game_buttons.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/open_games.h"
#include "gamemodel/user_play.h"
#include "shared/pubvar.h"

int (*net_send_f)(const char *text, unsigned len) = nullptr;
void (*net_close_f)() = nullptr;

// The open games send their commands (observe, adjourn) through the command entry.
static const bool command_wired = (send_command = SendCmd, true);

namespace {

constexpr unsigned kShiftCtrl = 4, kShiftAlt = 8; // shift-state bits

// The leading command strings the Tab key cycles through.
const char *const kLeading[3] = {"", "sh ", "te . "};

void LeadingString() {
    if (command_mode >= 16) return;
    if (command_mode > 0 && command_mode < 3) {
        ChangeInputString(kLeading[command_mode]);
    } else if (command_mode == 0) {
        // An empty line stays as it is (the prompt keeps the colour of a command on its way).
        bool empty = true;
        for (int i = 0; i < kFieldLength && empty; i++) empty = key_buf[i] == ' ' || !key_buf[i];
        if (!empty) ChangeInputString("");
    }
}

// Offers a mouse event to the buttons under the pointer; true when one took it.
bool OfferToButtons() {
    bool arrows = Inside(&up_but) != 0;
    arrows = Inside(&down_but) != 0 || arrows;
    for (int half : {3, 2}) { // the left board, then the right
        if (int r = BoardEvent(half)) {
            if (r == 1) area = half;
            return true;
        }
    }
    if (Inside(&output_but) || Inside(&help_but) || Inside(&load_game_but) || Inside(&setup_but)) {
        area = 10;
        return true;
    }
    if (int r = Click(&load_gbook_but)) {
        if (r == 1) LoadGB(nullptr, 0); // the opening book's view
        return true;
    }
    for (unsigned i = 0; i < max_command; i++) {
        if (Inside(&command_but[i])) {
            area = 10;
            return true;
        }
    }
    for (ASCIIBUTTON &b : game_but) {
        if (Inside(&b)) {
            area = 10;
            return true;
        }
    }
    area = -1;
    return arrows;
}

// A mouse event: the first button under the pointer that takes it; the middle button pastes
// where none does.
void MouseEvent() {
    MiddleButtonPaste(!OfferToButtons());
}

// Ctrl+V and Shift+Insert paste the desktop clipboard.
bool PasteKey() {
    constexpr unsigned kCtrlV = 0x2F16, kInsert = 0x5200, kShifts = 3;
    return input_key == kCtrlV || (input_key == kInsert && SpecialKey(kShifts));
}

void KeyEvent() {
    if (pressed || input_key < 100) {
        Beep();
        return;
    }
    if (input_key == kEscKey && premove_gp) { // Esc takes the premove back first
        CancelPremove("Premove cancelled.");
        return;
    }
    if (BoardShortcut(input_key)) return;
    if (input_key == kTabKey) {
        if (command_mode >= 16) {
            ChangePrompt(kServerPrompt, 2);
            command_mode &= 15;
        } else {
            command_mode = (command_mode + 1) % 3;
        }
        LeadingString();
        return;
    }
    if (PasteKey()) {
        PasteClipboard();
        return;
    }
    if (input_key == kPgUpKey || input_key == kPgDnKey) { // the output window's pages
        PageOutput(input_key == kPgUpKey ? -1 : 1);
        return;
    }
    if (SpecialKey(kShiftCtrl) && !SpecialKey(kShiftAlt) && ascii >= 1 && ascii <= 29) {
        if (input_key == kCtrlCKey) {
            if (network_f && net_close_f) net_close_f();
            Over("User break program.");
        }
        char line[3] = {(char)ascii, '\n', 0};
        SendCmd(line);
        return;
    }
    main_input = 1;
    int len = GetString(key_buf, kFieldLength);
    main_input = 0;
    if (len == 0) return;
    AddTypedRemark(key_buf, len); // during remark typing: a remark of the note game's move
    if (len == 1 && (key_buf[0] == 0 || key_buf[0] == ' ')) len = 0;
    key_buf[len] = '\n';
    key_buf[len + 1] = 0;
    if (command_mode < 15) SendCmd(key_buf);
    if (login == 2) std::memset(send_buf, 0, sizeof send_buf); // the password stays nowhere
    if (login < 5) std::strcpy(prompt_mark, "Please wait...");
    StringStart(key_buf, kFieldLength, 12);
    if (login == 2) {
        login = 3;
        ShowInputLine(0);
    }
    LeadingString();
}

} // namespace

void Commander() {
    AskGameOver(); // games that ended while lines were being read
    AskOffers();   // the opponent's offers read meanwhile
    CountDownClocks();
    MoveListService(); // the move list follows the shown game
    EngineService();
    TransferAsk(); // a game offered by another user
    GetInput();
    if (UserPlayPending()) return; // a piece in hand on a board, or the press that ended its move
    if (input_key == 0 && pressed == 0) return;
    if (screen_flag_refresh) screen_flag_refresh(); // which games the board halves show
    if (input_key <= kMouseCodeMax) {
        MouseEvent();
        return;
    }
    KeyEvent();
}

void SendCmd(const char *text) {
    if (!network_f || !net_send_f) return;
    size_t len = std::strlen(text);
    if (text != send_buf && len < sizeof send_buf) {
        std::memcpy(send_buf, text, len + 1);
        text = send_buf;
    }
    net_send_f(text, (unsigned)len);
    ShowPrompt(12);
}

void ShowInputLine(int reset) {
    if (reset) {
        head_ndx = -1;
        InsertHistory(head_buf, 7);
        read_game = -1;
    }
    int n = (int)std::strlen(prompt_mark);
    if (n > 76) n = 76;
    INPUT_LEFT = 8 * n;
    X1 = 78 - n;
    if (inp_x > X1) inp_x = X1;
    setfillstyle(1, 0);
    bar(INPUT_LEFT, inp_y - 3, INPUT_LEFT + 1,
        InputLineBottom(inp_y + 20)); // left over from a longer prompt
    Cursor(INPUT_LEFT + 2, inp_y + 1, inp_x, 0, 1);
    ShowInputText(key_buf, kFieldLength);
    ShowPrompt(2);
}

void HotKey() {
    InsertHistory("[Tab] : Switch leading command string.", 2);
    InsertHistory("[Esc] : Clear input line.", 2);
    InsertHistory("[ \x18 ] : Get previous input string.", 2);
    Version();
    InsertHistory(" ", 2);
}
