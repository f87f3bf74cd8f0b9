#pragma once
// Names the states an animator enters, in order: put it on the animator's object.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"

namespace testsupport {

class EstadosEntrados : public platform::Component, public platform::IStateHook {
public:
    EstadosEntrados() { wantsUpdate_ = wantsLateUpdate_ = false; }
    std::vector<std::string> nombres;
    void OnStateEnter(platform::Animator&, const platform::AnimatorStateInfo& info) override {
        nombres.push_back(info.name);
    }
};

}  // namespace testsupport
