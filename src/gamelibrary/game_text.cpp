// The game text files: writing a game (book file or transfer file), reading one through the
// game text interpreter, and normalising mirrored openings.
#include "gamelibrary/game_text.h"

#include <cstdio>
#include <cstring>

#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "devices/input.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/game_text_reader.h"
#include "gamelibrary/imported_game.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "shared/pubvar.h"
#include "shared/text_words.h"

const char *const kTransferFile = "game.tmp";
TextReport text_report;
GAME *global_gp = nullptr;
GAME *text_record = nullptr;
int text_refused = 0;
int text_faults = 0;
int text_dropped = 0;
void (*game_text_line)(char *) = nullptr;

namespace {

// Where each record's game was last read from or written to in the library.
struct Origin {
    int book = -1, game = -1;
};
Origin origin[kMaxGames];
// The kept tags of each record's game (valid while its load_from_book is set).
GameTagList tags[kMaxGames];
const GameTagList kNoTags;

GameTagList *TagsOf(const GAME *gp) {
    return gp->board_no >= 0 && gp->board_no < kMaxGames ? &tags[gp->board_no] : nullptr;
}

constexpr int kMovesPerLine = 151; // moves of one "M" line of the transfer file

void SetOrigin(const GAME *gp, int book, int game) {
    if (gp->board_no >= 0 && gp->board_no < kMaxGames) origin[gp->board_no] = {book, game};
}

void Add(std::string &out, const char *h, const char *keyword, const char *text) {
    out += h;
    out += keyword;
    out += text;
    out += "\r\n";
}

// Writes the chosen game's file: a game of the book is replaced in one step; a slot past the
// last game is no game of the book yet, so its file is written straight away.
bool WriteGameFile(const std::string &text, std::string *why) {
    const std::string path = GamePath(book_no, choice[0]);
    if (choice[0] >= total_item[0]) return WriteDirect(path, text, why);
    return WriteWhole(path, BookTempPath(book_no), text, why);
}

} // namespace

void LibraryMessage(const char *text) {
    CutText(last_error, text, sizeof last_error - 1);
    if (no_echo_string) {
        ShowError(text);
    } else {
        InsertHistory(text, 12);
        Beep();
    }
}

void GameOrigin(const GAME *gp, int *book, int *game) {
    *book = *game = -1;
    if (!gp || !gp->load_from_book || gp->board_no < 0 || gp->board_no >= kMaxGames) return;
    *book = origin[gp->board_no].book;
    *game = origin[gp->board_no].game;
}

const GameTagList &GameTags(const GAME *gp) {
    const GameTagList *t = gp && gp->load_from_book ? TagsOf(gp) : nullptr;
    return t ? *t : kNoTags;
}

std::string GameText(const GAME *gp, int transfer, MY_FILE *digest) {
    const char *h = transfer ? "H" : "";
    std::string out;
    char line[160];
    Add(out, h, "GAME", "");
    std::snprintf(line, sizeof line, "%ld\t%ld\t%ld\t%ld", (long)gp->match_time[0],
                  (long)gp->match_time[1], (long)gp->red_time, (long)gp->black_time);
    Add(out, h, "TIME    ", line);
    if (gp->middle_end) {
        line[0] = gp->black_first == 1 ? 'B' : 'R';
        for (int k = 1; k <= kPieces; k++) {
            int s = gp->piece_pos[k] > kOffBoard ? kOffBoard : gp->piece_pos[k];
            line[k] = (char)(s + 33);
        }
        line[kPieces + 1] = 0;
        Add(out, h, "POSITION ", line);
    }
    Add(out, h, "SUBJECT ", gp->subject);
    Add(out, h, "RESULT  ", gp->result);
    std::snprintf(line, sizeof line, "%s; %d", gp->red, gp->red_rating);
    Add(out, h, "RED     ", line);
    std::snprintf(line, sizeof line, "%s; %d", gp->black, gp->black_rating);
    Add(out, h, "BLACK   ", line);
    Add(out, h, "DATE    ", gp->date);
    Add(out, h, "PLACE   ", gp->place);
    // The kept tags stay in the book; the transfer form is what other clients read.
    if (!transfer)
        for (const auto &t : GameTags(gp))
            Add(out, "", "TAG     ", (t.first + " " + t.second).c_str());
    Add(out, h, "START", "");
    if (digest) std::memset(digest->move, 0, sizeof digest->move);
    int digested = 0;
    unsigned moves_on_line = 0; // moves on the open "M" line (8 bits, as the format counts)
    auto end_move_line = [&] {
        if (moves_on_line) out += "\r\n";
        moves_on_line = 0;
    };
    const int last = gp->total_entry < kMaxEntry ? gp->total_entry : kMaxEntry - 1;
    for (int i = 0; i <= last; i++) {
        const MOVE_ENTRY &e = gp->entry[i];
        if (IsBegin(e)) {
            if (i != 0) {
                end_move_line();
                Add(out, h, "BB", "");
            }
        } else if (IsEnd(e)) {
            if (i < gp->total_entry - 1) {
                end_move_line();
                Add(out, h, "BE", "");
            }
        } else if (e.move.f_pce >= 1 && e.move.f_pce <= 99 && e.move.f_pos < kSquares &&
                   e.move.t_pos < kSquares) {
            if (digest && digested < 2) digest->move[digested++] = e.move;
            if (transfer) {
                if (moves_on_line == 0) out += "M";
                out += (char)(e.move.f_pos + 33);
                out += (char)(e.move.t_pos + 33);
                moves_on_line = (moves_on_line + 1) & 0xFF;
                if (moves_on_line == kMovesPerLine) end_move_line();
            } else {
                char m[6];
                MoveSquareText(e.move, m);
                Add(out, "", m, "");
            }
        }
        if (gp->remark && gp->remark_index[i]) {
            end_move_line();
            for (unsigned r = gp->remark_index[i]; r < gp->total_remark; r++) {
                char text[sizeof gp->remark[r].rem + 1];
                std::memcpy(text, gp->remark[r].rem, sizeof gp->remark[r].rem);
                text[sizeof gp->remark[r].rem] = 0;
                Add(out, h, "# ", text);
                if (gp->remark[r].final) break;
            }
        }
    }
    end_move_line();
    return out;
}

int CheckMirror(GAME *gp) {
    if (gp->middle_end) return 0;
    // The game is mirrored as a whole, or not at all, as its first line's first move decides:
    // mirroring its alternatives one by one could turn two different lines into the same one.
    const int total = gp->total_entry < kMaxEntry ? gp->total_entry : kMaxEntry;
    int first = 1;
    while (first < total && !IsMove(gp->entry[first])) {
        if (IsEnd(gp->entry[first])) return 0; // no move before the first line ends
        first++;
    }
    if (first >= total || gp->entry[first].move.f_pos >= kSquares) return 0;
    if (col[gp->entry[first].move.f_pos] >= 4) return 0;
    InsertHistory("Mirror", 11);
    for (int i = 1; i < total; i++) {
        MOVE &m = gp->entry[i].move;
        if (!IsMove(gp->entry[i]) || m.f_pos >= kSquares || m.t_pos >= kSquares) continue;
        m.f_pos = (uint8_t)MirrorLeftRight(m.f_pos);
        m.t_pos = (uint8_t)MirrorLeftRight(m.t_pos);
    }
    return 1;
}

int SaveSystemGame(GAME *gp, int save_now) {
    std::string why;
    if (save_now == kSaveTransfer) {
        // Written first under a name of this program's own: two programs of one working
        // directory never write into one file.
        const std::string temp = "write.tmp." + std::to_string(plat::ProcessId());
        if (!WriteWhole(kTransferFile, temp, GameText(gp, 1, nullptr), &why)) {
            LibraryMessage(why.c_str());
            return 0;
        }
        return 1;
    }
    if (mode != 0 || choice[0] >= (unsigned)kMaxBookGames || choice[0] > total_item[0]) return 0;
    if (!gp || gp->use == 0) {
        ShowError("No game board is specified to be saved. Please choose a game board.");
        Response(165, 190, "", 0, 1);
        return 0;
    }
    if (!BookWritable()) return 0;
    if (!gp->load_from_book && TagsOf(gp)) TagsOf(gp)->clear();
    // Only the very game read from (or saved into) this slot replaces it without a question.
    int from_book, from_game;
    GameOrigin(gp, &from_book, &from_game);
    bool new_name = save_now != 0 || game_name[choice[0]].name[0] == 0;
    if (!new_name) {
        uint16_t no = 0xFFFF;
        bool same = FindName(gp->subject, &no) > 0 && no == choice[0] && gp->load_from_book &&
                    from_book == book_no && from_game == (int)choice[0];
        if (!same) {
            if (!Response(165, 190, "Sure to save the game?", 1, 1)) return 0;
            new_name = Response(165, 190, "Replace Game name by Reference Name?", 1, 1);
        }
    }
    // The questions are asked before the books are locked; the index is read again under the
    // lock, so that a game another program stored meanwhile is never written over (a save into
    // the empty slot goes into the one after the last game).
    BooksLock lock(true);
    if (!lock.held) return 0;
    if (choice[0] >= (unsigned)kMaxBookGames) {
        ShowError("Too many games.");
        return 0;
    }
    const bool was_game = choice[0] < total_item[0];
    MY_FILE &n = game_name[choice[0]];
    const MY_FILE kept = n;
    if (new_name) CutText(n.name, gp->subject, kNameChars);
    // The file as it was, put back when the index can not be written after it.
    std::string old_text;
    const bool had_file = was_game && ReadWhole(GamePath(book_no, choice[0]), &old_text, 16L << 20);
    if (gp->type > 1) {
        if (CheckMirror(gp)) ToHere(gp, gp->entry_now);
        n.middle_end = gp->middle_end;
        std::string text = GameText(gp, 0, &n);
        if (!WriteGameFile(text, &why)) {
            n = kept;
            ShowError(why.c_str());
            return 0;
        }
    } else {
        // A live server game keeps its squares (the server's moves follow them): only the copy
        // written is normalised.
        static GAME copy;
        copy = *gp;
        CheckMirror(&copy);
        n.middle_end = copy.middle_end;
        if (!WriteGameFile(GameText(&copy, 0, &n), &why)) {
            n = kept;
            ShowError(why.c_str());
            return 0;
        }
    }
    if (!SaveIndex(choice[0])) {
        // Nothing half done stays: the slot's file goes back to what the index says of it.
        const std::string path = GamePath(book_no, choice[0]);
        if (!had_file)
            plat::Remove(path.c_str());
        else
            WriteWhole(path, BookTempPath(book_no), old_text, nullptr);
        n = kept;
        return 0;
    }
    gp->load_from_book = 1;
    gp->change = 0;
    SetOrigin(gp, book_no, choice[0]);
    return 1;
}

namespace {

constexpr long kTextFileLimit = 4L << 20; // a longer file is not read as a game text

// Takes one line of at most kTextLineMax characters (without its LF) from text at *at into
// line; a longer one is passed over whole and reported as too long. False at the end.
bool TakeLine(const std::string &text, size_t *at, char *line, bool *too_long) {
    if (*at >= text.size()) return false;
    size_t end = text.find('\n', *at);
    if (end == std::string::npos) end = text.size();
    size_t n = end - *at;
    if (n > 0 && text[end - 1] == '\r') n--;
    *too_long = n > (size_t)kTextLineMax;
    if (!*too_long) {
        std::memcpy(line, text.data() + *at, n);
        line[n] = 0;
    }
    *at = end + 1;
    return true;
}

// Reads the game text into gp through the interpreter (from_book: the chosen game of the
// current book). 1 when a game was read.
int LoadText(GAME *gp, const std::string &text, bool from_book) {
    read_game = 0;
    text_record = gp;
    text_refused = 0;
    text_report = TextReport{};
    int saved_use = 0;
    bool started = false, seen_game = false;
    bool no_date = false; // the DATE line is empty: the game has no date
    GameTagList kept_tags;
    char line[kTextLineMax + 2];
    bool too_long;
    int line_no = 0;
    size_t at = 0;
    while (TakeLine(text, &at, line, &too_long)) {
        line_no++;
        if (too_long) {
            ArgHis(12, "Line %d is too long: it is skipped.", line_no);
            continue;
        }
        for (char *p = line; *p; p++)
            if (*p == '\t') *p = ' ';
        if (line[0] == 0) continue;
        if (read_game == 0 && std::strncmp(line, "GAME", 4) != 0) {
            if (started) break; // the rest after the game's end is not read
            read_game = -1;
            text_record = nullptr;
            LibraryMessage("Illegal game mark.");
            return 0;
        }
        // One game a file: a second GAME line ends the reading (its moves are not this game's).
        if (started && (read_game == 0 || std::strncmp(line, "GAME", 4) == 0)) {
            text_report.second_game_line = line_no;
            break;
        }
        if (!started && read_game > 0 && Begins(line, kTagKeyword) && line[3] == ' ') {
            // A kept tag: "TAG     Name value" (the interpreter would only echo it).
            const char *name = SkipBlank(line + 3);
            const char *blank = std::strchr(name, ' ');
            if (blank && blank > name)
                kept_tags.emplace_back(std::string(name, blank), SkipBlank(blank));
            read_game++;
            continue;
        }
        if (!started && read_game > 0 && Begins(line, "DATE")) no_date = *SkipBlank(line + 4) == 0;
        const int faults = text_faults, dropped = text_dropped;
        const std::string text_line = line; // the interpreter cuts the line into its tokens
        if (game_text_line) game_text_line(line);
        // Once the record is full every later move is left out (the position stays behind).
        if (text_report.moves_left_out > 0 || text_dropped > dropped) {
            text_report.moves_left_out += text_dropped - dropped + text_faults - faults;
        } else if (text_faults > faults && text_report.bad_move_line == 0) {
            text_report.bad_move_line = line_no;
            text_report.bad_move = text_line;
        }
        if (read_game == 0) seen_game = true;
        if (text_refused) break;
        if (!started && std::strncmp(line, "START", 5) == 0 && gp->use != 0) {
            started = true;
            saved_use = gp->use;
            gp->use = 1;
        }
        read_game++;
    }
    text_record = nullptr;
    const bool ours = global_gp == gp;
    if (!seen_game || text_refused || !started || !ours) {
        read_game = -1;
        if (ours && gp->use != 0) FreeGame(gp);
        if (!text_refused) {
            LibraryMessage(seen_game ? "The game text has no START line." : "Illegal game mark.");
        }
        return 0;
    }
    if (text_report.moves_left_out > 0)
        for (int i = 0; i < gp->total_entry && i < kMaxEntry; i++)
            text_report.moves_kept += IsMove(gp->entry[i]);
    if (gp->subject[0] == 0 && mode == 0 && choice[0] < kMaxBookGames)
        CutText(gp->subject, game_name[choice[0]].name, kNameChars);
    read_game = -1;
    // A game text without a date has none (naming the game gave it today's).
    if (no_date) gp->date[0] = 0;
    if (TagsOf(gp)) *TagsOf(gp) = kept_tags;
    gp->read_game_from_server = 0;
    gp->load_from_book = 1;
    // A mirrored opening is replayed while the game is still hidden (its board follows).
    if (CheckMirror(gp) && !from_book) ToHere(gp, gp->entry_now);
    gp->use = (int8_t)saved_use;
    GetScreenFlag();
    if (from_book) {
        SetOrigin(gp, book_no, choice[0]);
        ToHere(gp, 0);
        ListGame(gp, 0);
    } else {
        SetOrigin(gp, -1, -1);
    }
    gp->change = 0;
    return 1;
}

} // namespace

int LoadGameText(GAME *gp, const std::string &text) {
    if (!gp || gp->use != 0) {
        Response(165, 190, "Too many games are opened.", 0, 1);
        return 0;
    }
    return LoadText(gp, text, false);
}

int LoadSystemGame(GAME *gp, const char *path) {
    if (!gp || gp->use != 0) {
        Response(165, 190, "Too many games are opened.", 0, 1);
        return 0;
    }
    const bool from_book = path == nullptr;
    std::string file;
    if (from_book) {
        if (book_no < 0 || mode != 0 || choice[0] >= total_item[0]) {
            LibraryMessage("Game does not exist on disk.");
            return 0;
        }
        file = GamePath(book_no, choice[0]);
        ArgHis(15, "%d: %s", choice[0], game_name[choice[0]].name);
    } else {
        file = path;
    }
    // An empty file is a file: it is refused for its missing GAME line, not as missing.
    long size = plat::FileSize(file.c_str());
    if (size < 0) {
        LibraryMessage("Game does not exist on disk.");
        return 0;
    }
    std::string text;
    if (!ReadWhole(file, &text, kTextFileLimit)) {
        LibraryMessage(("Can not read " + file + ".").c_str());
        return 0;
    }
    return LoadText(gp, text, from_book);
}
