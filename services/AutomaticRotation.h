#pragma once
// Turns its object about its own axes by a fixed amount every frame (per frame,
// not per second, and regardless of the time scale, as the content was tuned).
#include "platform/engine/GameObject.h"

namespace game {

class AutomaticRotation : public platform::Component {
public:
    AutomaticRotation() { wantsLateUpdate_ = false; }
    platform::Vector3 _rotationVelocity{0, 0, 0};

protected:
    void Update() override {
        transform().localRotation = transform().localRotation * platform::Quaternion::Euler(_rotationVelocity);
    }
};

}  // namespace game
