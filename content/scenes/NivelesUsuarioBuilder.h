#pragma once
// The player-made levels screen and its create-level wizard, opened from the
// menu's home screen.
#include "content/scenes/ConstruirMenu.h"

namespace game {

class ControlNivelesUsuario;

ControlNivelesUsuario* ConstruirNivelesUsuario(const MenuConstruido& menu);

}  // namespace game
