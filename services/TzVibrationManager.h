#pragma once
// Haptics of a kind, under the player's setting (off on the first run) and a
// short cooldown: a haptic asked for during the cooldown is dropped.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/hosted/Haptics.h"

namespace game {

class TzVibrationManager : public platform::Component {
public:
    static inline const std::string KEY_VIBRATION = "vibrationOn";
    static constexpr float VIBRATION_COOLDOWN = 0.2f;

    static TzVibrationManager* Instance() { return instance_; }

    TzVibrationManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    void Haptic(platform::HapticKind _type);
    bool VibrationOn() const { return vibrationOn; }
    // Stores the setting as 1 or 0.
    void VibrationOn(bool value);
    // True when a haptic may fire.
    bool vibrationCooldownOn() const;

    bool vibrationOn = false;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this, false); }
    void Start() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    // Real time, so the cooldown also ends while the game is paused.
    double cooldownUntil_ = -1;
    static inline TzVibrationManager* instance_ = nullptr;
};

}  // namespace game
