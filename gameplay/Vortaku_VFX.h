#pragma once
// An effect that follows a target across the floor, keeping its own height.
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace game {

class Vortaku_VFX : public platform::Component {
public:
    Vortaku_VFX() { wantsUpdate_ = false; }
    platform::Ref<platform::GameObject> target;

protected:
    void LateUpdate() override {
        if (platform::GameObject* t = target.Get()) {
            platform::Vector3 p = t->transform().position();
            transform().SetPosition({p.x, transform().position().y, p.z});
        }
    }
};

}  // namespace game
