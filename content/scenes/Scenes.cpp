#include "content/scenes/Scenes.h"

#include "content/scenes/LoadScene.h"
#include "content/scenes/MenuScene.h"

namespace game {

void RegisterScenes(platform::Engine& engine) {
    engine.RegisterScene(kFirstScene, BuildLoadScene);
    engine.RegisterScene("MenuScene", BuildMenuScene);
}

}  // namespace game
