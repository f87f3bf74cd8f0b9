#pragma once
// The settings dialog and the account form, placed on a popup layer.
#include <vector>

#include "platform/engine/GameObject.h"
#include "services/PopupBase.h"

namespace game {

// Adds both dialogs to `layer`, hidden, with their rows for the popup layer.
void ConstruirAjustes(platform::GameObject* layer, std::vector<PopupData>& rows);

}  // namespace game
