#pragma once
// The online match's scene parts: the lobby of the menu scene (difficulty,
// the match-found card, the song vote and the participant creator) and the
// online dialog of the popup layer.
#include <vector>

#include "platform/engine/GameObject.h"

namespace game {

class MatchmakingManager;
class PopupOnline;

// The lobby; `menu` holds the menu's objects hidden while the vote shows.
MatchmakingManager* ConstruirLobby(const std::vector<platform::GameObject*>& menu);
PopupOnline* ConstruirPopupOnline(platform::GameObject* layer);

}  // namespace game
