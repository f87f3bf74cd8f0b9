#pragma once
// The online match's scene parts: the lobby of the menu scene (difficulty,
// the match-found card, the song vote and the participant creator) and the
// online dialog of the popup layer.
#include "platform/engine/GameObject.h"

namespace game {

class MatchmakingManager;
class PopupOnline;

MatchmakingManager* ConstruirLobby();
PopupOnline* ConstruirPopupOnline(platform::GameObject* layer);

}  // namespace game
