// The data kit: every generator run once, in memory.
#include "kit.h"

#include "board.h"
#include "tables.h"

// Runs the generators in order and gathers their results in one KitData, which OutputFiles then
// pairs with file names. The Big5 and code page 437 tables are loaded first because the builders
// take them as arguments. Each font pair is open only inside the block that uses it.
KitData MakeKit() {
    KitData kit;
    kit.big5 = LoadBig5();
    kit.cp437 = LoadCp437();
    {
        const Font15 f15;
        kit.spcfont15 = MakeSymbolFont15(f15, kit.big5, kit.report15);
        kit.stdfont15 = MakeStandardFont15(f15, kit.big5, kit.report15);
        kit.piece_names = MakePieceNames(f15, kit.big5);
        kit.remarks = MakeRemarkImages(f15, kit.big5);
    }
    {
        const Font24 f24;
        kit.stdfont24 = MakeStandardFont24(f24, kit.big5, kit.report24);
    }
    kit.ascfont24 = MakeAsciiFont24(kit.cp437, kit.report_ascii);
    kit.font8x16 = MakeFont8x16(kit.cp437);
    kit.phonetic = MakePhoneticTable(kit.big5, kit.report_phonetic);
    kit.font24 = MakeMoveFont(kit.report_move);
    kit.board = DrawBoard();
    // Cuts the picture made one line above, so DrawBoard must come first.
    kit.board40 = MakeBoardFile(kit.board);
    return kit;
}

// The entries point into kit and copy nothing, so the list must not outlive it.
std::vector<OutputFile> OutputFiles(const KitData &kit) {
    return {
        {"fonts/spcfont.15", &kit.spcfont15},  {"fonts/stdfont.15", &kit.stdfont15},
        {"fonts/stdfont.24", &kit.stdfont24},  {"fonts/ascfont.24", &kit.ascfont24},
        {"fonts/phonetic.tab", &kit.phonetic}, {"font.24", &kit.font24},
        {"board40.40", &kit.board40},
    };
}
