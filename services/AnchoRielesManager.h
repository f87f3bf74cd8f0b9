#pragma once
// The rail-width option: the player's choice among the widths a level's rail
// band can take, kept under "AnchoIndex". A song scene reads it when it builds
// its rails.
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"

namespace game {

class AnchoRielesManager : public platform::Component {
public:
    static inline const std::string KEY_ANCHO = "AnchoIndex";

    static AnchoRielesManager* Instance() { return instance_; }

    AnchoRielesManager() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }

    // The chosen entry; "" when there are none.
    std::string GetCurrent() const;
    // The next entry, wrapping to the first; stored.
    void OnToggle();

    // Scene values: the widths as the player sees them after an "x".
    std::vector<std::string> values = {"1", "1.5", "2"};
    int index = 1;

protected:
    void Awake() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline AnchoRielesManager* instance_ = nullptr;
};

}  // namespace game
