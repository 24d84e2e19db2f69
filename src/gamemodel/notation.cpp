// Move notation: the server's square text, the Chinese move text and its 16-dot drawing.
#include "gamemodel/notation.h"

#include "chinesetext/chinese_font.h"
#include "gamemodel/board_tables.h"
#include "shared/font_tables.h"

void (*show_std_note)(const char *, int, int, int) = nullptr;

namespace {

// File letter and rank digit of a square ('?' off the board).
char FileLetter(int s) {
    return s < kSquares ? (char)('A' + col[s]) : '?';
}
char RankDigit(int s) {
    return s < kSquares ? (char)('9' - row[s]) : '?';
}

// A file as the mover counts it, from its own right: col + 1 for black, 9 - col for red.
char MoverFile(bool red, int s) {
    return (char)('0' + (red ? 9 - col[s] : col[s] + 1));
}

} // namespace

void MoveSquareText(MOVE move, char *out) {
    out[0] = FileLetter(move.f_pos);
    out[1] = RankDigit(move.f_pos);
    out[2] = '-';
    out[3] = FileLetter(move.t_pos);
    out[4] = RankDigit(move.t_pos);
    out[5] = 0;
}

void ConvertMoveFormat(MOVE move, char *out, int abc) {
    const int f = move.f_pos, t = move.t_pos;
    if (f >= kSquares || t >= kSquares) {
        out[0] = out[1] = out[2] = '?';
        out[3] = 0;
        return;
    }
    const bool red = move.f_pce <= kPieces && side[move.f_pce] == kRed;
    switch (abc & 0xF0) {
    case 0x10: out[0] = '+'; break;
    case 0x20: out[0] = '-'; break;
    case 0x30: out[0] = '='; break;
    default: out[0] = MoverFile(red, f); break;
    }
    const bool same_rank = row[f] == row[t], same_file = col[f] == col[t];
    if (same_rank && !same_file)
        out[1] = '=';
    else
        out[1] = (red ? row[t] < row[f] : row[t] > row[f]) ? '+' : '-';
    if (same_file && !same_rank)
        out[2] = (char)('0' + (row[t] > row[f] ? row[t] - row[f] : row[f] - row[t]));
    else
        out[2] = MoverFile(red, t);
    out[3] = 0;
}

void Font16Move(MOVE move, int x, int y, int colour, const char *note, int abc) {
    const int p = move.f_pce <= kPieces ? move.f_pce : 0;
    DrawFont(16, 16, piece_font16[p], x, y, side[p] == kRed ? 12 : 11, -1);
    char text[4];
    ConvertMoveFormat(move, text, abc);
    ShowString(x + 16, y, text, colour);
    if (note) {
        // The standard remark below the move (its picture without the Chinese system).
        const unsigned char lead = (unsigned char)note[0];
        if (show_std_note)
            show_std_note(note - 2, x, y + 16, lead == 0xAC ? 12 : lead == 0xB6 ? 7 : 2);
    }
}
