#pragma once
// Haptics under the player's setting. Stand-in until the haptics work lands:
// only the setting.
#include "platform/engine/GameObject.h"

namespace game {

class TzVibrationManager : public platform::Component {
public:
    static TzVibrationManager* Instance() { return instance_; }

    TzVibrationManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    bool VibrationOn() const { return vibrationOn; }
    void VibrationOn(bool value) { vibrationOn = value; }
    bool vibrationOn = false;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this, false); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline TzVibrationManager* instance_ = nullptr;
};

}  // namespace game
