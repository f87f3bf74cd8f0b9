#pragma once
// The menu hub of "MenuScene": five side-by-side screens (shop, wardrobe, home
// with the campaign carousel, challenges, rankings), the tab bar, the drag
// router and the background band, built under `canvas`.
#include <vector>

#include "platform/engine/GameObject.h"

namespace game {

class AnnouncementsManager;
class ControlSliderNiveles;
class MainMenuManager;

struct MenuConstruido {
    MainMenuManager* hub = nullptr;
    ControlSliderNiveles* carrusel = nullptr;
    // The screens left to right, for the menu's other content.
    std::vector<platform::GameObject*> pantallas;
    AnnouncementsManager* novedades = nullptr;
};

MenuConstruido ConstruirMenu(platform::GameObject* canvas);

}  // namespace game
