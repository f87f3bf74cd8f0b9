#pragma once
// Raises the online-mode unlock at every menu start when the save holds the
// online code, so the unlock survives restarts; the menu scene wires its listeners.
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace game {

class UnlockChecker : public platform::Component {
public:
    // The save's id of the code that unlocks the online mode.
    static constexpr const char* kOnlineId = "OnlineBattle";
    using OnUnlock = platform::Event<>;

    static UnlockChecker* Instance() { return instance_; }
    UnlockChecker() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    OnUnlock onlineUnlock;

protected:
    void Awake() override { instance_ = this; }
    void Start() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline UnlockChecker* instance_ = nullptr;
};

}  // namespace game
