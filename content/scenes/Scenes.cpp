#include "content/scenes/Scenes.h"

#include "platform/engine/GameObject.h"

namespace game {

void RegisterScenes(platform::Engine& engine) {
    // The boot screens replace this placeholder.
    engine.RegisterScene(kFirstScene, [] { platform::GameObject::Create("LoadScene"); });
}

}  // namespace game
