// Placeholders for stepping, notation and the listing until they are built.
#include "gamemodel/game_listing.h"
#include "gamemodel/notation.h"
#include "gamemodel/stepping.h"

MOVE mv;

void ForwardMove(GAME *, MOVE, int) {}
void BackwardMove(GAME *, int) {}
int Branch(GAME *, int) {
    return 0;
}
int ChooseBranch(GAME *) {
    return 0;
}
void ForwardBackward() {}
void UpdateGame() {}
void MoveSquareText(MOVE, char *out) {
    out[0] = 0;
}
void ConvertMoveFormat(MOVE, char *out, int) {
    out[0] = 0;
}
void Font16Move(MOVE, int, int, int, const char *, int) {}
void ListGame(GAME *, int) {}
void ListGame_() {}
void ShowRemark(const REMARK *, int, int *) {}
void InitialListing() {}
void DeleteMove(GAME *) {}
void ToHere(GAME *, int) {}
