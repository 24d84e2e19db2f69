// Interface of the game record: moves, branch markers, remarks, and the variation tree's editing.
#pragma once

#include <cstddef>
#include <cstdint>

// One move: the moving piece, the square it leaves, the piece taken (0 none), the square reached.
struct MOVE {
    uint8_t f_pce;
    uint8_t f_pos;
    uint8_t t_pce;
    uint8_t t_pos;
};
static_assert(sizeof(MOVE) == 4);

constexpr uint8_t kBeginMarker = 100; // id of a branch begin marker
constexpr uint8_t kEndMarker = 101;   // id of a branch end marker

// A branch marker: begin (100) or end (101); offset links the two of a pair.
struct MOVE_ID {
    uint8_t id;      // 100 begin, 101 end
    uint8_t hand_no; // begin: low byte of the game's hand_no at the branch point; end: 0
    uint16_t offset; // begin: index of its end marker; end: index of its begin marker
};
static_assert(sizeof(MOVE_ID) == 4);
static_assert(offsetof(MOVE_ID, offset) == 2);

// One entry of the list: a move (first byte below 100) or a branch marker.
union MOVE_ENTRY {
    MOVE move;
    MOVE_ID branch;
};
static_assert(sizeof(MOVE_ENTRY) == 4);

// One remark line of at most 40 bytes; final marks the last line of a remark.
#pragma pack(push, 1)
struct REMARK {
    char rem[42];
    uint8_t final;
};
#pragma pack(pop)
static_assert(sizeof(REMARK) == 43);
static_assert(offsetof(REMARK, final) == 42);

constexpr int kMaxEntry = 700;        // entries of a game's list
constexpr int kMaxRemark = 699;       // remark lines of a game, place holder included
constexpr int kRemarkBytes = 40;      // text bytes of one remark line
constexpr uint8_t kFrontMark = 0x10;  // same-file mark: the front one of its file
constexpr uint8_t kRearMark = 0x20;   // same-file mark: the rear one
constexpr uint8_t kMiddleMark = 0x30; // same-file mark: one in between

// One game in memory: flags, cursors, the entry list with its remarks, positions and header.
struct GAME {
    GAME *next;                     // next record in the ring of games in use
    int8_t send;                    // non-zero while being sent to another player
    int8_t receive;                 // non-zero while being received from another player
    int8_t black_first;             // 1 when black makes the first move
    int8_t load_from_book;          // 1 once read from or saved into a book
    int8_t use;                     // 0 free, 1 hidden, 2 right half, 3 left half
    int8_t game;                    // server's game number, or -(board_no + 1) for a local game
    int8_t board_no;                // index 0..4 in the table of games
    int8_t type;                    // 0 observed, 1 played, 2 looked, 3 local, 4 computer, 5 Z-Aduv
    int8_t play_side;               // 0 when the user is black, else 1
    int8_t color;                   // 1 rank 0 at the top; 0 the board turned by half a turn
    int8_t read_game_from_server;   // non-zero while moves are still arriving from the server
    int8_t middle_end;              // non-zero: the game starts from piece_pos
    int8_t change;                  // 1 when holding unsaved changes
    int16_t bar_y;                  // scroll-bar thumb position; -1 redraws it
    int16_t xqnt_no;                // half-moves of the server's game applied
    int16_t total_xqnt_no;          // server move events applied (moves and take-backs)
    int16_t xqnt_entry_now;         // entry of the server's current position
    int16_t branch_now;             // 1-based place of the cursor's variation among its siblings
    int16_t total_branch;           // number of those sibling variations
    int16_t branch_depth;           // how many variations deep the cursor is
    int16_t total_no;               // half-moves of the current line
    int16_t hand_no;                // half-moves made to reach the shown position
    int16_t entry_now;              // entry of the shown position
    int16_t total_entry;            // entries in use
    MOVE_ENTRY entry[kMaxEntry];    // the entry list
    struct REMARK *remark;          // remark lines (one malloc'd block); line 0 is a place holder
    uint16_t remark_index[701];     // per entry: first line of its remark, 0 none
    int8_t current_branch_abc[701]; // per entry: same-file mark (high 4 bits), Z-Aduv mark (low)
    uint16_t total_remark;          // lines in remark, place holder included
    uint8_t piece_pos[33];          // set-up position: square of each piece, 90 off the board
    uint8_t state[90];              // the shown position
    uint8_t xqnt_state[90];         // the server's position
    char result[61];                // result text
    char subject[51];               // title
    char date[61];                  // date text
    char place[61];                 // place text
    char red[17];                   // red player's name
    char black[17];                 // black player's name
    int32_t pos[701];               // per entry: record position in the Z-Aduv file
    int16_t red_rating;             // red's rating
    int16_t black_rating;           // black's rating
    int32_t match_time[2];          // the game's time settings
    int32_t red_time;               // red's remaining clock time in seconds
    int32_t black_time;             // black's remaining clock time in seconds
    int32_t timer;                  // time of day in seconds of the last clock update
};

// True when the entry is a move (the list's editing treats a first byte below 90 as one).
inline bool IsMove(const MOVE_ENTRY &e) {
    return e.move.f_pce < 90;
}
inline bool IsBegin(const MOVE_ENTRY &e) {
    return e.branch.id == kBeginMarker;
}
inline bool IsEnd(const MOVE_ENTRY &e) {
    return e.branch.id == kEndMarker;
}
inline bool IsMarker(const MOVE_ENTRY &e) {
    return IsBegin(e) || IsEnd(e);
}

// Builds a begin (id 100) or end (id 101) marker.
MOVE_ENTRY MakeMarker(uint8_t id, uint8_t hand_no, uint16_t offset);
// Builds a move entry.
MOVE_ENTRY MakeMoveEntry(const MOVE &m);

// The same-file mark of a move of the piece on from in board: front, rear, middle or 0.
int8_t SameFileMark(const uint8_t *board, int from);
// Puts e at index a (board: the position before the move, for the same-file mark); 1 or 0.
int InsertMove(GAME *gp, MOVE_ENTRY e, int a, const uint8_t *board);
// Puts a begin marker at a and its end marker at b (b counted with the begin in place); 1 or 0.
int InsertBeginEnd(GAME *gp, int a, int b);
// Opens a new empty group at the cursor (at_server 0) or the server cursor (1); 1 or 0.
int InsertBranch(GAME *gp, int at_server);
// Removes entry a and its remark lines.
void DeleteEntry(GAME *gp, int a);
// Begin marker of the first group of the sibling set that n lies in; 0 on the main line.
int FirstSibling(const GAME *gp, int n);
// The nearest begin marker at or before n.
int BeginBranch(const GAME *gp, int n);
// The last move at or before n on the path from the start to n; 0 when none.
int PreviousMove(const GAME *gp, int n);
// Sets total_branch and branch_now for entry n.
void TotalBranchBranchNow(GAME *gp, int n);
// Sets total_no from hand_no and the moves ahead of entry_now (on a begin marker).
void TotalHand_no(GAME *gp);
// step 1 enters the group whose begin marker is a; -1 leaves the current group.
void ChangeBranch(GAME *gp, int a, int step);
// Adds text as remark lines of the entry whose remark_index element is *slot.
void InsertRemark(GAME *gp, uint16_t *slot, const char *text);
// Deletes the current move and the rest of its line, then replays to the entry before it.
void DeleteMove(GAME *gp);
// Replays the game from its start up to entry a (0, a move or a begin marker) and shows it.
void ToHere(GAME *gp, int a);
