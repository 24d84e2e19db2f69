// Interface of Xiangqi PGN, the interchange format of today's xiangqi programs: a game written
// as PGN, and PGN games read into game text (then read as any game text is).
#pragma once

#include <string>
#include <vector>

#include "gamelibrary/imported_game.h"
#include "gamemodel/game_record.h"

// The notations of the moves a PGN file is written in.
constexpr int kPgnIccs = 0;    // h2e2
constexpr int kPgnWxf = 1;     // C2=5
constexpr int kPgnChinese = 2; // 炮二平五 (UTF-8, the listing's characters)

// The game as PGN (UTF-8): the standard tags (FEN where it starts from a set-up; an unknown
// date as "????.??.??"; the result 1-0, 0-1 or 1/2-1/2 where the RESULT text says who won),
// the tags kept from its import, the moves in the notation, variations in parentheses and
// each remark line in braces.
std::string GameToPgn(const GAME *gp, int notation = kPgnIccs);
// A move in Chinese notation (UTF-8) and in WXF; mark: the same-file mark (high 4 bits).
std::string ChineseMove(const MOVE &m, int mark);
std::string WxfMove(const MOVE &m, int mark);

// One game of a PGN file: its game text, or why it was skipped ("PGN game 2, line 14: ...").
using PgnGame = ImportedText;
// The games of a PGN file in any encoding DecodeImport reads (moves in ICCS, WXF or Chinese
// notation, full-width forms included).
std::vector<PgnGame> PgnToGameText(const std::string &bytes);
// The same for text already in UTF-8; simplified: it came from a GB file.
std::vector<PgnGame> PgnTextToGameText(const std::string &utf8, bool simplified);
// True when the bytes are PGN rather than game text (their first non-blank byte is '[' or
// a move number).
bool LooksLikePgn(const std::string &bytes);
