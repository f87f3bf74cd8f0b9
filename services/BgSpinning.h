#pragma once
// Spins a background about its own z axis by a fixed amount every frame.
#include "platform/engine/GameObject.h"

namespace game {

class BgSpinning : public platform::Component {
public:
    BgSpinning() { wantsLateUpdate_ = false; }
    float rotationSpeed = 0;
    platform::Vector3 rotationSpeedVector{0, 0, 0};

protected:
    void Start() override { rotationSpeedVector = {0, 0, rotationSpeed}; }
    void Update() override {
        transform().localRotation = transform().localRotation * platform::Quaternion::Euler(rotationSpeedVector);
    }
};

}  // namespace game
