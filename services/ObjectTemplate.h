#pragma once
// An object template as scene content gives it: a name and the code that fills a
// fresh object with its components and children.
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"

namespace game {

struct ObjectTemplate {
    std::string name;
    std::function<void(platform::GameObject&)> build;

    explicit operator bool() const { return !name.empty() || static_cast<bool>(build); }

    // A new copy under `parent`, built while hidden so that its components wake
    // up with their scene values set, then shown or not.
    platform::GameObject* Instantiate(platform::GameObject* parent, bool active) const {
        platform::GameObject* copy = platform::GameObject::Create(name, parent, false);
        if (build) build(*copy);
        copy->SetActive(active);
        return copy;
    }
};

}  // namespace game
