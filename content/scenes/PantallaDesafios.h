#pragma once
// The challenges screen of "MenuScene": the opening button on the hub's
// challenges tab and the screen itself, an overlay over the whole menu canvas.
#include "platform/engine/GameObject.h"

namespace game {

class ChallengesManager;
class PopupPlayerData;

ChallengesManager* ConstruirDesafios(platform::GameObject* canvas, platform::GameObject* pestania);

// The contest's contact form, a dialog of the popup layer `layer`.
PopupPlayerData* ConstruirFormularioContacto(platform::GameObject* layer);

}  // namespace game
