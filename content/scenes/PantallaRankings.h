#pragma once
// The rankings screen of "MenuScene", built into the hub's rankings tab: the
// Classic, Challenge and Online tabs, the strips of level and challenge
// buttons, the table of twenty rows with the position line, and the account
// panel shown to a player without an account or a display name.
#include "content/scenes/ConstruirMenu.h"

namespace game {

class HighScoreManager;

HighScoreManager* ConstruirRankings(MenuConstruido& menu);

}  // namespace game
