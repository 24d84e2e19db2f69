// The server's move text applied to a game, the handicap lines, and the token helpers.
#include "connection/server_move.h"

#include <cstring>

#include "chinesetext/history.h"
#include "devices/input.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"

int SquareOfText(const char *text) {
    int letter = (unsigned char)text[0], digit = (unsigned char)text[1];
    if (letter >= 'a' && letter <= 'i') letter -= 'a' - 'A';
    if (letter < 'A' || letter > 'I' || digit < '0' || digit > '9') return -1;
    return (9 - (digit - '0')) * 9 + (letter - 'A');
}

int XQNTMove(GAME *gp, const char *move, int beep) {
    if (!gp->read_game_from_server) ShowTime(gp);
    // A take-back follows the server's cursor: only a live server game has one.
    if (std::strcmp(move, "undo") == 0 && gp->type <= 1) {
        BackwardMove(gp, 1);
        ShowGameStatus(gp, 1);
        return 1;
    }
    // The first square's letter must be a capital; the second's may be either case.
    int from = move[0] >= 'A' && move[0] <= 'I' ? SquareOfText(move) : -1;
    int to = from >= 0 && move[2] == '-' ? SquareOfText(move + 3) : -1;
    const bool server = gp->type <= 1;
    const uint8_t *board = server ? gp->xqnt_state : gp->state;
    // A piece must stand on the square it leaves, and no move takes a king: text from files
    // and from the server is not trusted to keep the position playable.
    if (to < 0 || board[from] == 0 || board[from] > kPieces || board[to] > kPieces ||
        piece_kind[board[to]] == kKing) {
        ArgHis(12, "This move may be wrong: %s", move);
        if (beep) Beep();
        return 0;
    }
    MOVE m{board[from], (uint8_t)from, board[to], (uint8_t)to};
    ForwardMove(gp, m, server ? 1 : 0);
    ShowGameStatus(gp, 1);
    return 1;
}

int OddsKnight(char *line, GAME *gp, int redraw) {
    if (line[0] != 'O') return 0;
    if (!gp) return 1;
    if (std::strncmp(line, "ODDS", 4) != 0) return 0;
    char *token = line + 4;
    while (*token == ' ' || *token == '\t' || *token == '\r' || *token == '\n') token++;
    char *end = token + std::strcspn(token, " \t\r\n");
    *end = 0;
    int squares[2], n = 0;
    if (std::strcmp(token, "KNIGHT") == 0) {
        squares[n++] = 82;
    } else if (std::strcmp(token, "TWO-KNIGHTS") == 0) {
        squares[n++] = 82;
        squares[n++] = 88;
    }
    if (n == 0) return 1;
    for (int i = 0; i < n; i++) gp->state[squares[i]] = gp->xqnt_state[squares[i]] = 0;
    gp->middle_end = 1;
    std::memset(gp->piece_pos, kOffBoard, sizeof gp->piece_pos);
    for (int s = 0; s < kSquares; s++)
        if (gp->state[s] >= 1 && gp->state[s] <= kPieces) gp->piece_pos[gp->state[s]] = (uint8_t)s;
    if (redraw) DrawGame(gp);
    return 1;
}

int isnumber(const char *text) {
    if (!text) return 0;
    for (; *text; text++)
        if (*text < '0' || *text > '9') return 0;
    return 1;
}

const char *SkipBlank(const char *text) {
    while (*text == ' ' || *text == '\t') text++;
    return text;
}
