// Interface of DhtmlXQ (UBB) game text, the form web pages and forums give games in: blocks
// "[DhtmlXQ]" ... "[/DhtmlXQ]" of fields "[DhtmlXQ_name]value[/DhtmlXQ_name]".
#pragma once

#include <string>
#include <vector>

#include "gamelibrary/imported_game.h"

// True when the UTF-8 text holds a DhtmlXQ block.
bool LooksLikeDhtmlXq(const std::string &utf8);
// The games of the text's blocks (title, players, result, set-up, moves, variations and
// comments) as game text; simplified: the text came from a GB file.
std::vector<ImportedText> DhtmlXqToGameText(const std::string &utf8, bool simplified);
