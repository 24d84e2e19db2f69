// The book manager: the list of books and the list of games of a book in one full-screen
// window, scrolled by arrows, track and bar, with the commands that save, load, sort, delete,
// rename and translate games. It runs its own input loop; the network is served meanwhile.
#include "gamelibrary/book_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamelibrary/book_edit.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/explorer_index.h"
#include "gamelibrary/game_import.h"
#include "gamelibrary/game_summary.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/import_text.h"
#include "gamelibrary/imported_game.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "shared/font_tables.h"
#include "shared/setup_data.h"

void (*manager_restore_screen)(int) = nullptr;

// The boards' "File" and "Load Game" buttons open the manager.
static const bool manager_wired = (file_manager_f = FileManager, true);

namespace {

constexpr int kListTop = 70;    // y of the first row
constexpr int kRowHeight = 20;  // pixels of a row
constexpr int kListLeft = 8;    // x of the rows' left edge
constexpr int kListRight = 474; // x of the rows' right edge
// Every index that reaches the tables must stay below this, since book_name and game_name hold 500
// records each.
constexpr int kMaxRows = 500;   // rows of a list at most
constexpr unsigned kNoItem = 0xFFFF;

// ShowRecordName repaints this row along with the new choice to take the highlight off it; kNoItem
// means that no earlier highlight is left on the screen.
uint16_t old_choice = kNoItem; // the row highlighted when the rows were last drawn
// While it is not -1, ShowRecordName leaves the bar alone, because UpDown has already drawn it
// where the pointer holds it.
int bar_y = -1;                // the pointer's last y while the bar is dragged, else -1

void Scroll();
// It has no label and no action: it is the click area over the 15 rows, and FileManager works out
// the row from the pointer's y.
ASCIIBUTTON name_but = {8, 70, 475, 370, "", 0, 0, 0x111, 0, nullptr, 0, 7};
ASCIIBUTTON up_but_ = {476, 70, 495, 89, "\x1E", 1, 0, 0x111, 1, Scroll, 1, 7};
ASCIIBUTTON scroll_but = {476, 90, 495, 350, "", 3, 0, 0x111, 1, Scroll, 0, 7};
// These y values are just the start: PlaceBar and a drag in UpDown move y1 and y2 within the track
// of scroll_but, and keep them 19 apart.
ASCIIBUTTON bar_but = {476, 90, 495, 109, "", 2, 0, 0x111, 1, Scroll, 0, 7};
ASCIIBUTTON down_but_ = {476, 351, 495, 370, "\x1F", 1, 0, 0x111, 1, Scroll, 1, 7};
ASCIIBUTTON choose_book_but = {500, 70, 632, 100, "Choose Book", 1, 0, 0x111, 0, nullptr, 14, 3};
ASCIIBUTTON save_all_but = {500, 105, 632, 135, "Save All  Moves", 1, 0, 0x111, 0, nullptr, 15, 2};
ASCIIBUTTON load_system_but = {500, 175, 632, 205, "Load  Game", 1, 0, 0x111, 0, nullptr, 14, 2};
ASCIIBUTTON sort_name_but = {500, 210, 632, 240, "Sort by Name", 1, 0, 0x111, 0, nullptr, 15, 7};
ASCIIBUTTON sort_move_but = {500, 245, 632, 275, "Sort by Move", 1, 0, 0x111, 0, nullptr, 15, 7};
ASCIIBUTTON delete_game_but = {500, 280, 632, 310, "Delete   Game", 1, 0, 0x111, 0, nullptr, 0, 3};
ASCIIBUTTON delete_move_but = {500, 315, 632, 345, "Delete Moves", 1, 0, 0x111, 0, nullptr, 0, 3};
ASCIIBUTTON translate_but = {500, 350, 632, 380, "Translate Games", 1, 0, 0x111, 0, nullptr, 15, 7};

// ShowMenu draws these for the game list only. A button added here also needs its own Click branch
// in FileManager.
ASCIIBUTTON *const command_buttons[] = {&choose_book_but, &save_all_but,  &load_system_but,
                                        &sort_name_but,   &sort_move_but, &delete_game_but,
                                        &delete_move_but, &translate_but};

void Scroll() {
    UpDown();
}

// Counts the items plus the empty slot after the last: 7 games give 8 rows. A full book of 500
// games still gives 500 rows, so it has no empty slot.
int Rows() {
    int rows = total_item[(int)mode] + 1;
    return rows > kMaxRows ? kMaxRows : rows;
}

// Puts text into the input line (a copy: the line editor writes into key_buf).
void InputLine(const char *text) {
    char s[kNameChars + 1];
    CutText(s, text, kNameChars);
    ChangeInputString(s);
}

// The bar's place along the track for the first row shown.
void PlaceBar() {
    const int rows = Rows();
    // The bar is 20 pixels high, so its top can travel 350 - 90 + 1 - 20 = 241 pixels.
    const int top = scroll_but.y1, room = scroll_but.y2 - scroll_but.y1 + 1 - 20;
    // With 101 rows and row 50 shown first, the top is 90 + 50 * 241 / 100 = 210. A single row is
    // handled apart, as rows - 1 would divide by zero.
    int y1 = rows <= 1 ? top : top + begin[(int)mode] * room / (rows - 1);
    if (y1 > top + room) y1 = top + room;
    HideMouse();
    setfillstyle(1, 7);
    // The whole track is cleared, which also wipes the bar from its former place before it is
    // drawn again.
    bar(bar_but.x1, scroll_but.y1, bar_but.x2, scroll_but.y2);
    bar_but.y1 = y1;
    bar_but.y2 = y1 + 19;
    AsciiButton(&scroll_but, -2);
    AsciiButton(&bar_but, 0);
    ShowMouse();
}

// The note of each row of the game list, with what it was made from (the book, the name, the
// game file's length): a row is read again only when one of them changed.
struct RowCache {
    int book = -1;
    long size = -1;
    std::string name, note;
};
RowCache row_notes[kMaxBookGames];

const std::string &NoteOf(unsigned item) {
    RowCache &c = row_notes[item];
    const std::string path = GamePath(book_no, item);
    const long size = plat::FileSize(path.c_str());
    if (c.book != book_no || c.size != size || c.name != name[item].name) {
        c.book = book_no;
        c.size = size;
        c.name = name[item].name;
        c.note.clear();
        std::string text;
        GameSummary g;
        if (ReadWhole(path, &text, 1L << 20) && SummariseGameText(text.data(), text.size(), &g))
            c.note = RowNote(name[item].name, g.red, g.black, g.result);
    }
    return c.note;
}

void DrawRow(int r) {
    const int m = mode;
    const unsigned item = begin[m] + (unsigned)r;
    const int y = kListTop + kRowHeight * r;
    const bool chosen = item == choice[m];
    HideMouse();
    setfillstyle(1, (int)item < Rows() ? (chosen ? 1 : 15) : 7);
    bar(kListLeft, y, kListRight, y + kRowHeight - 1);
    if (item < total_item[m]) {
        char number[8];
        std::snprintf(number, sizeof number, "%3u", item);
        ShowString(10, y + 3, number, chosen ? 12 : 0);
        ShowString(40, y + 3, name[item].name, chosen ? 15 : 0);
        if (m == 0) {
            // The players and the result where the name does not give them, up to the box.
            const std::string &note = NoteOf(item);
            const int x = 40 + 8 * (int)std::strlen(name[item].name) + 8;
            if (!note.empty() && x + 16 < 438) {
                char shown[64];
                CutText(shown, note.c_str(), std::min<size_t>(sizeof shown - 1, (size_t)(438 - x) / 8));
                ShowString(x, y + 3, shown, chosen ? 14 : 1);
            }
            const MY_FILE &rec = name[item];
            setfillstyle(1, rec.middle_end ? 7 : 0);
            bar(440, y, 473, y + kRowHeight - 1);
            for (int k = 0; k < 2; k++) {
                int p = rec.move[k].f_pce;
                if (p >= 1 && p <= 32)
                    DrawFont(16, 16, piece_font16[p], 440 + 16 * k, y + 2, k ? 11 : 12, -1);
            }
        }
    }
    ShowMouse();
}

// Loads the index of book b unless it is loaded: 1 when its games can be shown.
int LoadIndexOf(unsigned b) {
    book_no = (int)b;
    if (book_no == index_book && book_state[book_no] != kNoBook) return 1;
    char m = mode;
    // LoadIndex is run as for the game list; the caller's mode comes back afterwards, so a failed
    // load leaves the book list current.
    mode = 0;
    int ok = LoadIndex();
    mode = m;
    return ok; // 0: a damaged book (the error line says why)
}

// Opens the chosen book: its games become the list shown.
void OpenChosenBook(GAME *gp) {
    // mode and name change together, and only after a successful load: DrawRow and FindName take
    // the counts by mode but the records from name.
    if (!LoadIndexOf(choice[1])) return;
    mode = 0;
    name = game_name;
    ShowMenu(gp);
}

// A typed name for the chosen item: the book's title or the game's name.
void Rename(int len) {
    const int m = mode;
    int n = len;
    while (n > 0 && key_buf[n - 1] == ' ') n--;
    if (n == 0 || (n == 1 && key_buf[0] == 0)) {
        ShowError("You should input characters");
        return;
    }
    char text[kNameChars + 1];
    key_buf[n < kFieldLength ? n : kFieldLength] = 0;
    CutText(text, key_buf, kNameChars);
    key_buf[n < kFieldLength ? n : kFieldLength] = ' ';
    if (choice[m] >= (unsigned)kMaxBookGames) return;
    // The empty slot of a book gets its name with the game saved into it.
    if (m == 0 && choice[m] >= total_item[0]) {
        ShowError("Save a game into the empty slot to name it.");
        return;
    }
    BooksLock lock(m == 0);
    if (!lock.held) return;
    const unsigned c = choice[m];
    uint16_t no = 0xFFFF;
    if (FindName(text, &no) > 0) {
        if (no == c) return;
        char s[64];
        std::snprintf(s, sizeof s, "Same name as item %u. Rename it.", no);
        ShowError(s);
        return;
    }
    MY_FILE kept = name[c];
    CutText(name[c].name, text, kNameChars);
    if (m == 1) book_no = (int)c;
    if (!SaveIndex(c)) {
        name[c] = kept;
        return;
    }
    ShowRecordName(c, 0);
}

// Sorts the book with its button shown pressed.
void SortButton(ASCIIBUTTON *but, int flag) {
    ShowError("Sorting ...");
    AsciiButton(but, 1);
    int ok = SortBook(flag);
    // Sorting moves the records under the rows, so all visible rows are drawn again, even when the
    // sort failed.
    ShowRecordName(choice[0], 1);
    if (ok) ShowError("Sort OK");
    AsciiButton(&sort_name_but, 0);
    AsciiButton(&sort_move_but, 0);
}

// Translate: game files matching a pattern appended to the book; "" when done, else why not.
void Translate(GAME *gp) {
    ShowError("Translate and append external XQNT games to XQCLIENT in the current book");
    ChangeInputString("");
    char pattern[81] = "";
    if (!WaitString(165, 150, "Input the file name(e.g.: c:\\game.*)", pattern, 80) ||
        !pattern[0] || !Response(165, 150, "Append to the current book?", 1, 1)) {
        ShowError("Game was not translated");
        return;
    }
    std::string dir = pattern;
    size_t cut = dir.find_last_of(":\\/");
    dir = cut == std::string::npos ? "" : dir.substr(0, cut + 1);
    if (!BeginImport()) return;
    const uint16_t kept = choice[0];
    int found = 0;
    std::string message; // shown after the window is drawn again
    for (const std::string &file : plat::FindFiles(pattern)) {
        found++;
        if (total_item[0] >= kMaxBookGames) {
            message = "Too many games.";
            break;
        }
        std::string path = dir + file;
        ImportResult r = ImportFile(path);
        if (r.stored > 0) InsertHistory(path.c_str(), 7);
        for (const std::string &note : r.notes)
            InsertHistory(LibraryBig5(note, false, nullptr).c_str(), 7);
        for (const std::string &same : r.skipped) {
            const std::string line = "Skipped, already in the library: " + same;
            InsertHistory(LibraryBig5(line, false, nullptr).c_str(), 7);
        }
        if (!r.error.empty()) {
            // A file that is no game text stops the translation.
            message = LibraryBig5(r.error, false, nullptr);
            break;
        }
    }
    if (!EndImport() && message.empty()) message = last_error;
    if (!found) message = "No game found.";
    choice[0] = kept;
    ShowMenu(gp);
    if (!message.empty()) ShowError(message.c_str());
}

// Draws the window again, unless it is closing, when a write read the list again from the
// disk (another program changed the book), with the error line's message kept when it is
// new since before (the library's last message then).
void ShowReread(GAME *gp, bool closing, const std::string &before) {
    if (!index_reread || closing) return;
    index_reread = 0;
    const std::string said = last_error;
    ShowMenu(gp);
    if (!said.empty() && said != before) ShowError(said.c_str());
}

// Saves the board's game into the chosen slot; a save that fails is kept in why, to be told
// in the output window once the manager is closed.
void SaveInto(GAME *gp, int save_now, std::string *why) {
    last_error[0] = 0;
    if (!SaveSystemGame(gp, save_now) && last_error[0]) *why = last_error;
}

} // namespace

std::string RowNote(const char *name, const std::string &red, const std::string &black,
                    const std::string &result) {
    const std::string n = name;
    std::string note;
    if ((!red.empty() || !black.empty()) &&
        !((red.empty() || n.find(red) != std::string::npos) &&
          (black.empty() || n.find(black) != std::string::npos)))
        note = red + "-" + black;
    const std::string token = ResultToken(plat::Big5ToUtf8(result));
    const std::string shown = token == "*" ? (result == "Unknown" ? "" : result)
                              : token == "1/2-1/2" ? "1/2" : token;
    if (!shown.empty() && n.find(result) == std::string::npos && n.find(shown) == std::string::npos)
        note += (note.empty() ? "" : " ") + shown;
    return note;
}

// Callers pass -1 or -2 just after ScrollUpDown has shifted the other rows by one, with the choice
// unchanged; otherwise the old highlight would stay on a shifted row.
void ShowRecordName(unsigned choice_now, int show_all) {
    const int m = mode;
    choice[m] = (uint16_t)choice_now;
    if (bar_y == -1) PlaceBar();
    if (show_all == 1) {
        for (int r = 0; r < kListRows; r++) DrawRow(r);
    } else if (show_all == -1) {
        DrawRow(0);
    } else if (show_all == -2) {
        DrawRow(kListRows - 1);
    } else {
        // Rows outside the 15 visible ones are skipped. When both items are the same, the row is
        // simply drawn twice.
        for (unsigned item : {(unsigned)old_choice, choice_now})
            if (item != kNoItem && item >= begin[m] && item < begin[m] + (unsigned)kListRows)
                DrawRow((int)(item - begin[m]));
    }
    HideMouse();
    Setcolor(0);
    line(kListLeft, 370, kListRight + 1, 370);
    line(kListLeft, 371, kListRight + 1, 371);
    // The fill of each row covers the column line at x 35, so the line is drawn again after the
    // rows.
    line(35, kListTop, 35, 369);
    ShowMouse();
    old_choice = (uint16_t)choice_now;
}

// Works out a new first row b from the button held, then checks and applies it in one place at the
// end. The choice itself does not move.
void UpDown() {
    // A released or cancelled button ends a drag; the next one starts afresh by centring the
    // pointer on the bar.
    if (input_key == 0 || input_key == kInputCancel || !asc_button) {
        bar_y = -1;
        return;
    }
    ASCIIBUTTON *held = asc_button;
    const bool dragging = held == &bar_but;
    // MouseClock sets the pace of the repeated steps while an arrow or the track is held; a drag
    // has to follow the pointer at once.
    if (!dragging && !MouseClock()) return;
    const int m = mode, rows = Rows();
    const int code = held->pressed;
    int x = mouse_x, y = mouse_y;
    GetXY(&x, &y);
    int b = begin[m];
    if (held == &up_but_) {
        // The first button code moves one row, the second 14, which keeps one row of the old page
        // in view, and others go to the start of the list.
        b = code == 1 ? b - 1 : code == 2 ? b - 14 : 0;
    } else if (held == &down_but_) {
        // rows - 2 is the last real item: 100 games give 101 rows, and item 99 comes to the top
        // with the empty slot below it.
        b = code == 1 ? b + 1 : code == 2 ? b + 14 : rows - 2;
    } else if (held == &scroll_but) {
        // The place in the track gives the row in proportion: with 101 rows, y 220 gives (220 -
        // 90) * 101 / 259 = 50.
        b = (y - scroll_but.y1) * rows / (scroll_but.y2 - 1 - scroll_but.y1);
    } else if (dragging) {
        // The first call of a drag only puts the pointer on the middle of the bar, so that later
        // differences in y start from a known point.
        if (bar_y == -1) {
            bar_y = (bar_but.y1 + bar_but.y2) / 2;
            SetXY(x, bar_y);
            return;
        }
        if (y == bar_y) return;
        // The bar moves by as much as the pointer has moved since the last call, and is then held
        // within the track.
        int top = bar_but.y1 + (y - bar_y);
        const int lowest = scroll_but.y2 - 19;
        if (top < scroll_but.y1) top = scroll_but.y1;
        if (top > lowest) top = lowest;
        HideMouse();
        setfillstyle(1, 7);
        bar(bar_but.x1, bar_but.y1, bar_but.x2, bar_but.y2);
        bar_but.y1 = top;
        bar_but.y2 = top + 19;
        AsciiButton(&bar_but, held->pressed);
        ShowMouse();
        bar_y = (top + bar_but.y2) / 2;
        // The pointer goes back to the bar's middle, also when the bar was stopped at an end, so
        // pointer and bar can not drift apart.
        SetXY(x, bar_y);
        // Reverses PlaceBar: with 101 rows, a top of 210 gives 120 * 101 / 241 = 50.
        b = (top - scroll_but.y1) * rows / (scroll_but.y2 - scroll_but.y1 + 1 - 20);
    }
    // A target outside the list is dropped and not cut to the nearest end: 14 rows up from row 5
    // gives -9, and the list stays.
    if (b < 0 || b >= rows || b == begin[m]) return;
    const int step = b - begin[m];
    begin[m] = (uint16_t)b;
    if (step == 1 || step == -1) {
        // For a single step the picture is shifted by one row, and only the row that comes into
        // view is drawn.
        ScrollUpDown(kListLeft, kListTop, kListRight, kListTop + kRowHeight * kListRows - 1,
                     kRowHeight, step == 1 ? -1 : 1);
        if (!dragging) PlaceBar();
        ShowRecordName(choice[m], step == 1 ? -2 : -1);
    } else {
        if (!dragging) PlaceBar();
        ShowRecordName(choice[m], 1);
    }
}

void ShowMenu(GAME *gp) {
    const int m = mode;
    char title[80];
    if (m == 1)
        std::snprintf(title, sizeof title, "Chinese Chess Book Manager");
    else
        std::snprintf(title, sizeof title, "Book Name: %s",
                      book_no >= 0 ? book_name[book_no].name : "");
    PreShow(title, 7);
    ShowString(7, 40, "No.", 0);
    ShowString(150, 40, m == 1 ? "Book    Name" : "Game    Name", 0);
    if (m == 1) {
        ShowString(10, 380, "DoubleClick mouse to choose", 15);
    } else {
        for (ASCIIBUTTON *b : command_buttons) AsciiButton(b, 0);
    }
    if (gp && m == 0) {
        char s[80];
        std::snprintf(s, sizeof s, "Reference Name: %s", gp->subject);
        ShowString(10, 376, s, 14);
        uint16_t no = 0xFFFF;
        // An empty subject is not looked up, because FindName would refuse it with an error line.
        int n = gp->subject[0] ? FindName(gp->subject, &no) : 0;
        // One game of that name becomes the choice. With several, the empty slot is chosen, so
        // that none of them is picked by chance; with none, a choice still within the list stays.
        if (n == 1)
            choice[0] = no;
        else if (n > 1 || choice[0] > total_item[0])
            choice[0] = total_item[0];
    }
    // A full book has no empty slot, so a choice of 500 goes back to the last record, 499.
    if (choice[m] >= kMaxRows) choice[m] = kMaxRows - 1;
    if (begin[m] > choice[m]) begin[m] = choice[m];
    // Brings the choice into view as the last row: choice 20 with first row 3 gives first row 6,
    // which shows 6 to 20.
    if (choice[m] >= begin[m] + kListRows) begin[m] = (uint16_t)(choice[m] - kListRows + 1);
    bar_y = -1;
    AsciiButton(&up_but_, 0);
    AsciiButton(&down_but_, 0);
    if (m == 0 && choice[0] >= total_item[0] && gp)
        InputLine(gp->subject);
    else if (choice[m] < total_item[m])
        InputLine(name[choice[m]].name);
    else
        InputLine("");
    old_choice = kNoItem;
    ShowRecordName(choice[m], 1);
}

void FileManager(GAME *save_gp, int save_now) {
    if (send_no) return; // a game is being sent
    for (GAME *g : game)
        if (g && g->use && (g->send || g->receive)) return;
    char kept_prompt[sizeof prompt_mark];
    std::memcpy(kept_prompt, prompt_mark, sizeof kept_prompt);
    char kept_input[71];
    std::memcpy(kept_input, key_buf, 70);
    kept_input[70] = 0;
    for (int i = 69; i >= 0 && kept_input[i] == ' '; i--) kept_input[i] = 0;
    no_echo_string = 1;
    // The board games are hidden while the window covers the screen.
    GetScreenFlag();
    GAME *shown[2] = {lg, rg};
    int8_t kept_use[2] = {0, 0};
    for (int h = 0; h < 2; h++)
        if (shown[h]) {
            kept_use[h] = shown[h]->use;
            shown[h]->use = 1;
        }
    GAME *load_gp = AllocGame(); // may be none; taken again at the load if the server took it
    if (mode == 1 && book_no == -1) {
        SearchBook();
        int b = setup.book_no >= 0 && setup.book_no < total_item[1] ? setup.book_no : 0;
        book_no = b;
        choice[1] = (uint16_t)b;
        begin[1] = (uint16_t)(b > 10 ? b - 10 : 0);
        if (LoadIndexOf(choice[1])) mode = 0;
    }
    name = mode == 0 ? game_name : book_name;
    ShowMenu(save_gp);
    ShowString(0, 402, "Backup the saved games to your Floppy disk", 3);
    bool done = false, load = false;
    std::string not_saved; // why a save failed
    index_reread = 0;
    std::string said_before; // the library's last message before this input
    for (; !done; ShowReread(save_gp, done, said_before)) {
        GetInput();
        said_before = last_error;
        const int m = mode;
        // A key: editing the name of the chosen item.
        if (input_key > kMouseCodeMax && input_key != kInputCancel) {
            ShowError("");
            if (pressed || input_key < 100) continue;
            int len = GetString(key_buf, kFieldLength);
            if (len) Rename(len);
            continue;
        }
        if (Inside(&up_but_) || Inside(&down_but_) || Inside(&bar_but) || Inside(&scroll_but))
            continue;
        if (Click(&QUIT_BUT) == 1) {
            if (m == 0)
                done = true;
            else
                OpenChosenBook(save_gp);
            continue;
        }
        int r = Click(&name_but);
        if (r == 1) {
            int x = mouse_x, y = mouse_y;
            GetXY(&x, &y);
            const int button = name_but.pressed ? name_but.pressed : (int)last_key;
            unsigned item = begin[m] + (unsigned)((y - kListTop) / kRowHeight);
            if ((int)item >= Rows() || item >= (unsigned)kMaxRows) {
                Beep();
                continue;
            }
            if (m == 1) {
                book_no = (int)item;
            } else {
                setup.game_no = (int16_t)item;
                save_setup = 1;
            }
            ShowRecordName(item, 0);
            if (button == 1) InputLine(item < total_item[m] ? name[item].name : "");
            if (!DoubleClick()) continue;
            if (m == 1) {
                OpenChosenBook(save_gp);
            } else if (save_gp) {
                SaveInto(save_gp, save_now, &not_saved);
                done = true;
            } else if (load_gp || AllocGame()) {
                load = true;
                done = true;
            }
            continue;
        }
        if (r != 0) continue;
        if (m == 1) {
            if (input_key >= 1 && input_key <= 4) Beep();
            continue;
        }
        if (Click(&save_all_but) == 1) {
            SaveInto(save_gp, save_now, &not_saved);
            done = true;
        } else if (Click(&load_system_but) == 1) {
            load = true;
            done = true;
        } else if (Click(&choose_book_but) == 1) {
            mode = 1;
            name = book_name;
            ShowMenu(save_gp);
        } else if (Click(&sort_name_but) == 1) {
            SortButton(&sort_name_but, kSortByName);
        } else if (Click(&sort_move_but) == 1) {
            SortButton(&sort_move_but, kSortByMove);
        } else if (Click(&delete_game_but) == 1) {
            if (Response(165, 150, "Sure to delete the chosen game?", 1, 1) && DeleteGame())
                ShowMenu(save_gp);
        } else if (Click(&delete_move_but) == 1) {
            if (!save_gp || save_gp->type <= 1) {
                ShowError("Error: No game board is specified or it is a playing game.");
            } else if (Response(165, 150, "Delete the current move?", 1, 1)) {
                DeleteMove(save_gp);
                done = true;
            }
        } else if (Click(&translate_but) == 1) {
            Translate(save_gp);
        }
    }
    // Closing: the explorer's index follows what was saved, deleted, sorted or imported.
    ExplorerRefresh();
    if (choice[1] != setup.book_no) {
        setup.book_no = (int16_t)choice[1];
        save_setup = 1;
    }
    no_echo_string = 0;
    for (int h = 0; h < 2; h++)
        if (shown[h] && shown[h]->use) shown[h]->use = kept_use[h];
    GetScreenFlag();
    if (manager_restore_screen) manager_restore_screen(1);
    if (!not_saved.empty()) {
        InsertHistory(("The game was not saved: " + not_saved).c_str(), 12);
        Beep();
    }
    if (load) {
        if (load_gp && load_gp->use != 0) load_gp = AllocGame(); // the server took it meanwhile
        LoadSystemGame(load_gp, nullptr);
    }
    ChangePrompt(kept_prompt, 2);
    ChangeInputString(kept_input);
}
