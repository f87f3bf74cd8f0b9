#pragma once
// The menu scene's content beyond the hub: the daily gift calendar and its
// button, the free-stuff panel with its chest button, the home screen's
// buttons (shield, trophy, online, settings), the news popup, the online
// unlock, the shop's gem exchange and web links, and the currency fly effect.
#include "content/scenes/ConstruirMenu.h"
#include "platform/engine/GameObject.h"

namespace game {

void ConstruirContenidoMenu(platform::GameObject* canvas, const MenuConstruido& menu);

}  // namespace game
