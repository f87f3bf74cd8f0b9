#pragma once
// The menu hub of "MenuScene": five side-by-side screens (shop, wardrobe, home
// with the campaign carousel, challenges, rankings), the tab bar, the drag
// router and the background band, built under `canvas`.
#include "platform/engine/GameObject.h"

namespace game {

class ControlSliderNiveles;
class MainMenuManager;

struct MenuConstruido {
    MainMenuManager* hub = nullptr;
    ControlSliderNiveles* carrusel = nullptr;
};

MenuConstruido ConstruirMenu(platform::GameObject* canvas);

}  // namespace game
