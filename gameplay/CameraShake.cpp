/*
 * Offsets the object from a position saved on the first shaking frame, so another Shake call
 * meanwhile keeps the same resting point.
 */
#include "gameplay/CameraShake.h"

#include "platform/engine/Time.h"

namespace game {

void CameraShake::Awake() {
    if (!random) {
        // The fixed seed repeats the same jitter sequence in every run.
        auto engine = std::make_shared<std::minstd_rand>(12345u);
        random = [engine] { return std::uniform_real_distribution<float>(-1.f, 1.f)(*engine); };
    }
}

void CameraShake::Shake(float amount, float duration) {
    shakeAmount = amount;
    shakeDuration = duration;
}

void CameraShake::Update() {
    platform::Transform& t = transform();
    if (shakeDuration > 0 && shakeAmount > 0) {
        if (!shaking_) originalPos_ = t.localPosition;
        shaking_ = true;
        t.localPosition = originalPos_ + platform::Vector3{random(), random(), random()} * shakeAmount;
        // With decreaseFactor 2, a duration of 0.5 lasts 0.25 seconds.
        shakeDuration -= platform::Time::deltaTime() * decreaseFactor;
    } else {
        shakeDuration = 0;
        if (shaking_) t.localPosition = originalPos_;
        shaking_ = false;
    }
}

}  // namespace game
