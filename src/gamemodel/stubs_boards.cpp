// Placeholders for the open games and the board windows until they are built.
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"

GAME *game[kMaxGames];
int total_game;
GAME *rg, *lg, *new_gp, *gb_game, *note_gp;
char show_game = 1;
char game_date[61];
ASCIIBUTTON close_but[2], update_but[2], note_but[2], save_game_but[2], gsave_but[2],
    left_right_but[2], hide_but[2], switch_but[2], edit_but[2], print_but[2], send_but[2],
    header_but[2], list_but[2], next_but[2], game_scroll_but[2], game_bar_but[2], board_but[2];
ASCIIBUTTON game_up_but[4], game_down_but[4];
ASCIIBUTTON *game_board_but_ptr[2][20];

void AllocateGames() {}
GAME *AllocGame() {
    return nullptr;
}
void CreateGame(GAME *) {}
GAME *CreateEditGame(int) {
    return nullptr;
}
void AddGame(GAME *, int) {}
void FreeGame(GAME *) {}
GAME *FindUse(int) {
    return nullptr;
}
GAME *FindGame(int) {
    return nullptr;
}
GAME *PreviousGame(GAME *) {
    return nullptr;
}
void GetScreenFlag() {}
void ShowGameStatus(GAME *, int) {}
GAME *GameUnderPointer() {
    return nullptr;
}
void NextBoard() {}
void ChangeBoard() {}
void HideBoard() {}
void CloseBoard() {}
int HalfX(const GAME *gp) {
    return gp && gp->use == 2 ? kHalfWidth : 0;
}
void ShowGame(GAME *) {}
void ShowGameHeader(GAME *) {}
void ShowTime(GAME *) {}
void DrawGame(GAME *) {}
void ScrollBar(GAME *) {}
void DrawCell(int, int, int, int, int) {}
void DrawPiece(int, int, int) {}
void DrawMask(int, int, int, int, int, int) {}
void MovePiece(int, GAME *, MOVE, int, int, int) {}
void SwitchColor() {}
void LoadSaveGame() {}
void InitialBoardButtons() {}
int BoardEvent(int) {
    return 0;
}
