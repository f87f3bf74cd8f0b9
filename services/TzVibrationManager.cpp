/*
 * Plays haptics when the stored setting allows it and the last successful one is at least
 * VIBRATION_COOLDOWN old.
 */
#include "services/TzVibrationManager.h"

#include "platform/engine/Time.h"
#include "platform/store/Preferences.h"

namespace game {

void TzVibrationManager::Start() {
    vibrationOn = platform::Preferences::GetInt(KEY_VIBRATION, 0) == 1;
    // A time before any clock reading, so the first haptic is not held back.
    cooldownUntil_ = -1;
}

void TzVibrationManager::VibrationOn(bool value) {
    vibrationOn = value;
    platform::Preferences::SetInt(KEY_VIBRATION, value ? 1 : 0);
}

// True once the cooldown is over: after a haptic at 10.0 s it is false until about 10.2 s.
bool TzVibrationManager::vibrationCooldownOn() const {
    return platform::Time::unscaledTimeAsDouble() >= cooldownUntil_;
}

void TzVibrationManager::Haptic(platform::HapticKind _type) {
    if (!vibrationOn || !vibrationCooldownOn()) return;
    try {
        platform::Haptics::Current().Play(_type);
    } catch (...) {
        // A device that refuses a haptic changes nothing, and starts no cooldown.
        return;
    }
    cooldownUntil_ = platform::Time::unscaledTimeAsDouble() + VIBRATION_COOLDOWN;
}

}  // namespace game
