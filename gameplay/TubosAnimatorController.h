#pragma once
// The stage tubes: their pairs switch on one after another, then freeze with
// the song on pause, win and loss.
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace game {

class TubosAnimatorController : public platform::Component {
public:
    static constexpr float kEntrePares = 1.3f;

    TubosAnimatorController() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    // Paired by index.
    std::vector<platform::Ref<platform::Animator>> rightAnimators, leftAnimators;

    void SetPause(bool value);

protected:
    void Start() override { StartCoroutine(Encender()); }

private:
    platform::Routine Encender();
};

}  // namespace game
