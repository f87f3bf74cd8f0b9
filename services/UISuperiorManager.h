#pragma once
// The top bar with the currency counters. Its own work fills in the bar.
#include "platform/engine/GameObject.h"

namespace game {

class UISuperiorManager : public platform::Component {
public:
    static UISuperiorManager* Instance() { return instance_; }

    void Hide() { hidden = true; }
    void Show() { hidden = false; }
    bool hidden = false;

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline UISuperiorManager* instance_ = nullptr;
};

}  // namespace game
