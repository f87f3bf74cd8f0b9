#include "content/scenes/Scenes.h"

#include "core/state/PersistentManagers.h"
#include "platform/engine/GameObject.h"

namespace game {

void RegisterScenes(platform::Engine& engine) {
    // The boot screens replace this placeholder; the managers stay.
    engine.RegisterScene(kFirstScene, [] {
        platform::GameObject::Create("LoadScene");
        CreatePersistentManagers();
    });
}

}  // namespace game
