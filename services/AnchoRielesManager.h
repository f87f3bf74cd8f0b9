#pragma once
// The rail-width setting. The display-settings work fills in the list and its
// stored choice; for now the current value is set by whoever creates it.
#include <string>

#include "platform/engine/GameObject.h"

namespace game {

class AnchoRielesManager : public platform::Component {
public:
    static AnchoRielesManager* Instance() { return instance_; }

    const std::string& GetCurrent() const { return current; }
    std::string current = "1";

protected:
    void Awake() override { platform::ClaimSingleton(instance_, this); }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline AnchoRielesManager* instance_ = nullptr;
};

}  // namespace game
