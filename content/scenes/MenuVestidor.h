#pragma once
// The menu scene's avatar and wardrobe: the camera and its framings, the
// player's rig with its pet, the online rival's rig, the wardrobe screen
// (category tabs, garment carousel, the avatar's turning area) and the brand
// outfit popup.
#include "content/scenes/ConstruirMenu.h"
#include "platform/engine/GameObject.h"

namespace game {

class AnimZunMenu;

// The camera, the player's rig with its pet and the rival's rig; before the
// hub, whose level cards take the avatar's animation driver (returned).
AnimZunMenu* ConstruirAvatarMenu();
// The wardrobe screen and the brand popup, in the hub's wardrobe screen.
void ConstruirVestidor(const MenuConstruido& menu);

}  // namespace game
