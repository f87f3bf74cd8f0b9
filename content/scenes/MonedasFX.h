#pragma once
// The currency fly effect on its own canvas above the dialogs: a pool of coin
// and gem icons that burst from the screen's centre and fly to the top bar.
namespace game {

void CrearMonedasFX();

}  // namespace game
