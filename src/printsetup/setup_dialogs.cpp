// The setup dialogs: each runs its own input loop over its buttons; a change takes effect at
// once (palette, glyphs, switches) and setup.dat is written when the dialog closes after one.
#include "printsetup/setup_dialogs.h"

#include <cstdio>
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "printsetup/printer_fonts.h"
#include "printsetup/printer_output.h"
#include "printsetup/setup_record.h"

namespace {

constexpr int kBody = 7;      // window body colour
constexpr int kText = 0;      // labels
constexpr int kGlyphSets = 5; // glyph sets of font.24
constexpr long kFont24Size = 13450;

const char *const kKindNames[kPrinterKinds] = {"Epson", "HP", "Canon"};

// A button handled by the dialog's loop (Click), with its label kept beside it.
ASCIIBUTTON MakeButton(int x1, int y1, int x2, int y2, const char *label, int key = 0x11) {
    return ASCIIBUTTON{x1, y1, x2, y2, label, 1, 0, key, 0, nullptr, kText, 7};
}

// A step button: the action IncDec at the press and while held (left +1, right -1, both 0).
ASCIIBUTTON StepButton(int x1, int y1, int x2, int y2, const char *label) {
    return ASCIIBUTTON{x1, y1, x2, y2, label, 1, 0, 0x111, 1, [] { IncDec(); }, kText, 7};
}

// The next value of v after a step (+1, -1, or 2 for 0) within 0..count-1, wrapping around.
int Stepped(int v, int step, int count) {
    if (step == 2) return 0;
    return ((v + step) % count + count) % count;
}

void Label(int x, int y, const char *s, int colour) {
    ShowString(x, y, s, colour);
}

// One poll of a dialog's loop: 1 its close button was clicked, -1 nothing for its items (no
// mouse event, a key, or the close button under the pointer), 0 a mouse event for them.
int DialogPoll() {
    GetInput();
    if ((!pressed && !input_key) || input_key > kMouseCodeMax) return -1; // keys do nothing
    const int r = Click(&QUIT_BUT);
    return r == 1 ? 1 : r != 0 ? -1 : 0;
}

// Releases the button that opened a dialog and frees the pointer.
void Release() {
    if (asc_button) AsciiButton(asc_button, 0);
    pressed = 0;
    SetFullRange();
}

bool FontFile() {
    return plat::FileSize("font.24") >= kFont24Size;
}

// The first glyph of a set (no) drawn at (x, y) on the body.
void GlyphSample(int no, int set, int x, int y) {
    setfillstyle(1, kBody);
    bar(x, y, x + 23, y + 23);
    if (!FontFile()) return;
    ReadMoveFont(no, 0, set);
    DrawFont(24, 25, font_buffer, x, y, kText, -1);
}

// The board game under a window of the half at x0 redrawn, or else the output window.
void UncoverHalf(int x0, int x1) {
    HideMouse();
    setfillstyle(1, 0);
    bar(x0, 0, x1, 383);
    ShowMouse();
    GetScreenFlag();
    GAME *under = x0 == 0 ? lg : rg;
    if (under)
        ShowGame(under);
    else
        PrintString(2);
}

// ---- The printer dialog ----

struct PrinterDialog {
    int x0;
    char port_label[16];
    ASCIIBUTTON kind, port, board_font, move_font, print;
    ASCIIBUTTON sw[5];
    static constexpr const char *kSwitchNames[5] = {"Current board", "Game header", "Game remark",
                                                    "Player names beside board",
                                                    "Formfeed after printing"};
    int8_t *Switch(int k) {
        int8_t *f[5] = {&setup.prn_current_board, &setup.prn_header, &setup.prn_remark,
                        &setup.prn_board_name, &setup.formfeed};
        return f[k];
    }
    void Place(int at) {
        x0 = at;
        kind = MakeButton(x0 + 40, 50, x0 + 100, 75, kKindNames[setup.printer]);
        port = MakeButton(x0 + 40, 80, x0 + 100, 105, port_label);
        board_font = MakeButton(x0 + 40, 110, x0 + 140, 135, "Board font");
        move_font = MakeButton(x0 + 40, 140, x0 + 140, 165, "Move font");
        for (int k = 0; k < 5; k++)
            sw[k] = MakeButton(x0 + 40, 170 + 30 * k, x0 + 100, 195 + 30 * k, "");
        print = MakeButton(x0 + 220, 130, x0 + 280, 154, "Print");
    }
    void Draw() {
        HideMouse();
        kind.s = kKindNames[setup.printer];
        AsciiButton(&kind, 0);
        std::snprintf(port_label, sizeof port_label, "LPT %d", 1 + setup.lpt_no);
        AsciiButton(&port, 0);
        // Where the port prints, as much as the window has room for.
        setfillstyle(1, kBody);
        bar(x0 + 104, 84, x0 + 312, 100);
        char dest[27];
        std::snprintf(dest, sizeof dest, "%s", plat::PrinterDestination(setup.lpt_no).c_str());
        Label(x0 + 106, 85, dest, 1);
        AsciiButton(&board_font, 0);
        GlyphSample(0, setup.prn_board_font, x0 + 150, 111);
        AsciiButton(&move_font, 0);
        GlyphSample(7, setup.prn_move_font, x0 + 150, 141);
        for (int k = 0; k < 5; k++) {
            const bool on = *Switch(k) != 0;
            sw[k].s = on ? "YES" : "NO";
            sw[k].color = on ? 15 : 0;
            AsciiButton(&sw[k], 0);
            Label(x0 + 106, 175 + 30 * k, kSwitchNames[k], kText);
        }
        AsciiButton(&print, 0);
        ShowMouse();
    }
    // The item clicked: 1 changed, 0 none.
    bool Change(ASCIIBUTTON *b) {
        if (b == &kind)
            setup.printer = (int8_t)((setup.printer + 1) % kPrinterKinds);
        else if (b == &port)
            setup.lpt_no = (int8_t)((setup.lpt_no + 1) & 3);
        else if (b == &board_font)
            setup.prn_board_font = (int8_t)((setup.prn_board_font + 1) % kGlyphSets);
        else if (b == &move_font)
            setup.prn_move_font = (int8_t)((setup.prn_move_font + 1) % kGlyphSets);
        else
            for (int k = 0; k < 5; k++)
                if (b == &sw[k]) *Switch(k) = !*Switch(k);
        return true;
    }
};

// ---- The main setup dialog ----

const char *const kRowNames[6] = {"   Red font   ", "   Red piece  ", "   Black font ",
                                  "   Black piece", "   Board      ", "   Board line "};

struct SetupDialog {
    GAME *sample = nullptr; // the game shown beside the dialog
    int reg[6];             // per colour row: the register its colour was taken from
    char row_label[6][20];
    char rgb_label[6][3][4];
    ASCIIBUTTON board_font, prompt, two_click, cursor, panel, note, cancel, reset;
    ASCIIBUTTON rows[6], rgb[6][3];

    void ResetRegisters() {
        for (int k = 0; k < 6; k++) reg[k] = pallete_map[color_map[k]];
    }
    void Place() {
        board_font = MakeButton(20, 40, 120, 65, "Board font");
        prompt = MakeButton(20, 70, 80, 95, "");
        two_click = MakeButton(20, 100, 80, 125, "");
        for (int k = 0; k < 6; k++) {
            rows[k] = StepButton(10, 150 + 30 * k, 150, 175 + 30 * k, row_label[k]);
            for (int j = 0; j < 3; j++)
                rgb[k][j] = StepButton(155 + 30 * j, 150 + 30 * k, 180 + 30 * j, 175 + 30 * k,
                                       rgb_label[k][j]);
        }
        cursor = StepButton(10, 330, 80, 355, "Cursor");
        panel = StepButton(100, 330, 200, 355, "Upper panel");
        note = StepButton(140, 35, 230, 55, "Note color");
        cancel = MakeButton(220, 335, 280, 365, "Cancel");
        reset = MakeButton(290, 335, 345, 365, "Reset");
    }
    void Switch(ASCIIBUTTON &b, int8_t v) {
        b.s = v ? "YES" : "NO";
        b.color = v ? 15 : 0;
        AsciiButton(&b, 0);
    }
    void DrawRow(int k) {
        const int c = color_map[k];
        std::snprintf(row_label[k], sizeof row_label[k], "%s %2d", kRowNames[k], reg[k]);
        AsciiButton(&rows[k], rows[k].pressed);
        for (int j = 0; j < 3; j++) {
            std::snprintf(rgb_label[k][j], sizeof rgb_label[k][j], "%2d", setup.rgb[c][j]);
            AsciiButton(&rgb[k][j], rgb[k][j].pressed);
        }
    }
    void DrawList() {
        HideMouse();
        Label(245, 40, "( R, G, B)", kText);
        for (int i = 0; i < 16; i++) {
            char s[16];
            std::snprintf(s, sizeof s, "(%2d,%2d,%2d)", setup.rgb[i][0], setup.rgb[i][1],
                          setup.rgb[i][2]);
            setfillstyle(1, kBody);
            bar(245, 60 + 17 * i, 328, 75 + 17 * i);
            Label(245, 60 + 17 * i, s, kText);
            Setcolor(0);
            rectangle(329, 61 + 17 * i, 351, 74 + 17 * i);
            setfillstyle(1, i);
            bar(330, 62 + 17 * i, 350, 73 + 17 * i);
        }
        ShowMouse();
    }
    void DrawSmall() {
        cursor.color = setup.cursor_color;
        AsciiButton(&cursor, cursor.pressed);
        panel.color = setup.upper_board_color;
        AsciiButton(&panel, panel.pressed);
        note.color = setup.note_color;
        AsciiButton(&note, note.pressed);
    }
    void Draw() {
        DisplayWindow(1, 0, 0, 360, 383, "XQCLIENT setup", kBody);
        HideMouse();
        AsciiButton(&board_font, 0);
        Switch(prompt, setup.prompt_game_over);
        Label(90, 75, "Prompt game over", kText);
        Switch(two_click, setup.double_click);
        Label(90, 105, "Two-click move", kText);
        Label(46, 130, "Color        (R   G   B)", kText);
        for (int k = 0; k < 6; k++) DrawRow(k);
        DrawSmall();
        AsciiButton(&cancel, 0);
        AsciiButton(&reset, 0);
        ShowMouse();
        DrawList();
    }
    // The sample game and the dialog over it, after the glyphs or the panel colour changed.
    void DrawAll() {
        if (sample && sample->use == 2) ShowGame(sample);
        Draw();
    }
    void Reload() {
        if (load_board_glyphs) load_board_glyphs();
    }
    // Colour row k takes the colour of register reg[k].
    void TakeRegister(int k) {
        const int c = color_map[k];
        int from = -1;
        for (int j = 0; j < 6; j++)
            if (j != k && reg[k] == pallete_map[color_map[j]]) from = color_map[j];
        if (reg[k] == pallete_map[c])
            std::memcpy(setup.rgb[c], new_rgb[c], 3);
        else if (from >= 0)
            std::memcpy(setup.rgb[c], old_rgb[from], 3);
        else
            Read1RGB(setup.rgb[c], reg[k]);
        Set1RGB(setup.rgb[c], pallete_map[c]);
    }
    // A step of a step button b; returns after the change is shown. The buttons drawn again
    // keep their state, and the one held stays held.
    void Step(ASCIIBUTTON *b, int step) {
        ASCIIBUTTON *held = asc_button;
        StepOf(b, step);
        asc_button = held;
    }
    void StepOf(ASCIIBUTTON *b, int step) {
        for (int k = 0; k < 6; k++) {
            if (b == &rows[k]) {
                reg[k] = Stepped(reg[k], step, 64);
                TakeRegister(k);
                DrawRow(k);
                DrawList();
                return;
            }
            for (int j = 0; j < 3; j++) {
                if (b == &rgb[k][j]) {
                    const int c = color_map[k];
                    setup.rgb[c][j] = (uint8_t)Stepped(setup.rgb[c][j], step, 64);
                    Set1RGB(setup.rgb[c], pallete_map[c]);
                    DrawRow(k);
                    DrawList();
                    return;
                }
            }
        }
        if (b == &cursor) {
            setup.cursor_color = (int8_t)Stepped(setup.cursor_color, step, 16);
            DrawSmall();
        } else if (b == &panel) {
            setup.upper_board_color = (int8_t)Stepped(setup.upper_board_color, step, 16);
            DrawAll();
        } else if (b == &note) {
            setup.note_color = (int8_t)Stepped(setup.note_color, step, 16);
            DrawSmall();
        }
    }
};

SetupDialog setup_dialog;     // the main dialog's buttons (held across polls)
PrinterDialog printer_dialog; // the printer dialog's buttons

// The game shown on the right half beside the main dialog: games elsewhere are hidden.
GAME *SampleGame() {
    GAME *right = nullptr, *last = nullptr;
    for (GAME *gp : game) {
        if (!gp || gp->use == 0) continue;
        last = gp;
        if (gp->use == 1 || gp->use == 3) {
            gp->use = 1;
            ShowGameStatus(gp, 1);
        } else if (gp->use == 2) {
            right = gp;
        }
    }
    GAME *shown = right ? right : last;
    if (!shown) shown = CreateEditGame(0);
    if (!shown) return nullptr;
    shown->use = 2;
    GetScreenFlag();
    ShowGameStatus(shown, 1);
    return shown;
}

} // namespace

int PrinterSetup() {
    Release();
    int px = mouse_x, py = mouse_y;
    GetXY(&px, &py);
    PrinterDialog &d = printer_dialog;
    const SETUPDATA before = setup;
    // Values out of range are brought into it here.
    setup.printer = (int8_t)(((setup.printer % kPrinterKinds) + kPrinterKinds) % kPrinterKinds);
    setup.lpt_no &= 3;
    setup.prn_board_font =
        (int8_t)(((setup.prn_board_font % kGlyphSets) + kGlyphSets) % kGlyphSets);
    setup.prn_move_font = (int8_t)(((setup.prn_move_font % kGlyphSets) + kGlyphSets) % kGlyphSets);
    d.Place(px >= kHalfWidth ? 0 : kHalfWidth);
    const char echo = no_echo_string;
    no_echo_string = 1;
    SetXY(d.x0 + 250, 145);
    DisplayWindow(1, d.x0, 0, d.x0 + 319, 383, "Printer setup", kBody);
    d.Draw();
    ASCIIBUTTON *items[] = {&d.kind,  &d.port,  &d.board_font, &d.move_font, &d.sw[0],
                            &d.sw[1], &d.sw[2], &d.sw[3],      &d.sw[4]};
    int result = 0;
    for (;;) {
        const int poll = DialogPoll();
        if (poll == 1) break;
        if (poll < 0) continue;
        if (int r = Click(&d.print)) {
            if (r == 1) {
                result = 1;
                break;
            }
            continue;
        }
        for (ASCIIBUTTON *b : items) {
            const int r = Click(b);
            if (r == 1 && d.Change(b)) d.Draw();
            if (r != 0) break;
        }
    }
    if (!result)
        setup = before; // closed: nothing of it stays
    else if (std::memcmp(&setup, &before, sizeof setup) != 0)
        SaveLoadResetSetup(1);
    no_echo_string = echo;
    UncoverHalf(d.x0, d.x0 + 319);
    SetXY(px, py);
    return result;
}

void Setup() {
    Release();
    SetupDialog &d = setup_dialog;
    const SETUPDATA at_open = setup;
    SETUPDATA copy = setup; // what "Cancel" goes back to
    d.ResetRegisters();
    d.Place();
    const char echo = no_echo_string;
    no_echo_string = 1;
    d.sample = SampleGame();
    d.DrawAll();
    ASCIIBUTTON *steps[] = {&d.rows[0],   &d.rows[1],   &d.rows[2],   &d.rows[3],   &d.rows[4],
                            &d.rows[5],   &d.rgb[0][0], &d.rgb[0][1], &d.rgb[0][2], &d.rgb[1][0],
                            &d.rgb[1][1], &d.rgb[1][2], &d.rgb[2][0], &d.rgb[2][1], &d.rgb[2][2],
                            &d.rgb[3][0], &d.rgb[3][1], &d.rgb[3][2], &d.rgb[4][0], &d.rgb[4][1],
                            &d.rgb[4][2], &d.rgb[5][0], &d.rgb[5][1], &d.rgb[5][2], &d.cursor,
                            &d.panel,     &d.note};
    ASCIIBUTTON *clicks[] = {&d.board_font, &d.prompt, &d.two_click, &d.cancel, &d.reset};
    for (;;) {
        const int poll = DialogPoll();
        if (poll == 1) break;
        if (poll < 0) continue;
        bool taken = false;
        for (ASCIIBUTTON *b : steps) {
            const int r = Inside(b);
            if (r == 1 && inc_dec != 0) d.Step(b, inc_dec);
            if (r != 0) {
                taken = true;
                break;
            }
        }
        if (taken) continue;
        for (ASCIIBUTTON *b : clicks) {
            const int r = Click(b);
            if (r == 1) {
                if (b == &d.board_font) {
                    setup.board_font = (int8_t)((setup.board_font + 1) % kGlyphSets);
                    d.Reload();
                    d.DrawAll();
                } else if (b == &d.prompt) {
                    setup.prompt_game_over = !setup.prompt_game_over;
                    d.Switch(d.prompt, setup.prompt_game_over);
                } else if (b == &d.two_click) {
                    setup.double_click = !setup.double_click;
                    d.Switch(d.two_click, setup.double_click);
                } else if (b == &d.cancel) {
                    if (std::memcmp(&setup, &copy, sizeof setup) != 0) {
                        setup = copy;
                        SetReadRGB(1);
                        d.ResetRegisters();
                        d.Reload();
                        d.DrawAll();
                    }
                } else if (b == &d.reset) {
                    // Defaults, but the printer, its port and the book and game chosen last
                    // stay.
                    const SETUPDATA kept = setup;
                    SaveLoadResetSetup(-1);
                    setup.printer = kept.printer;
                    setup.lpt_no = kept.lpt_no;
                    setup.book_no = kept.book_no;
                    setup.game_no = kept.game_no;
                    copy = setup;
                    d.ResetRegisters();
                    d.Reload();
                    d.DrawAll();
                }
            }
            if (r != 0) break;
        }
    }
    if (std::memcmp(&setup, &at_open, sizeof setup) != 0) SaveLoadResetSetup(1);
    no_echo_string = echo;
    if (restore_screen) {
        restore_screen(1);
    } else {
        UncoverHalf(0, 360);
        RedrawOpenGames();
    }
}
