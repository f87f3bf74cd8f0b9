#pragma once
// "MenuScene": for now its background, the popup layer and the top bar.
namespace game {

void BuildMenuScene();

}  // namespace game
