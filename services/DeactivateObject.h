#pragma once
// Hides or shows its own object; wired to animation events and buttons.
#include <string>

#include "platform/anim/Animator.h"

namespace game {

class DeactivateObject : public platform::Component, public platform::IAnimationEventReceiver {
public:
    DeactivateObject() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    void Deactivate() { gameObject()->SetActive(false); }
    void Activate() { gameObject()->SetActive(true); }

    bool OnAnimationEvent(const std::string& functionName, int) override {
        if (functionName == "Deactivate") Deactivate();
        else if (functionName == "Activate") Activate();
        else return false;
        return true;
    }
};

}  // namespace game
