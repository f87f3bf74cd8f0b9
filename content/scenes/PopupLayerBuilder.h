#pragma once
// The popup layer of a scene: dimmer, the generic dialogs and the animator
// with the show triggers.
#include "platform/engine/GameObject.h"

namespace game {

class PopupsManager;

// Builds the layer on its own canvas above the scene's UI.
PopupsManager* BuildPopupLayer(platform::GameObject* parent = nullptr);

}  // namespace game
