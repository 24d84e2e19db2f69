// The command buttons of XQNT.cmd, the quit button, and the help text in the output window.
#include "connection/command_buttons.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "chinesetext/prompt.h"
#include "connection/exit_routine.h"
#include "connection/main_loop.h"
#include "connection/network.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "platform/platform.h"

ASCIIBUTTON command_but[kMaxCommandButtons];
unsigned max_command = 1;

namespace {

constexpr int kFirstX = 43;     // left end of the first command button
constexpr int kRowEnd = 580;    // a button must end left of this
constexpr int kLabelStart = 22; // offset of the first command label in button_buf
constexpr int kLabelMax = 40;   // characters of a label

ASCIIBUTTON Button(int x1, int x2, const char *label) {
    return ASCIIBUTTON{x1, 442, x2, 460, label, 1, 0, 0x11, 0, XQNTCommand, 1, 7};
}

FILE *OpenText(const char *name, const char *mode) {
    return std::fopen(plat::NativePath(name).c_str(), mode);
}

bool BlankLine(const char *s) {
    for (; *s; s++)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

} // namespace

void ResetCommandButtons() {
    command_but[0] = Button(1, 40, "quit");
    max_command = 1;
}

void InitialCommandButton() {
    AsciiButton(&command_but[0], 0);
    FILE *fp = OpenText("XQNT.cmd", "r");
    if (!fp) {
        InsertHistory("XQNT.CMD file not found. You can put XQNT commands to it", 2);
        return;
    }
    // New buttons go after those already in use.
    int x = kFirstX, offset = kLabelStart;
    if (max_command > 1) {
        const ASCIIBUTTON &last = command_but[max_command - 1];
        x = last.x2 + 3;
        offset = (int)(last.s - button_buf) + (int)std::strlen(last.s) + 1;
    }
    char line[1026];
    while (max_command < kMaxCommandButtons && std::fgets(line, 1025, fp)) {
        if (line[0] == '!') {
            std::string command = line + 1;
            if (command.empty() || command.back() != '\n') command += '\n';
            SendCmd(command.c_str());
            Sleep(2);
            continue;
        }
        if (BlankLine(line)) continue;
        int len = (int)std::strlen(line);
        if (len > 0 && line[len - 1] == '\n') line[--len] = 0;
        if (len > 0 && line[len - 1] == '\r') line[--len] = 0;
        for (int i = 0; i < len && (line[i] == ' ' || line[i] == '\t'); i++) line[i] = ' ';
        // At most 40 characters, never half of a Big5 character.
        int n = 0;
        while (n < len) {
            int w = (unsigned char)line[n] >= 0x80 && n + 1 < len ? 2 : 1;
            if (n + w > kLabelMax) break;
            n += w;
        }
        line[n] = 0;
        if (offset >= 220 || offset + n + 1 > (int)sizeof button_buf) Over("ASCII_STR_LEN");
        int x2 = x + 8 * n + 10;
        if (x2 >= kRowEnd) break;
        std::memcpy(button_buf + offset, line, (size_t)n + 1);
        command_but[max_command] = Button(x, x2, button_buf + offset);
        AsciiButton(&command_but[max_command], 0);
        max_command++;
        offset += n + 1;
        x = x2 + 3;
    }
    std::fclose(fp);
}

void XQNTCommand() {
    ASCIIBUTTON *b = asc_button;
    if (!b) return;
    bool quit = b == &command_but[0];
    int code = b->pressed;
    // A click on "resign" ends a game: it is asked first.
    if (code == 1 && std::strcmp(b->s, "resign") == 0 &&
        !Response(165, 190, "Resign this game ?", 1, 1))
        return;
    if (code == 1 || quit) {
        ArgHis(14, "%s%s", kServerPrompt, b->s);
        std::snprintf(send_buf, sizeof send_buf, "%s\n", b->s);
        SendCmd(send_buf);
    }
    if (quit) {
        if (!network_f) Over("");
        if (code == 2) {
            if (net_close_f) net_close_f();
            Over("");
        }
        return;
    }
    if (code == 2) ChangeInputString(b->s);
}

void Help() {
    // A right click shows the other language: the English text when Chinese is shown, so
    // that an English reader can always reach it. Without Chinese both clicks show English.
    const bool chinese = (ET_POS || STD16) && help_but.pressed != 2;
    FILE *fp = nullptr;
    if (chinese) fp = OpenText("XQCLIENT.BG5", "r+");
    if (!fp) fp = OpenText("XQCLIENT.TXT", "r+");
    if (!fp && (ET_POS || STD16)) fp = OpenText("XQCLIENT.BG5", "r+");
    if (!fp) {
        InsertHistory("Can not find XQCLIENT.TXT", 12);
        return;
    }
    offset_oh = 0;
    InsertHistory("       ------------------------ XQCLIENT Readme --------------------------", 14);
    offset_oh = 1;
    char line[90];
    while (std::fgets(line, sizeof line, fp)) {
        size_t len = std::strlen(line);
        if (len > 0 && line[len - 1] == '\n') line[--len] = 0;
        if (len > 0 && line[len - 1] == '\r') line[--len] = 0;
        InsertHistory(len ? line : " ", 7);
    }
    std::fclose(fp);
    if (offset_oh > OH) offset_oh -= OH;
    PrintString(2);
    ShowPrompt(11);
}
