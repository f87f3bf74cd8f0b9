#pragma once
// A state hook that deactivates the animator's object when the animator leaves
// its state: pooled labels and hit animations return to their pool that way.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"

namespace game {

class OnCompleteAnimHit : public platform::Component, public platform::IStateHook {
public:
    OnCompleteAnimHit() {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
    }
    // The state that carries the hook (hooks sit on the object here, not on a
    // state); empty: any state.
    std::string estado;

    void OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo& info) override {
        if (estado.empty() || info.IsName(estado)) animator.gameObject()->SetActive(false);
    }
};

}  // namespace game
