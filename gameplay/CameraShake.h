#pragma once
// Jitters its object (the camera) by an amount while a duration lasts, then puts
// it back. Nothing in a level starts it; the controller only ever zeroes it.
#include <functional>
#include <random>

#include "platform/engine/GameObject.h"

namespace game {

class CameraShake : public platform::Component {
public:
    float shakeAmount = 0;
    float shakeDuration = 0;  // seconds left
    float decreaseFactor = 1;

    // Uniform in [-1, 1]; replaceable so tests are deterministic.
    std::function<float()> random;

    void Shake(float amount, float duration);

protected:
    void Awake() override;
    void Update() override;

private:
    platform::Vector3 originalPos_{};
    bool shaking_ = false;
};

}  // namespace game
