#include "services/Pool.h"

#include <algorithm>

namespace game {

using platform::GameObject;

void Pool::Awake() {
    if (!parent) parent = GameObject::Create("Padre de " + prefab.name);
    for (int i = 0; i < startSize; ++i) Add(false);
}

GameObject* Pool::Add(bool active) {
    if (!prefab || !parent) return nullptr;
    GameObject* copy = prefab.Instantiate(parent.Get(), active);
    _myObjects.emplace_back(copy);
    return copy;
}

GameObject* Pool::GetObj() {
    // A copy destroyed by its user is no longer the pool's.
    std::erase_if(_myObjects, [](const platform::Ref<GameObject>& o) { return !o; });
    // Its own flag, not the hierarchy's: under a hidden parent every copy reads
    // inactive, and the same one would be handed out twice.
    for (auto& o : _myObjects)
        if (!o->activeSelf()) {
            o->SetActive(true);
            return o.Get();
        }
    return canGrow ? Add(true) : nullptr;
}

}  // namespace game
