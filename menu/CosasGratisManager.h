#pragma once
// The free-stuff chain. Its own work fills in the slots, the videos and the
// restart countdown; here only the entry point the start-up load calls.
#include "platform/engine/GameObject.h"

namespace game {

class CosasGratisManager : public platform::Component {
public:
    static CosasGratisManager* Instance() { return instance_; }

    // Starts the chain over from the reward timers of the global state.
    void Reset() { ++resets; }
    int resets = 0;

protected:
    void Awake() override {
        wantsUpdate_ = wantsLateUpdate_ = false;
        if (platform::ClaimSingleton(instance_, this, false) && !gameObject()->parent())
            platform::DontDestroyOnLoad(gameObject());
    }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline CosasGratisManager* instance_ = nullptr;
};

}  // namespace game
