// Placeholders for moving pieces, the position editor and the header dialog until they are built.
#include "gamemodel/user_play.h"

int user_pce;
int user_x0 = -1, user_y0 = -1;
char user_click;
int x_old, y_old;
GAME *usermove_gp;
char edit_game;

void AllocateUserPlay() {}
void UserPlay() {}
void CancelUserPlay() {}
void EditGame() {}
void Header() {}
